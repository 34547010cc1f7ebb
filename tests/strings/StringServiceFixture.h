#pragma once
// A client ready to call the string services, with recognisable values in every register,
// and the checks that every string test makes of the registers a service hands back.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "machine/Registers.h"
#include "tests/support/ModuleFixture.h"

namespace rts86::testing {

class StringServiceFixture : public ModuleFixture {
 protected:
  static constexpr uint16_t kClientSi = 0x0A51;
  static constexpr uint16_t kClientBx = 0x0BB0;
  static constexpr uint16_t kClientBp = 0x0CC0;
  // IF and TF set: they, and DF, must come back as the client had them.
  static constexpr uint16_t kClientFlags = 0x0002 | flag::IF | flag::TF;

  StringServiceFixture() {
    regs.ax() = 0xEE00;
    regs.bx() = kClientBx;
    regs.cx() = 0x0C0C;
    regs.dx() = 0x0D0D;
    regs.si() = kClientSi;
    regs.di() = 0x0D1D;
    regs.bp() = kClientBp;
    regs.flags = kClientFlags;
  }

  // Every register as in `expected` and the return address of the call; of the flags,
  // the bits in `flagBits` (by default all but the arithmetic ones, which carry nothing).
  void expectRegisters(const Registers& expected,
                       uint16_t flagBits = static_cast<uint16_t>(~flag::ARITHMETIC)) const {
    static constexpr std::array<const char*, 8> kNames{"AX", "CX", "DX", "BX",
                                                       "SP", "BP", "SI", "DI"};
    static constexpr std::array<const char*, 4> kSegmentNames{"ES", "CS", "SS", "DS"};
    for (size_t i = 0; i < kNames.size(); ++i) {
      EXPECT_EQ(hex(regs.word[i]), hex(expected.word[i])) << kNames[i];
    }
    for (size_t i = 0; i < kSegmentNames.size(); ++i) {
      EXPECT_EQ(hex(regs.seg[i]), hex(expected.seg[i])) << kSegmentNames[i];
    }
    EXPECT_EQ(hex(regs.ip), hex(kCallIp)) << "return offset";
    EXPECT_EQ(hex(regs.flags & flagBits), hex(expected.flags & flagBits)) << "flags";
  }

  static std::string hex(uint32_t value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    do {
      text.insert(text.begin(), kDigits[value & 0xF]);
      value >>= 4;
    } while (value != 0);
    return text + "h";
  }
};

}  // namespace rts86::testing
