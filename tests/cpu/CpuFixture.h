#pragma once
// A CPU on a zeroed machine with code at 1000:0100, a stack at 2000:1000 and data
// segments DS = 3000h, ES = 4000h; helpers to lay code, vectors and handlers.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "host/cpu/Cpu.h"
#include "machine/AddressSpace.h"

namespace rts86::host::test {

constexpr uint16_t kCodeSeg = 0x1000;
constexpr uint16_t kCodeStart = 0x0100;
constexpr uint16_t kStackSeg = 0x2000;
constexpr uint16_t kStackTop = 0x1000;
constexpr uint16_t kDataSeg = 0x3000;
constexpr uint16_t kExtraSeg = 0x4000;
// Interrupt handlers laid by the fixture live here, 16 bytes each.
constexpr uint16_t kHandlerSeg = 0x5000;

// Names parameterised cases after their `name` member.
struct CaseName {
  template <typename P>
  std::string operator()(const ::testing::TestParamInfo<P>& i) const {
    return i.param.name;
  }
};

// The bytes of an assembled program from the test program directory.
std::vector<uint8_t> programBytes(const std::string& name);

class CpuFixture : public ::testing::Test {
 protected:
  CpuFixture();

  // Lays bytes at 1000:0100 (or at seg:off) and points CS:IP at them.
  void load(std::initializer_list<uint8_t> bytes);
  void load(const std::vector<uint8_t>& bytes);
  void loadAt(uint16_t seg, uint16_t off, const std::vector<uint8_t>& bytes);
  // Loads programs/<name>.bin at 1000:0100.
  void loadProgram(const std::string& name);

  RunResult step(uint64_t n = 1) { return cpu.run(n); }
  // Runs until HLT (at most `limit` instructions) and checks that it halted.
  RunResult runToHalt(uint64_t limit = 100000);

  void setVector(uint8_t n, uint16_t seg, uint16_t off);
  // Lays `code` as the handler of vector n at kHandlerSeg:n*16 and points the vector there.
  void setHandler(uint8_t n, const std::vector<uint8_t>& code);
  // The handler HLT: an interrupt through vector n stops the run at kHandlerSeg:n*16.
  void haltOn(uint8_t n) { setHandler(n, {0xF4}); }
  bool haltedInHandler(const RunResult& r, uint8_t n) const;

  uint16_t stackWord(unsigned i) const;  // the word i words above SS:SP
  uint16_t arithmeticFlags() const { return regs.flags & flag::ARITHMETIC; }

  AddressSpace mem;
  Cpu cpu{mem};
  Registers& regs;
};

}  // namespace rts86::host::test
