#include "tests/host/support/MachineFixture.h"

#include <fstream>
#include <iterator>

namespace rts86::host::testing {

ProgramFile testProgram(const std::string& fileName) {
  const std::string path = std::string(RTS86_HOST_TEST_PROGRAMS) + "/" + fileName;
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << "no test program " << path;
  return ProgramFile{fileName, std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                                    std::istreambuf_iterator<char>())};
}

MachineFixture::MachineFixture() {
  const auto error = machine.installResident();
  EXPECT_FALSE(error.has_value()) << *error;
}

std::vector<MemoryBlock> MachineFixture::blocksAfterResident() {
  const auto chain = machine.kernel().arena().blocks();
  EXPECT_TRUE(chain.has_value());
  std::vector<MemoryBlock> after;
  if (!chain) return after;
  const uint16_t psp = machine.residents().back().psp;
  bool seen = false;
  for (const MemoryBlock& block : *chain) {
    if (seen) after.push_back(block);
    if (block.segment() == psp) seen = true;
  }
  return after;
}

}  // namespace rts86::host::testing
