#include "tests/debugger/DebuggerFixture.h"

#include <algorithm>

namespace rts86::testing {

DebuggerFixture::DebuggerFixture() {
  mainRecord = tables.lay({.name = "MAIN",
                           .outermost = true,
                           .lineBase = 1,
                           .codeBase = 0x0100,
                           .lines = {{1, 0x0100}, {2, 0x0110}, {3, 0x0120}, {4, 0x0130}}});
  subRecord = tables.lay({.name = "SUB",
                          .lineBase = 10,
                          .codeBase = 0x0200,
                          .lines = {{10, 0x0200}, {11, 0x0210}, {12, 0x0230}, {13, 0x0240}}});
  leafRecord = tables.lay({.name = "LEAF",
                           .lineBase = 20,
                           .codeBase = 0x0300,
                           .lines = {{20, 0x0300}, {21, 0x0310}, {22, 0x0320}}});
  layFrame(memory, kClientSs, kSubFrame, kMainFrame, mainRecord, kMainCallsSub, kClientCs);
  layFrame(memory, kClientSs, kLeafFrame, kSubFrame, subRecord, kSubCallsLeaf, kClientCs);
  // MAIN's frame links lead nowhere; the outermost flag keeps the walk from them.
  layFrame(memory, kClientSs, kMainFrame, 0xDEAD, 0xDEAD, 0xDEAD, 0xDEAD);
  regs.di() = 0x1111;
  regs.cx() = 0x2222;
}

Leave DebuggerFixture::statementAt(uint16_t record, uint16_t frame, uint16_t ip, uint16_t cs) {
  regs.bx() = record;
  regs.bp() = frame;
  regs.ds() = kClientDs;
  returnIp = ip;
  returnCs = cs;
  return statement();
}

Leave DebuggerFixture::serviceAt(uint8_t service, uint16_t record, uint16_t frame, uint16_t ip,
                                 uint16_t cs) {
  regs.bx() = record;
  regs.bp() = frame;
  regs.ds() = kClientDs;
  returnIp = ip;
  returnCs = cs;
  return callService(service);
}

Leave DebuggerFixture::stopInLeaf(const std::string& keys) {
  dos.type(keys);
  setCountdown(0);
  return serviceAt(SVC_BREAK, leafRecord, kLeafFrame, 0x0312);
}

std::string DebuggerFixture::location(const std::string& name, const std::string& column10to15) {
  std::string padded = name;
  padded.resize(8, ' ');
  return padded + " " + column10to15 + "\r\n";
}

std::vector<uint8_t> DebuggerFixture::snapshot() const {
  return {memory.data(), memory.data() + AddressSpace::kSize};
}

void DebuggerFixture::expectOnlyImageChanged(const std::vector<uint8_t>& before) const {
  const uint32_t imageBegin = AddressSpace::linear(kPsp, 0);
  const uint32_t imageEnd =
      AddressSpace::linear(residentDataSegment(kPsp), layout::RESIDENT_DATA_BYTES);
  const auto* now = memory.data();
  for (uint32_t a = 0; a < AddressSpace::kSize; ++a) {
    if (a >= imageBegin && a < imageEnd) continue;
    if (before[a] != now[a]) {
      ADD_FAILURE() << "byte at " << std::hex << a << " changed";
      return;
    }
  }
}

}  // namespace rts86::testing
