// Random code run three ways from one state: as blocks in one run, cut into runs of random
// budgets, and one instruction a run. A block's decoded forms (flags left out where dead,
// fused pairs, links, side exits, loops run again at once) are only faster ways of running
// the same instructions, and a run cut short resumes exactly, so all three must end alike:
// registers, flags, memory and the instructions counted. The code is generated
// instructions, or the idioms of compiled code (IdiomProgram.h), in memory otherwise
// random, so that jumps, interrupts and stores into the code itself lead anywhere.

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "host/cpu/Cpu.h"
#include "machine/AddressSpace.h"
#include "tests/cpu/CpuFixture.h"
#include "tests/cpu/IdiomProgram.h"
#include "tests/cpu/InstructionGenerator.h"

namespace rts86::host::test {
namespace {

constexpr unsigned kInstructions = 48;
constexpr unsigned kIdioms = 40;
constexpr uint64_t kBudget = 600;
constexpr uint64_t kIdiomBudget = 3000;
constexpr uint16_t kReturnWords = 96;  // from SP - 64 on

// Memory (random, with the code at kCodeSeg:kCodeStart) and registers for one seed.
struct Start {
  std::unique_ptr<uint8_t[]> memory{new uint8_t[AddressSpace::kSize]};
  Registers regs;
  uint64_t budget = kBudget;

  explicit Start(uint32_t seed)
      : Start(seed, [](std::mt19937&, uint32_t s) {
          InstructionGenerator gen(s);
          std::vector<uint8_t> code;
          for (unsigned i = 0; i < kInstructions; ++i) {
            const Instruction in = gen.next();
            code.insert(code.end(), in.bytes.begin(), in.bytes.end() - 1);  // without its HLT
          }
          return code;
        }) {}

  template <typename Code>
  Start(uint32_t seed, Code code) {
    std::mt19937 rng(seed);
    for (uint32_t i = 0; i < AddressSpace::kSize; i += 4) {
      const auto v = static_cast<uint32_t>(rng());
      std::memcpy(memory.get() + i, &v, 4);
    }
    const std::vector<uint8_t> bytes = code(rng, seed);
    std::memcpy(memory.get() + AddressSpace::linear(kCodeSeg, kCodeStart), bytes.data(),
                bytes.size());
    for (auto& w : regs.word) w = static_cast<uint16_t>(rng());
    regs.seg = {kExtraSeg, kCodeSeg, kStackSeg, kDataSeg};
    regs.ip = kCodeStart;
    // TF and IF clear: the trap flag has tests of its own, and nothing raises interrupts.
    regs.flags = static_cast<uint16_t>(0x0002 | (rng() & (flag::ARITHMETIC | flag::DF)));
  }

  void prepare(AddressSpace& space, Cpu& cpu) const {
    std::memcpy(space.data(), memory.get(), AddressSpace::kSize);
    space.wrote(0, AddressSpace::kSize);
    cpu.regs() = regs;
  }
};

// Compiled code: a bare IRET for the idioms' INTs, and a stack at one of the edges that
// matter: where SP wraps, at the top of SS, inside the code itself, or in the middle. The
// words around SP lead back into the program, so that the RETs that find no CALL's
// return address of their own still run its code.
Start idiomStart(uint32_t seed) {
  IdiomProgram program;
  Start s(seed, [&](std::mt19937& rng, uint32_t) {
    program = idiomProgram(rng, kIdioms);
    return program.bytes;
  });
  std::mt19937 rng(seed ^ 0x9E3779B9u);  // a stream of its own, beside the program's
  s.memory[AddressSpace::linear(kCodeSeg, kIdiomIretOffset)] = 0xCF;
  for (unsigned v = 0; v < kIdiomVectors; ++v) {
    const uint32_t vector = 4 * (kIdiomFirstVector + v);
    const uint32_t handler = uint32_t{kCodeSeg} << 16 | kIdiomIretOffset;
    std::memcpy(s.memory.get() + vector, &handler, 4);
  }
  static constexpr uint16_t kStackPointers[] = {0x0000, 0x0004, 0xFFFE, 0x0180, kStackTop};
  Registers& r = s.regs;
  r.sp() = kStackPointers[rng() % std::size(kStackPointers)];
  if (r.sp() == 0x0180) r.ss() = kCodeSeg;
  // Not over the IRET and the program, where the stack is in the code.
  const uint32_t codeFrom = AddressSpace::linear(kCodeSeg, 0);
  const uint32_t codeEnd =
      AddressSpace::linear(kCodeSeg, kCodeStart) + static_cast<uint32_t>(program.bytes.size());
  for (uint16_t i = 0; i < kReturnWords; ++i) {
    const auto word = static_cast<uint16_t>(kCodeStart + program.starts[rng() % kIdioms]);
    const auto at = AddressSpace::linear(r.ss(), static_cast<uint16_t>(r.sp() - 64 + 2 * i));
    if (at + 1 < codeFrom || at >= codeEnd) std::memcpy(s.memory.get() + at, &word, 2);
  }
  r.bp() = static_cast<uint16_t>(r.sp() + 2 * (rng() % 8));
  s.budget = kIdiomBudget;
  return s;
}

struct Machine {
  AddressSpace space;
  Cpu cpu{space};
  explicit Machine(const Start& start) { start.prepare(space, cpu); }
};

// A machine run in pieces, one after another: the instructions run so far, the last
// piece's result, and whether every piece ran its budget exactly. A repeated string
// instruction with a redundant prefix counts the prefix again each time it resumes, so a
// piece can run past its budget (see Cpu::run); the pieces then no longer line up with
// the other runs, and nothing more is compared (random memory run as code holds such
// prefixes now and then).
struct Pieces {
  uint64_t instructions = 0;
  RunResult last;
  bool inStep = true;
  bool stopped = false;  // the last piece stopped for another reason than its budget

