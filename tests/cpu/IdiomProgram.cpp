#include "tests/cpu/IdiomProgram.h"

#include <algorithm>
#include <array>

#include "tests/cpu/InstructionGenerator.h"

namespace rts86::host::test {
namespace {

constexpr uint8_t kBp = 5;
constexpr uint8_t kSp = 4;

// One idiom's bytes, and where it jumps: the displacement (1 or 2 bytes, 0: none) that ends
// at `fieldEnd`, to the start of idiom `target`.
struct Item {
  std::vector<uint8_t> bytes;
  unsigned fieldBytes = 0;
  size_t fieldEnd = 0;
  size_t target = 0;
};

class Writer {
 public:
  Writer(std::mt19937& rng, size_t index, size_t count) : rng_(rng), index_(index), count_(count) {}

  unsigned pick(unsigned n) { return std::uniform_int_distribution<unsigned>(0, n - 1)(rng_); }
  bool chance(unsigned percent) { return pick(100) < percent; }
  uint8_t byte() { return static_cast<uint8_t>(pick(256)); }
  // A register an idiom may change freely: not SP, and BP only now and then.
  uint8_t reg() {
    const uint8_t r = static_cast<uint8_t>(pick(8));
    return r == kSp || (r == kBp && !chance(10)) ? 0 : r;
  }

  void put(std::initializer_list<uint8_t> bytes) { item_.bytes.insert(item_.bytes.end(), bytes); }
  void word(uint16_t w) { put({static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8)}); }
  // An even word: a stack adjustment or a RET's release.
  void evenWord(unsigned below) { word(static_cast<uint16_t>(2 * pick(below / 2 + 1))); }
  // A displacement to idiom `target`, `bytes` wide.
  void jump(unsigned bytes, size_t target) {
    for (unsigned i = 0; i < bytes; ++i) put({0});
    item_.fieldBytes = bytes;
    item_.fieldEnd = item_.bytes.size();
    item_.target = target;
  }
  // A target near this idiom (rel8 reaches it), the idiom itself among them.
  size_t near() {
    const int at = static_cast<int>(index_) + static_cast<int>(pick(13)) - 8;
    return static_cast<size_t>(std::clamp(at, 0, static_cast<int>(count_) - 1));
  }
  size_t anywhere() { return pick(static_cast<unsigned>(count_)); }

  // A word operation on two registers (ADD OR ADC SBB AND SUB XOR CMP), either direction.
  void aluRegisters(uint8_t dst, uint8_t src) {
    const uint8_t op = static_cast<uint8_t>(pick(8) << 3);
    if (chance(50)) {
      put({static_cast<uint8_t>(op | 1), static_cast<uint8_t>(0xC0 | src << 3 | dst)});
    } else {
      put({static_cast<uint8_t>(op | 3), static_cast<uint8_t>(0xC0 | dst << 3 | src)});
    }
  }
  void aluImmediate(uint8_t r) {
    const uint8_t op = static_cast<uint8_t>(pick(8) << 3);
    if (chance(70)) {
      put({0x83, static_cast<uint8_t>(0xC0 | op | r), byte()});
    } else {
      put({0x81, static_cast<uint8_t>(0xC0 | op | r)});
      word(static_cast<uint16_t>(pick(0x10000)));
    }
  }
  // MOV r, [BP+d]: an argument or a local.
  void loadFromFrame(uint8_t r) {
    static constexpr std::array<uint8_t, 6> kDisplacements = {4, 6, 8, 0xFE, 0xFC, 2};
    put({0x8B, static_cast<uint8_t>(0x46 | r << 3), kDisplacements[pick(6)]});
  }
  void conditionalJump() {
    put({static_cast<uint8_t>(0x70 + pick(16))});
    jump(1, near());
  }

