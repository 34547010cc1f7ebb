// Random instruction streams through the interpreter and through Unicorn, compared after
// every instruction: registers, the defined flags, and the memory the instruction may
// have written; all of memory every kFullCompareInterval steps. Each step lays a fresh
// random instruction at CS:IP, wherever the previous one led, over random memory and
// registers. Where an 80386 legitimately differs (see InstructionGenerator.h) the step is
// left out, or compared as far as it agrees (the same interrupt raised), after which
// Unicorn takes over the interpreter's memory. Every interrupt vector leads to a host
// entry that records the vector and stops the interpreter; Unicorn's interrupt hook does
// the same there. CPU_DIFF_TRACE=1 in the environment lists each instruction on stderr.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <sstream>

#include "host/cpu/Cpu.h"
#include "tests/cpu/InstructionGenerator.h"
#include "tests/cpu/UnicornMachine.h"

namespace rts86::host::test {
namespace {

constexpr uint32_t kMegabyte = 1u << 20;
// Every vector leads to a host entry that records it: F000:0000 + 2n.
constexpr uint16_t kEntrySeg = 0xF000;
constexpr uint32_t kEntryLinear = 0xF0000;
constexpr uint32_t kEntryBytes = 512;
constexpr uint32_t kVectorBytes = 1024;
constexpr uint16_t kMaxSegment = 0xEFFF;  // keeps every address below 1 MiB on the 80386
constexpr uint16_t kMaxCode = 0x7FFF;     // CS in 1..7FFFh: see UnicornMachine::step
constexpr uint16_t kMaxIp = 0xFFEF;       // keeps instruction fetch inside the segment
constexpr unsigned kFullCompareInterval = 256;
constexpr unsigned kRandomiseInterval = 64;
constexpr uint16_t kComparedFlags = 0x0FD5 & ~flag::TF;

std::string hex(uint32_t v, int width) {
  std::ostringstream out;
  out << std::hex << std::uppercase;
  out.width(width);
  out.fill('0');
  out << v;
  return out.str();
}

std::string describe(const Registers& r) {
  static const char* names[] = {"AX", "CX", "DX", "BX", "SP", "BP", "SI", "DI"};
  static const char* segs[] = {"ES", "CS", "SS", "DS"};
  std::string s;
  for (unsigned i = 0; i < 8; ++i) s += std::string(names[i]) + "=" + hex(r.word[i], 4) + " ";
  for (unsigned i = 0; i < 4; ++i) s += std::string(segs[i]) + "=" + hex(r.seg[i], 4) + " ";
  return s + "IP=" + hex(r.ip, 4) + " FL=" + hex(r.flags, 4);
}

std::string describe(const Instruction& in) {
  std::string s;
  for (const uint8_t b : in.bytes) s += hex(b, 2) + " ";
  return s;
}

class Harness {
 public:
  explicit Harness(uint32_t seed) : gen_(seed) {
    std::uniform_int_distribution<unsigned> byte(0, 255);
    for (uint32_t i = 0; i < kMegabyte; ++i) mem_.data()[i] = static_cast<uint8_t>(byte(rng()));
    for (unsigned n = 0; n < 256; ++n) {
      const auto off = static_cast<uint16_t>(2 * n);
      slots_[n] = {this, static_cast<int>(n)};
      Cpu::layHostEntry(mem_, kEntrySeg, off);
      cpu_.addHostEntry(kEntrySeg, off, &Harness::recordInterrupt, &slots_[n]);
      mem_.write16(0, static_cast<uint16_t>(4 * n), off);
      mem_.write16(0, static_cast<uint16_t>(4 * n + 2), kEntrySeg);
    }
    vectors_.assign(mem_.data(), mem_.data() + kVectorBytes);
    entries_.assign(mem_.data() + kEntryLinear, mem_.data() + kEntryLinear + kEntryBytes);
    uc_.replaceMemory(mem_.data());
  }

  void run(unsigned steps) {
    for (unsigned i = 0; i < steps && !failed_; ++i) {
      if (i % kRandomiseInterval == 0) randomiseRegisters();
      stepOnce();
      if ((i + 1) % kFullCompareInterval == 0) compareAllMemory();
    }
    if (!failed_) compareAllMemory();
  }