  // Runs one piece of `budget` instructions, or fewer where `total` is reached first.
  void run(Machine& m, uint64_t budget, uint64_t total) {
    budget = std::min(budget, total - instructions);
    last = m.cpu.run(budget);
    instructions += last.instructions;
    inStep = inStep && last.instructions <= budget;
    stopped = last.reason != StopReason::BudgetExhausted;
  }
};

void expectSameRegisters(const Machine& a, const Machine& b) {
  EXPECT_EQ(a.cpu.regs().word, b.cpu.regs().word);
  EXPECT_EQ(a.cpu.regs().seg, b.cpu.regs().seg);
  EXPECT_EQ(a.cpu.regs().ip, b.cpu.regs().ip);
  EXPECT_EQ(a.cpu.regs().flags, b.cpu.regs().flags);
}

void expectSameState(const Machine& a, const Machine& b) {
  expectSameRegisters(a, b);
  uint32_t firstDifference = AddressSpace::kSize;
  for (uint32_t i = 0; i < AddressSpace::kSize; ++i) {
    if (a.space.data()[i] != b.space.data()[i]) {
      firstDifference = i;
      break;
    }
  }
  EXPECT_EQ(firstDifference, AddressSpace::kSize) << "memory differs";
}

void expectSameEnd(const Machine& whole, const RunResult& w, const Machine& m, const Pieces& p,
                   const char* how) {
  SCOPED_TRACE(how);
  EXPECT_EQ(p.instructions, w.instructions);
  if (w.reason != StopReason::BudgetExhausted) {
    EXPECT_EQ(p.last.reason, w.reason);
  }
  expectSameState(whole, m);
}

void expectRunsAlike(const Start& start, uint32_t seed) {
  Machine whole(start);
  const RunResult w = whole.cpu.run(start.budget);
  Machine stepped(start);
  Machine cut(start);
  Pieces steps;
  Pieces pieces;
  std::mt19937 rng(seed);
  // The registers of the cut run are compared with stepping's after each of its pieces, so
  // that a fault shows where it happens, before later instructions can cover it up.
  while (!pieces.stopped && pieces.instructions < w.instructions) {
    pieces.run(cut, 1 + rng() % 40, w.instructions);
    while (!steps.stopped && steps.inStep && steps.instructions < pieces.instructions) {
      steps.run(stepped, 1, pieces.instructions);
    }
    if (!pieces.inStep || !steps.inStep) return;
    SCOPED_TRACE("after " + std::to_string(pieces.instructions) + " instructions");
    ASSERT_EQ(steps.instructions, pieces.instructions);
    expectSameRegisters(cut, stepped);
    if (::testing::Test::HasFailure()) return;
  }
  expectSameEnd(whole, w, stepped, steps, "stepped");
  expectSameEnd(whole, w, cut, pieces, "cut by random budgets");
}

class BlockSteppingTest : public ::testing::TestWithParam<uint32_t> {};

TEST_P(BlockSteppingTest, RandomInstructionsRunAlike) {
  expectRunsAlike(Start(GetParam()), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Seeds, BlockSteppingTest, ::testing::Range(1u, 65u));

// More seeds: each program reaches only some of its idioms before it leaves for random
// memory.
class IdiomSteppingTest : public ::testing::TestWithParam<uint32_t> {};

TEST_P(IdiomSteppingTest, CompiledIdiomsRunAlike) {
  expectRunsAlike(idiomStart(GetParam()), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Seeds, IdiomSteppingTest, ::testing::Range(1u, 257u));

}  // namespace
}  // namespace rts86::host::test