  void prologue() {
    put({0x55, 0x8B, 0xEC});  // PUSH BP; MOV BP, SP
    if (chance(30)) {
      put({0x83, 0xEC});  // SUB SP, n
      put({static_cast<uint8_t>(2 * pick(8))});
    }
    if (chance(60)) loadFromFrame(reg());
  }
  void epilogue() {
    struct Epilogue {
      std::vector<uint8_t> bytes;
      unsigned release;  // the most a RET n takes off; 0: a RET without n
    };
    static const std::array<Epilogue, 7> kEpilogues = {{
        {{0x5D, 0xC3}, 0},              // POP BP; RET
        {{0x5D, 0xC2}, 6},              // POP BP; RET n
        {{0x8B, 0xE5, 0x5D, 0xC3}, 0},  // MOV SP, BP; POP BP; RET
        {{0xC9, 0xC3}, 0},              // LEAVE; RET
        {{0xC9, 0xC2}, 4},              // LEAVE; RET n
        {{0x5D, 0xCB}, 0},              // POP BP; RETF
        {{0x5D, 0xCA}, 4},              // POP BP; RETF n
    }};
    const Epilogue& e = kEpilogues[pick(kEpilogues.size())];
    item_.bytes.insert(item_.bytes.end(), e.bytes.begin(), e.bytes.end());
    if (e.release != 0) evenWord(e.release);
  }
  void pushAndCall() {
    switch (pick(3)) {
      case 0:
        put({static_cast<uint8_t>(0x50 + pick(8))});
        break;
      case 1:
        put({0x6A, byte()});
        break;
      default:
        put({0x68});
        word(static_cast<uint16_t>(pick(0x10000)));
        break;
    }
    put({0xE8});
    jump(2, anywhere());
  }
  void popIntoOperation() {
    const uint8_t popped = static_cast<uint8_t>(pick(8));
    put({static_cast<uint8_t>(0x58 + popped)});
    const uint8_t other = reg();
    if (chance(50)) {
      aluRegisters(other, popped);
    } else {
      aluRegisters(popped, other);
    }
  }
  void compareAndJump() {
    const uint8_t r = reg();
    switch (pick(3)) {
      case 0:
        put({0x83, static_cast<uint8_t>(0xF8 | r), static_cast<uint8_t>(pick(5))});
        break;
      case 1:
        aluRegisters(r, reg());
        break;
      default:
        aluImmediate(r);
        break;
    }
    conditionalJump();
  }
  void countedLoop() {
    const uint8_t r = reg();
    put({static_cast<uint8_t>(0xB8 | r)});  // MOV r, small count
    word(static_cast<uint16_t>(pick(6)));
    if (chance(50)) {
      put({static_cast<uint8_t>(0x40 + reg())});  // a body of INC or an operation
    } else {
      aluRegisters(reg(), reg());
    }
    // DEC r; JNZ back to the body, which starts after the MOV's 3 bytes.
    const auto back = static_cast<uint8_t>(3 - static_cast<int>(item_.bytes.size() + 3));
    put({static_cast<uint8_t>(0x48 + r), 0x75, back});
  }
  void loadIntoOperation() {
    const uint8_t r = reg();
    loadFromFrame(r);
    if (chance(50)) {
      aluImmediate(r);
    } else {
      aluRegisters(r, reg());
    }
  }
  void carryChain() {
    const bool subtract = chance(50);
    const uint8_t lowDst = reg(), highDst = reg();
    put({static_cast<uint8_t>(subtract ? 0x2B : 0x03),
         static_cast<uint8_t>(0xC0 | lowDst << 3 | reg())});
    put({static_cast<uint8_t>(subtract ? 0x1B : 0x13),
         static_cast<uint8_t>(0xC0 | highDst << 3 | reg())});
  }
  void stackAdjust() {
    const unsigned form = pick(4);
    if (form == 0) put({0x83, 0xC4, static_cast<uint8_t>(2 * pick(6))});  // ADD SP, n
    if (form == 1) put({0x83, 0xEC, static_cast<uint8_t>(2 * pick(6))});  // SUB SP, n
    if (form == 2) put({0x8B, 0xE5});                                     // MOV SP, BP
    if (form == 3) put({static_cast<uint8_t>(0x50 + pick(8))});           // PUSH r
  }
  void stringLoop() {
    put({0xB9});  // MOV CX, count
    word(static_cast<uint16_t>(pick(5)));
    static constexpr std::array<uint8_t, 4> kRepeated = {0xA5, 0xAB, 0xA7, 0xAE};
    if (chance(50)) {
      put({static_cast<uint8_t>(chance(50) ? 0xF3 : 0xF2), kRepeated[pick(4)]});
    } else {
      put({0xAC, 0x32, 0xC4, 0xAA, 0xE2, 0xFA});  // LODSB; XOR AL, AH; STOSB; LOOP
    }
  }
  void flagsReader() {
    static constexpr std::array<uint8_t, 8> kReaders = {0x9C, 0x9F, 0xF5, 0x1C,
                                                        0x14, 0x9D, 0x9E, 0xF8};
    const uint8_t op = kReaders[pick(8)];
    put({op});
    if (op == 0x1C || op == 0x14) put({byte()});  // SBB/ADC AL, imm
    if (op == 0x9D) put({0x9C});                  // POPF: push them back, TF and all
  }
  void randomInstruction() {
    const Instruction in = InstructionGenerator(static_cast<uint32_t>(rng_())).next();
    item_.bytes.insert(item_.bytes.end(), in.bytes.begin(), in.bytes.end() - 1);  // no HLT
  }