  unsigned compared() const { return compared_; }
  unsigned steps() const { return steps_; }
  // Opcodes that ran in both engines, compared or raising the same interrupt.
  const std::array<unsigned, 256>& executed() const { return executed_; }

 private:
  struct Slot {
    Harness* harness;
    int vector;
  };

  static EntryOutcome recordInterrupt(void* context, Cpu&) {
    const auto* slot = static_cast<Slot*>(context);
    slot->harness->oursInterrupt_ = slot->vector;
    return EntryOutcome::stop();
  }

  std::mt19937& rng() { return gen_.rng(); }
  uint16_t random16() { return static_cast<uint16_t>(rng()()); }

  void randomiseRegisters() {
    Registers& r = cpu_.regs();
    for (auto& w : r.word) w = random16();
    for (auto& s : r.seg) s = static_cast<uint16_t>(random16() % (kMaxSegment + 1));
    r.cs() = static_cast<uint16_t>(1 + r.cs() % kMaxCode);
    r.ip = static_cast<uint16_t>(random16() % (kMaxIp + 1));
    r.flags = static_cast<uint16_t>((random16() & kComparedFlags) | 0xF002);
  }

  // Brings the state inside what both engines treat alike: segments below F000h, IP
  // away from the segment end, no single-stepping, no code over the vectors or entries.
  void fixUp(size_t length) {
    Registers& r = cpu_.regs();
    for (auto& s : r.seg) {
      if (s > kMaxSegment) s = static_cast<uint16_t>(random16() % (kMaxSegment + 1));
    }
    if (r.cs() > kMaxCode || r.cs() == 0) r.cs() = static_cast<uint16_t>(1 + random16() % kMaxCode);
    r.flags = static_cast<uint16_t>(r.flags & ~flag::TF);
    for (;;) {
      if (r.ip > kMaxIp) r.ip = static_cast<uint16_t>(random16() % (kMaxIp + 1));
      const uint32_t start = (uint32_t{r.cs()} << 4) + r.ip;
      const uint32_t end = start + static_cast<uint32_t>(length);
      const bool overVectors = start < kVectorBytes;
      const bool overEntries = end > kEntryLinear && start < kEntryLinear + kEntryBytes;
      if (!overVectors && !overEntries) return;
      r.ip = static_cast<uint16_t>(kMaxIp + 1);
    }
  }

  void restoreProtectedAreas() {
    uint8_t* m = mem_.data();
    if (std::memcmp(m, vectors_.data(), kVectorBytes) != 0) {
      std::memcpy(m, vectors_.data(), kVectorBytes);
      mem_.wrote(0, kVectorBytes);
      uc_.write(0, vectors_.data(), kVectorBytes);
    }
    if (std::memcmp(m + kEntryLinear, entries_.data(), kEntryBytes) != 0) {
      std::memcpy(m + kEntryLinear, entries_.data(), kEntryBytes);
      mem_.wrote(kEntryLinear, kEntryBytes);
      uc_.write(kEntryLinear, entries_.data(), kEntryBytes);
    }
  }

  // Compares `before` and `after` bytes around off in segment seg, wrapping inside it.
  bool sameAround(unsigned seg, uint16_t off, int below, int above) const {
    const uint32_t base = uint32_t{cpu_.regs().seg[seg]} << 4;
    for (int d = -below; d < above; ++d) {
      const uint32_t a = (base + static_cast<uint16_t>(off + d)) & (kMegabyte - 1);
      if (mem_.data()[a] != uc_.memory()[a]) return false;
    }
    return true;
  }

