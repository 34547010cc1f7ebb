#include "tests/cpu/InstructionGenerator.h"

#include <array>

namespace rts86::host::test {
namespace {

// Opcodes left out of the random streams; the targeted tests cover them.
//   0Fh, 63h-67h, F1h  80386 instructions (two-byte opcodes, FS/GS, size prefixes, ICEBP)
//   54h                PUSH SP pushes the old SP on the 80386
//   6Ch-6Fh, E4h-E7h, ECh-EFh  port I/O, which Unicorn leaves to hooks
//   9Ch                PUSHF: the 80386 pushes bits 12-15 as IOPL/NT, not as ones
//   D8h-DFh            ESC: Unicorn has a coprocessor
//   F4h                HLT ends the run
//   prefixes           chosen separately; LOCK is invalid on most 80386 instructions
constexpr std::array<uint8_t, 27> kLeftOut = {0x0F, 0x63, 0x64, 0x65, 0x66, 0x67, 0xF1, 0x54, 0x6C,
                                              0x6D, 0x6E, 0x6F, 0xE4, 0xE5, 0xE6, 0xE7, 0xEC, 0xED,
                                              0xEE, 0xEF, 0x9C, 0xF4, 0xF0, 0x26, 0x2E, 0x36, 0x3E};

bool leftOut(unsigned op) {
  if (op >= 0xD8 && op <= 0xDF) return true;
  if (op == 0xF2 || op == 0xF3) return true;
  for (const uint8_t x : kLeftOut) {
    if (x == op) return true;
  }
  return false;
}

constexpr uint8_t kSegmentPrefixes[] = {0x26, 0x2E, 0x36, 0x3E};

bool isShiftGroup(uint8_t op) {
  return (op >= 0xD0 && op <= 0xD3) || op == 0xC0 || op == 0xC1;
}

unsigned shiftCount(const Instruction& in, const Registers& before) {
  const uint8_t op = in.opcode();
  if (op == 0xD0 || op == 0xD1) return 1;
  if (op == 0xD2 || op == 0xD3) return before.word[1] & 0xFFu;
  // C0h, C1h: the immediate follows the ModR/M byte and its displacement.
  const uint8_t modrm = in.modrm();
  const unsigned mod = modrm >> 6;
  size_t at = in.opcodeIndex + 2;
  if (mod == 1) at += 1;
  if (mod == 2 || (mod == 0 && (modrm & 7u) == 6)) at += 2;
  return in.bytes[at];
}

bool hasModRm(uint8_t op) {
  if (op < 0x40) return (op & 7u) < 4;
  switch (op) {
    case 0x62:
    case 0x69:
    case 0x6B:
    case 0xC0:
    case 0xC1:
    case 0xC4:
    case 0xC5:
    case 0xC6:
    case 0xC7:
    case 0xF6:
    case 0xF7:
    case 0xFE:
    case 0xFF:
      return true;
    default:
      return (op >= 0x80 && op <= 0x8F) || (op >= 0xD0 && op <= 0xD3) || (op >= 0xD8 && op <= 0xDF);
  }
}

// Offsets this close to either end of a segment may wrap inside one instruction.
bool nearSegmentEnd(uint16_t off, uint16_t margin) {
  return off >= 0x10000 - margin || off < margin;
}

// Bytes of immediate data and displacement after the opcode and any ModR/M bytes.
size_t immediateBytes(const Instruction& in) {
  const uint8_t op = in.opcode();
  if (op < 0x40) return (op & 7u) == 4 ? 1 : (op & 7u) == 5 ? 2 : 0;
  if (op >= 0x70 && op <= 0x7F) return 1;
  if (op >= 0xB0 && op <= 0xB7) return 1;
  if (op >= 0xB8 && op <= 0xBF) return 2;
  if (op >= 0xE0 && op <= 0xE7) return 1;
  switch (op) {
    case 0x6A:
    case 0x6B:
    case 0x80:
    case 0x82:
    case 0x83:
    case 0xA8:
    case 0xC0:
    case 0xC1:
    case 0xC6:
    case 0xCD:
    case 0xD4:
    case 0xD5:
    case 0xEB:
      return 1;
    case 0x68:
    case 0x69:
    case 0x81:
    case 0xA0:
    case 0xA1:
    case 0xA2:
    case 0xA3:
    case 0xA9:
    case 0xC2:
    case 0xC7:
    case 0xCA:
    case 0xE8:
    case 0xE9:
      return 2;
    case 0xC8:
      return 3;
    case 0x9A:
    case 0xEA:
      return 4;
    case 0xF6:
      return in.regField() <= 1 ? 1 : 0;
    case 0xF7:
      return in.regField() <= 1 ? 2 : 0;
    default:
      return 0;
  }
}

size_t modRmBytes(const Instruction& in) {
  if (!hasModRm(in.opcode())) return 0;
  const unsigned mod = in.modrm() >> 6, rm = in.modrm() & 7u;
  if (mod == 1) return 2;
  if (mod == 2 || (mod == 0 && rm == 6)) return 3;
  return 1;
}

bool adjustsLowDigit(const Registers& before) {
  return (before.word[0] & 0x0F) > 9 || (before.flags & flag::AF);
}

}  // namespace

bool generated(uint8_t opcode) {
  return !leftOut(opcode);
}

bool Instruction::isString() const {
  const uint8_t op = opcode();
  return op >= 0xA4 && op <= 0xAF && op != 0xA8 && op != 0xA9;
}

Instruction InstructionGenerator::next() {
  Instruction in;
  std::uniform_int_distribution<unsigned> byte(0, 255);
  const unsigned prefixRoll = byte(rng_);
  if (prefixRoll < 48) in.bytes.push_back(kSegmentPrefixes[prefixRoll & 3u]);
  unsigned op;
  do {
    op = byte(rng_);
  } while (leftOut(op));
  // Repeat prefixes on string instructions, mostly; now and then on any other.
  const bool stringOp = op >= 0xA4 && op <= 0xAF && op != 0xA8 && op != 0xA9;
  const unsigned repRoll = byte(rng_);
  if ((stringOp && repRoll < 160) || repRoll < 4) {
    in.bytes.push_back(repRoll & 1u ? 0xF3 : 0xF2);
    in.repeat = true;
  }
  in.opcodeIndex = in.bytes.size();
  in.bytes.push_back(static_cast<uint8_t>(op));
  for (int i = 0; i < 6; ++i) in.bytes.push_back(static_cast<uint8_t>(byte(rng_)));
  // Cut to the instruction's length and end with HLT: Unicorn translates on past the
  // instruction it runs, and some encodings (a far CALL through a register) abort its
  // translator even when they are never run.
  in.bytes.resize(in.opcodeIndex + 1 + modRmBytes(in) + immediateBytes(in));
  in.bytes.push_back(0xF4);
  return in;
}

std::optional<MemoryOperand> memoryOperand(const Instruction& in, const Registers& before) {
  std::optional<unsigned> override;
  for (size_t i = 0; i < in.opcodeIndex; ++i) {
    const uint8_t p = in.bytes[i];
    if ((p & 0xE7u) == 0x26) override = (p >> 3) & 3u;
  }
  const uint8_t op = in.opcode();
  const auto& w = before.word;
  if (op >= 0xA0 && op <= 0xA3) {
    const auto off =
        static_cast<uint16_t>(in.bytes[in.opcodeIndex + 1] | in.bytes[in.opcodeIndex + 2] << 8);
    return MemoryOperand{override.value_or(3), off};
  }
  if (!hasModRm(op) || in.registerOperand()) return std::nullopt;
  const uint8_t modrm = in.modrm();
  const unsigned mod = modrm >> 6, rm = modrm & 7u;
  const uint8_t* d = &in.bytes[in.opcodeIndex + 2];
  static constexpr int kBase[8] = {3, 3, 5, 5, -1, -1, 5, 3};   // BX BX BP BP - - BP BX
  static constexpr int kIndex[8] = {6, 7, 6, 7, 6, 7, -1, -1};  // SI DI SI DI SI DI - -
  uint32_t ea = 0;
  unsigned seg = 3;
  if (mod == 0 && rm == 6) {
    ea = d[0] | d[1] << 8;
  } else {
    if (kBase[rm] >= 0) ea += w[kBase[rm]];
    if (kIndex[rm] >= 0) ea += w[kIndex[rm]];
    if (kBase[rm] == 5) seg = 2;
    if (mod == 1) ea += static_cast<uint32_t>(static_cast<int8_t>(d[0]));
    if (mod == 2) ea += d[0] | d[1] << 8;
  }
  return MemoryOperand{override.value_or(seg), static_cast<uint16_t>(ea)};
}

bool comparableOn386(const Instruction& in, const Registers& before) {
  const uint8_t op = in.opcode();
  const auto operand = memoryOperand(in, before);
  if (operand && nearSegmentEnd(operand->offset, 4)) return false;  // far pointers: 4 bytes
  if (nearSegmentEnd(before.word[4], 0x40)) return false;           // the stack, several words
  if (op == 0xC9 && (before.word[5] & 1u) && nearSegmentEnd(before.word[5], 4)) return false;
  if (in.isString() &&
      (nearSegmentEnd(before.word[6], 0x40) || nearSegmentEnd(before.word[7], 0x40))) {
    return false;
  }
  if (isShiftGroup(op)) {
    const unsigned count = shiftCount(in, before);
    return count < 32;
  }
  if ((op == 0x8C || op == 0x8E) && in.regField() > 3) return false;
  // Unicorn's ENTER copies one and the same word at every nesting level above 1.
  if (op == 0xC8 && (in.bytes[in.opcodeIndex + 3] & 0x1Fu) > 1) return false;
  if (op == 0xFF && in.regField() == 6 && in.modrm() == 0xF4) return false;  // push sp
  // A far CALL or JMP through a register operand aborts Unicorn's translator.
  if (op == 0xFF && (in.regField() == 3 || in.regField() == 5) && in.registerOperand())
    return false;
  const uint8_t al = static_cast<uint8_t>(before.word[0]);
  if (op == 0x37 && adjustsLowDigit(before) && al > 0xF9) return false;
  if (op == 0x3F && adjustsLowDigit(before) && al < 6) return false;
  // DAA and DAS: the 8086 corrects the high digit above 9Fh when AF is set, the 80386
  // above 99h; and the 8086's DAS takes no carry from the low digit's borrow.
  const bool cf = (before.flags & flag::CF) != 0;
  const bool af = (before.flags & flag::AF) != 0;
  if ((op == 0x27 || op == 0x2F) && af && !cf && al > 0x99 && al <= 0x9F) return false;
  if (op == 0x2F && adjustsLowDigit(before) && !cf && al < 6) return false;
  return true;
}

uint16_t undefinedFlags(const Instruction& in, const Registers& before) {
  using namespace flag;
  const uint8_t op = in.opcode();
  const unsigned row = op >> 3;
  const bool logicRow = row == 1 || row == 4 || row == 6;  // OR, AND, XOR
  if (op < 0x40 && (op & 7u) < 6 && logicRow) return AF;
  if (op >= 0x80 && op <= 0x83) {
    const unsigned r = in.regField();
    return (r == 1 || r == 4 || r == 6) ? AF : 0;
  }
  if (op == 0x84 || op == 0x85 || op == 0xA8 || op == 0xA9) return AF;
  if (op == 0xF6 || op == 0xF7) {
    const unsigned r = in.regField();
    if (r <= 1) return AF;
    if (r == 4 || r == 5) return SF | ZF | AF | PF;
    if (r >= 6) return ARITHMETIC;
    return 0;
  }
  if (op == 0x69 || op == 0x6B) return SF | ZF | AF | PF;
  if (isShiftGroup(op)) {
    const unsigned count = shiftCount(in, before) & 0x1Fu;
    if (count == 0) return 0;
    const bool rotate = in.regField() < 4;
    uint16_t undefined = count == 1 ? 0 : OF;
    if (!rotate) undefined |= AF;
    // SHL and SHR by the operand size or more leave CF undefined on the 80386.
    const unsigned width = (op & 1u) ? 16 : 8;
    const unsigned r = in.regField();
    if ((r == 4 || r == 5 || r == 6) && count >= width) undefined |= CF;
    return undefined;
  }
  if (op == 0x27 || op == 0x2F) return OF;
  if (op == 0x37 || op == 0x3F) return OF | SF | ZF | PF;
  if (op == 0xD4 || op == 0xD5) return OF | AF | CF;
  return 0;
}

bool raisedOnlyHere(const Instruction& in, int vector, const Registers& unicornAfter) {
  const uint8_t op = in.opcode();
  if (vector == 6) {
    // POP r/m and MOV r/m, imm with a reg field other than 0 are aliases on the 80386.
    return (op == 0x8F || op == 0xC6 || op == 0xC7) && in.regField() != 0;
  }
  if (vector == 0 && (op == 0xF6 || op == 0xF7) && in.regField() == 7) {
    const uint16_t quotient = op == 0xF6 ? unicornAfter.word[0] & 0xFF : unicornAfter.word[0];
    return quotient == (op == 0xF6 ? 0x80 : 0x8000);
  }
  return false;
}

bool raisedOnlyOn386(const Instruction& in, int vector) {
  const uint8_t op = in.opcode();
  return (vector == 6 || vector == 256) && (op == 0xF6 || op == 0xF7) && in.regField() == 1;
}

}  // namespace rts86::host::test
