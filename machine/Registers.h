#pragma once
// The 8086 register file. The CPU engine owns one; the module sees it through
// CallerContext. Registers are kept in the processor's encoding order so that the
// interpreter indexes them straight from a ModR/M byte.

#include <array>
#include <cstdint>

namespace rts86 {

// FLAGS bits.
namespace flag {
constexpr uint16_t CF = 1u << 0;
constexpr uint16_t PF = 1u << 2;
constexpr uint16_t AF = 1u << 4;
constexpr uint16_t ZF = 1u << 6;
constexpr uint16_t SF = 1u << 7;
constexpr uint16_t TF = 1u << 8;
constexpr uint16_t IF = 1u << 9;
constexpr uint16_t DF = 1u << 10;
constexpr uint16_t OF = 1u << 11;
// The arithmetic flags, which service results may carry.
constexpr uint16_t ARITHMETIC = CF | PF | AF | ZF | SF | OF;
}  // namespace flag

enum class Reg16 : uint8_t { AX, CX, DX, BX, SP, BP, SI, DI };
enum class SegReg : uint8_t { ES, CS, SS, DS };

struct Registers {
  std::array<uint16_t, 8> word{};  // AX CX DX BX SP BP SI DI
  std::array<uint16_t, 4> seg{};   // ES CS SS DS
  uint16_t ip = 0;
  uint16_t flags = 0x0002;  // bit 1 always reads as 1 on the 8086

  uint16_t& operator[](Reg16 r) { return word[static_cast<uint8_t>(r)]; }
  uint16_t operator[](Reg16 r) const { return word[static_cast<uint8_t>(r)]; }
  uint16_t& operator[](SegReg r) { return seg[static_cast<uint8_t>(r)]; }
  uint16_t operator[](SegReg r) const { return seg[static_cast<uint8_t>(r)]; }

  uint16_t& ax() { return word[0]; }
  uint16_t& cx() { return word[1]; }
  uint16_t& dx() { return word[2]; }
  uint16_t& bx() { return word[3]; }
  uint16_t& sp() { return word[4]; }
  uint16_t& bp() { return word[5]; }
  uint16_t& si() { return word[6]; }
  uint16_t& di() { return word[7]; }
  uint16_t& es() { return seg[0]; }
  uint16_t& cs() { return seg[1]; }
  uint16_t& ss() { return seg[2]; }
  uint16_t& ds() { return seg[3]; }
  uint16_t ax() const { return word[0]; }
  uint16_t cx() const { return word[1]; }
  uint16_t dx() const { return word[2]; }
  uint16_t bx() const { return word[3]; }
  uint16_t sp() const { return word[4]; }
  uint16_t bp() const { return word[5]; }
  uint16_t si() const { return word[6]; }
  uint16_t di() const { return word[7]; }
  uint16_t es() const { return seg[0]; }
  uint16_t cs() const { return seg[1]; }
  uint16_t ss() const { return seg[2]; }
  uint16_t ds() const { return seg[3]; }

  bool test(uint16_t flagBits) const { return (flags & flagBits) != 0; }
  void set(uint16_t flagBits, bool on) {
    flags = static_cast<uint16_t>(on ? (flags | flagBits) : (flags & ~flagBits));
  }
};

}  // namespace rts86