  // The memory an instruction may have written: its operand, the stack, the string
  // destination. All of memory is compared every kFullCompareInterval steps.
  bool sameMemoryWhereWritten(const Instruction& in, const Registers& before) const {
    const Registers& after = cpu_.regs();
    if (const auto operand = memoryOperand(in, before)) {
      const uint32_t base = uint32_t{before.seg[operand->segment]} << 4;
      for (int d = 0; d < 4; ++d) {
        const uint32_t a = (base + static_cast<uint16_t>(operand->offset + d)) & (kMegabyte - 1);
        if (mem_.data()[a] != uc_.memory()[a]) return false;
      }
    }
    return sameAround(2, before.word[4], 32, 8) && sameAround(2, after.word[4], 8, 8) &&
           sameAround(0, before.word[7], 40, 40);
  }

  void fail(const std::string& what, const Instruction& in, const Registers& before,
            const Registers& theirs) {
    failed_ = true;
    std::string history;
    for (const auto& h : history_) history += "  " + h + "\n";
    ADD_FAILURE() << what << "\n  instruction: " << describe(in)
                  << "\n  before:   " << describe(before)
                  << "\n  ours:     " << describe(cpu_.regs())
                  << "\n  unicorn:  " << describe(theirs) << "\n  recent instructions:\n"
                  << history;
  }

  void stepOnce() {
    Registers& r = cpu_.regs();
    const Instruction in = gen_.next();
    fixUp(in.bytes.size());
    const bool repeatedString = in.repeat && in.isString();
    if (repeatedString) r.cx() = static_cast<uint16_t>(random16() % 16);
    ++steps_;
    if (!comparableOn386(in, r)) return;

    const uint32_t at = (uint32_t{r.cs()} << 4) + r.ip;
    if (mayWriteOwnCode(in, r, at)) return;
    std::memcpy(mem_.data() + at, in.bytes.data(), in.bytes.size());
    mem_.wrote(at, static_cast<uint32_t>(in.bytes.size()));
    uc_.write(at, in.bytes.data(), in.bytes.size());
    history_.push_back(hex(r.cs(), 4) + ":" + hex(r.ip, 4) + "  " + describe(in));
    if (history_.size() > 24) history_.pop_front();

    const Registers before = r;
    if (std::getenv("CPU_DIFF_TRACE")) std::fprintf(stderr, "%s\n", history_.back().c_str());
    oursInterrupt_ = -1;
    cpu_.run(1);
    // A run of one instruction is one repetition: run the rest, as Unicorn runs it whole.
    for (unsigned i = 0; repeatedString && i < 0x10000 && oursInterrupt_ < 0 && r.cx() != 0 &&
                         r.ip == before.ip && r.cs() == before.cs();
         ++i) {
      cpu_.run(1);
    }
    endTranslationAtNext(at, in.bytes.size());
    uc_.setRegisters(before);
    const UnicornMachine::StepResult theirStep = uc_.step(repeatedString);
    const Registers theirs = uc_.registers();
    if (theirStep.failed) return fail("Unicorn could not run the instruction", in, before, theirs);

    if (oursInterrupt_ >= 0 || theirStep.interrupt >= 0) {
      if (!interruptsAgree(in, theirStep.interrupt, theirs)) {
        return fail("interrupt " + std::to_string(oursInterrupt_) + " here, " +
                        std::to_string(theirStep.interrupt) + " on Unicorn",
                    in, before, theirs);
      }
      restoreProtectedAreas();
      return;
    }

    const uint16_t flagMask = kComparedFlags & ~undefinedFlags(in, before);
    const Registers& ours = cpu_.regs();
    const bool same = ours.word == theirs.word && ours.seg == theirs.seg && ours.ip == theirs.ip &&
                      (ours.flags & flagMask) == (theirs.flags & flagMask);
    if (!same) {
      return fail("registers differ (flags compared: " + hex(flagMask, 4) + ")", in, before,
                  theirs);
    }
    if (!sameMemoryWhereWritten(in, before)) return fail("memory differs", in, before, theirs);
    restoreProtectedAreas();
    ++compared_;
    ++executed_[in.opcode()];
  }