  void interrupt() { put({0xCD, static_cast<uint8_t>(kIdiomFirstVector + pick(kIdiomVectors))}); }
  void shortJump() {
    put({0xEB});
    jump(1, near());
  }

  Item write() {
    // The idioms, the commoner ones twice.
    using Idiom = void (Writer::*)();
    static constexpr std::array<Idiom, 18> kIdiomsByWeight = {
        &Writer::prologue,         &Writer::prologue,          &Writer::epilogue,
        &Writer::epilogue,         &Writer::pushAndCall,       &Writer::pushAndCall,
        &Writer::popIntoOperation, &Writer::compareAndJump,    &Writer::compareAndJump,
        &Writer::countedLoop,      &Writer::loadIntoOperation, &Writer::carryChain,
        &Writer::stackAdjust,      &Writer::stringLoop,        &Writer::interrupt,
        &Writer::flagsReader,      &Writer::shortJump,         &Writer::randomInstruction};
    (this->*kIdiomsByWeight[pick(kIdiomsByWeight.size())])();
    return std::move(item_);
  }

 private:
  std::mt19937& rng_;
  size_t index_;
  size_t count_;
  Item item_;
};

}  // namespace

IdiomProgram idiomProgram(std::mt19937& rng, unsigned items) {
  std::vector<Item> program;
  IdiomProgram laid;
  std::vector<uint16_t>& at = laid.starts;
  size_t size = 0;
  for (size_t i = 0; i < items; ++i) {
    program.push_back(Writer(rng, i, items).write());
    at.push_back(static_cast<uint16_t>(size));
    size += program.back().bytes.size();
  }
  std::vector<uint8_t>& bytes = laid.bytes;
  for (size_t i = 0; i < items; ++i) {
    Item& item = program[i];
    if (item.fieldBytes != 0) {
      const auto from = static_cast<long>(at[i] + item.fieldEnd);
      long rel = static_cast<long>(at[item.target]) - from;
      if (item.fieldBytes == 1 && (rel < -128 || rel > 127)) rel = 0;  // out of reach: the next
      item.bytes[item.fieldEnd - item.fieldBytes] = static_cast<uint8_t>(rel);
      if (item.fieldBytes == 2) item.bytes[item.fieldEnd - 1] = static_cast<uint8_t>(rel >> 8);
    }
    bytes.insert(bytes.end(), item.bytes.begin(), item.bytes.end());
  }
  return laid;
}

}  // namespace rts86::host::test
