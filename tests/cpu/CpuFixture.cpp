#include "tests/cpu/CpuFixture.h"

#include <fstream>
#include <iterator>

namespace rts86::host::test {

std::vector<uint8_t> programBytes(const std::string& name) {
  std::ifstream in(std::string(CPU_PROGRAM_DIR) + "/" + name + ".bin", std::ios::binary);
  EXPECT_TRUE(in.good()) << "missing test program " << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

CpuFixture::CpuFixture() : regs(cpu.regs()) {
  regs.cs() = kCodeSeg;
  regs.ip = kCodeStart;
  regs.ss() = kStackSeg;
  regs.sp() = kStackTop;
  regs.ds() = kDataSeg;
  regs.es() = kExtraSeg;
  regs.flags = 0xF002;
}

void CpuFixture::load(std::initializer_list<uint8_t> bytes) {
  load(std::vector<uint8_t>(bytes));
}

void CpuFixture::load(const std::vector<uint8_t>& bytes) {
  loadAt(kCodeSeg, kCodeStart, bytes);
}

void CpuFixture::loadAt(uint16_t seg, uint16_t off, const std::vector<uint8_t>& bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    mem.write8(seg, static_cast<uint16_t>(off + i), bytes[i]);
  }
  regs.cs() = seg;
  regs.ip = off;
}

void CpuFixture::loadProgram(const std::string& name) {
  load(programBytes(name));
}

RunResult CpuFixture::runToHalt(uint64_t limit) {
  const RunResult r = cpu.run(limit);
  EXPECT_EQ(r.reason, StopReason::Halted) << "stopped at " << cpu.describeLocation(r.cs, r.ip);
  return r;
}

void CpuFixture::setVector(uint8_t n, uint16_t seg, uint16_t off) {
  mem.write16(0, static_cast<uint16_t>(n * 4), off);
  mem.write16(0, static_cast<uint16_t>(n * 4 + 2), seg);
}

void CpuFixture::setHandler(uint8_t n, const std::vector<uint8_t>& code) {
  const auto off = static_cast<uint16_t>(n * 16);
  for (size_t i = 0; i < code.size(); ++i) {
    mem.write8(kHandlerSeg, static_cast<uint16_t>(off + i), code[i]);
  }
  setVector(n, kHandlerSeg, off);
}

bool CpuFixture::haltedInHandler(const RunResult& r, uint8_t n) const {
  return r.reason == StopReason::Halted && r.cs == kHandlerSeg && r.ip == n * 16;
}

uint16_t CpuFixture::stackWord(unsigned i) const {
  return mem.read16(regs.ss(), static_cast<uint16_t>(regs.sp() + 2 * i));
}

}  // namespace rts86::host::test
