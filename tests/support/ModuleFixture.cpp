#include "tests/support/ModuleFixture.h"

namespace rts86::testing {

ModuleFixture::ModuleFixture() {
  regs.cs() = kClientCs;
  regs.ds() = kClientDs;
  regs.ss() = kClientSs;
  regs.es() = kClientEs;
  regs.sp() = kClientSp;
  regs.ip = kCallIp;
  install();
}

Resident ModuleFixture::install(uint16_t psp, uint16_t paragraphs) {
  memory.write16(psp, 2, static_cast<uint16_t>(psp + paragraphs));
  loadResidentImage(memory, psp);
  EXPECT_EQ(startup(memory, dos, psp), Leave::ended);
  Resident installed{memory, dos, residentCodeSegment(psp)};
  resident = installed;
  return installed;
}

Leave ModuleFixture::callService(uint8_t serviceId) {
  regs.ax() = static_cast<uint16_t>((regs.ax() & 0xFF00) | serviceId);
  regs.cs() = returnCs;
  regs.ip = returnIp;
  CallerContext c = ctx();
  return resident.serviceEntry(c);
}

Leave ModuleFixture::statement() {
  regs.cs() = returnCs;
  regs.ip = returnIp;
  CallerContext c = ctx();
  return resident.statementEntry(c);
}

void ModuleFixture::markClientRegisters(uint16_t flags) {
  regs.ds() = kClientDs;
  regs.sp() = kClientSp;
  regs.bx() = kMarkedBx;
  regs.cx() = kMarkedCx;
  regs.si() = kMarkedSi;
  regs.di() = kMarkedDi;
  regs.bp() = kMarkedBp;
  regs.flags = flags;
}

void ModuleFixture::expectOperandsRemovedAndSegmentsKept() const {
  EXPECT_EQ(regs.sp(), kClientSp);
  EXPECT_EQ(regs.ds(), kClientDs);
  EXPECT_EQ(regs.es(), kClientEs);
  EXPECT_EQ(regs.ss(), kClientSs);
  EXPECT_EQ(regs.cs(), kClientCs);
  EXPECT_EQ(regs.ip, kCallIp);
}

void ModuleFixture::push32(uint32_t v) {
  pushWord(static_cast<uint16_t>(v >> 16));
  pushWord(static_cast<uint16_t>(v));
}

void ModuleFixture::push64(uint64_t v) {
  for (int word = 3; word >= 0; --word) pushWord(static_cast<uint16_t>(v >> (16 * word)));
}

void ModuleFixture::poke(uint16_t segment, uint16_t offset, const std::string& bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    memory.write8(segment, static_cast<uint16_t>(offset + i), static_cast<uint8_t>(bytes[i]));
  }
}

std::string ModuleFixture::peek(uint16_t segment, uint16_t offset, uint16_t length) const {
  std::string out;
  for (uint16_t i = 0; i < length; ++i) {
    out.push_back(static_cast<char>(memory.read8(segment, static_cast<uint16_t>(offset + i))));
  }
  return out;
}

}  // namespace rts86::testing
