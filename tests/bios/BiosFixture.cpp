#include "tests/bios/BiosFixture.h"

#include <fstream>
#include <iterator>

namespace rts86::host::testing {
namespace {

// Where the calls' two instructions lie: free memory below the screen's.
constexpr uint16_t CALL_SEGMENT = 0x9000;
constexpr uint16_t STACK_TOP = 0xFFFE;
constexpr uint8_t OPCODE_INT = 0xCD;
constexpr uint8_t OPCODE_HLT = 0xF4;

}  // namespace

BiosFixture::BiosFixture() {
  const auto error = machine.installResident();
  EXPECT_FALSE(error.has_value()) << *error;
}

Registers BiosFixture::call(uint8_t vector, const std::function<void(Registers&)>& setup) {
  memory().write8(CALL_SEGMENT, 0, OPCODE_INT);
  memory().write8(CALL_SEGMENT, 1, vector);
  memory().write8(CALL_SEGMENT, 2, OPCODE_HLT);
  Registers& regs = machine.cpu().regs();
  regs.word.fill(0);
  regs.flags = 0x0002;
  setup(regs);
  regs.cs() = CALL_SEGMENT;
  regs.ip = 0;
  regs.ss() = CALL_SEGMENT;
  regs.sp() = STACK_TOP;
  const RunResult result = machine.cpu().run(1000);
  EXPECT_EQ(result.reason, StopReason::Halted) << "the call did not come back";
  return regs;
}

ProgramFile testProgram(const std::string& fileName) {
  const std::string path = std::string(RTS86_BIOS_TEST_PROGRAMS) + "/" + fileName;
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << "no test program " << path;
  return ProgramFile{fileName, std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                                    std::istreambuf_iterator<char>())};
}

RunOutcome BiosFixture::run(const std::string& fileName) {
  return machine.run(testProgram(fileName), {});
}

int countLines(const std::string& diagnostics, const std::string& text) {
  int count = 0;
  std::istringstream lines(diagnostics);
  for (std::string line; std::getline(lines, line);) {
    if (line.find(text) != std::string::npos) ++count;
  }
  return count;
}

}  // namespace rts86::host::testing