  // Whether the interrupts raised here and on Unicorn (-1: none) are the same, or differ by
  // one of the known rules; in the latter case Unicorn ran the instruction and takes over
  // the interpreter's memory.
  bool interruptsAgree(const Instruction& in, int theirs, const Registers& theirRegisters) {
    const int ours = oursInterrupt_;
    // After an interrupt it intercepted, Unicorn reports a divide error as a double fault
    // (8), and the other faults not at all.
    const bool processorFault = ours == 0 || ours == 5 || ours == 6;
    if (ours == theirs || (ours == 0 && theirs == 8) ||
        (processorFault && theirs == UnicornMachine::kUnreportedFault)) {
      ++executed_[in.opcode()];
      return true;
    }
    const bool known = ours < 0 ? raisedOnlyOn386(in, theirs)
                                : theirs < 0 && raisedOnlyHere(in, ours, theirRegisters);
    if (known) uc_.replaceMemory(mem_.data());
    return known;
  }

  // An instruction that may write over its own bytes: Unicorn starts it over.
  static bool mayWriteOwnCode(const Instruction& in, const Registers& r, uint32_t at) {
    const uint32_t end = at + static_cast<uint32_t>(in.bytes.size());
    auto near = [&](unsigned seg, uint16_t off, uint32_t below, uint32_t above) {
      const uint32_t a = (uint32_t{r.seg[seg]} << 4) + off;
      return a + above >= at && a < end + below;
    };
    if (const auto operand = memoryOperand(in, r);
        operand && near(operand->segment, operand->offset, 4, 4)) {
      return true;
    }
    return near(2, r.sp(), 32, 8) || (in.isString() && near(0, r.di(), 40, 40));
  }

  // Unicorn translates the code where an instruction leads before it stops there, and
  // random bytes could hold an encoding that aborts its translator: lay a HLT at the next
  // instruction (the interpreter's), in both memories.
  void endTranslationAtNext(uint32_t instruction, size_t length) {
    const Registers& r = cpu_.regs();
    const uint32_t next = (uint32_t{r.cs()} << 4) + r.ip;
    const bool overlapsInstruction = next + 1 > instruction && next < instruction + length;
    const bool protectedArea =
        next < kVectorBytes || (next >= kEntryLinear && next < kEntryLinear + kEntryBytes);
    if (overlapsInstruction || protectedArea || next >= kMegabyte) return;
    const uint8_t hlt = 0xF4;
    mem_.data()[next] = hlt;
    uc_.write(next, &hlt, 1);
  }

  void compareAllMemory() {
    const uint8_t* ours = mem_.data();
    const uint8_t* theirs = uc_.memory();
    if (std::memcmp(ours, theirs, kMegabyte) == 0) return;
    uint32_t i = 0;
    while (ours[i] == theirs[i]) ++i;
    failed_ = true;
    std::string history;
    for (const auto& h : history_) history += "  " + h + "\n";
    ADD_FAILURE() << "memory differs at " << hex(i, 5) << ": " << hex(ours[i], 2) << " here, "
                  << hex(theirs[i], 2) << " on Unicorn; recent instructions:\n"
                  << history;
  }

  AddressSpace mem_;
  Cpu cpu_{mem_};
  UnicornMachine uc_;
  InstructionGenerator gen_;
  std::array<Slot, 256> slots_{};
  std::vector<uint8_t> vectors_, entries_;
  std::deque<std::string> history_;
  int oursInterrupt_ = -1;
  bool failed_ = false;
  unsigned steps_ = 0, compared_ = 0;
  std::array<unsigned, 256> executed_{};
};

class DifferentialTest : public ::testing::TestWithParam<uint32_t> {};

TEST_P(DifferentialTest, RandomStreamsMatchUnicorn) {
  constexpr unsigned kSteps = 40000;
  Harness h(GetParam());
  h.run(kSteps);
  // The streams must really be compared, not mostly left out, and reach every opcode.
  EXPECT_GT(h.compared(), h.steps() * 3 / 4);
  for (unsigned op = 0; op < 256; ++op) {
    if (generated(static_cast<uint8_t>(op))) {
      EXPECT_GT(h.executed()[op], 0u) << "opcode " << op;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, DifferentialTest, ::testing::Values(1u, 2u, 3u, 4u, 5u));

}  // namespace
}  // namespace rts86::host::test

// Unicorn keeps some of its translation blocks to the end of the process.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libunicorn.so\n";
}
