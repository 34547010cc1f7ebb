// Random code run two ways from one state: as blocks in one run, and one instruction a
// run. A block's decoded forms (flags left out where dead, fused pairs, links, side exits,
// loops run again at once) are only faster ways of running the same instructions, so the
// two must end alike: registers, flags, memory and the instructions counted. The code is
// a run of generated instructions in memory otherwise random, so that jumps, interrupts
// and stores into the code itself lead anywhere.

#include <cstring>
#include <memory>
#include <random>

#include "host/cpu/Cpu.h"
#include "machine/AddressSpace.h"
#include "tests/cpu/CpuFixture.h"
#include "tests/cpu/InstructionGenerator.h"

namespace rts86::host::test {
namespace {

constexpr unsigned kInstructions = 48;
constexpr uint64_t kBudget = 600;

// Memory (random, with the generated code at kCodeSeg:kCodeStart) and registers for one seed.
struct Start {
  std::unique_ptr<uint8_t[]> memory{new uint8_t[AddressSpace::kSize]};
  Registers regs;

  explicit Start(uint32_t seed) {
    std::mt19937 rng(seed);
    for (uint32_t i = 0; i < AddressSpace::kSize; i += 4) {
      const auto v = static_cast<uint32_t>(rng());
      std::memcpy(memory.get() + i, &v, 4);
    }
    InstructionGenerator gen(seed);
    uint32_t at = AddressSpace::linear(kCodeSeg, kCodeStart);
    for (unsigned i = 0; i < kInstructions; ++i) {
      const Instruction in = gen.next();
      const size_t length = in.bytes.size() - 1;  // without its HLT
      std::memcpy(memory.get() + at, in.bytes.data(), length);
      at += static_cast<uint32_t>(length);
    }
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

class BlockSteppingTest : public ::testing::TestWithParam<uint32_t> {};

TEST_P(BlockSteppingTest, WholeRunEndsAsStepping) {
  const Start start(GetParam());
  AddressSpace wholeSpace;
  Cpu whole{wholeSpace};
  start.prepare(wholeSpace, whole);
  AddressSpace stepSpace;
  Cpu stepped{stepSpace};
  start.prepare(stepSpace, stepped);

  const RunResult w = whole.run(kBudget);
  uint64_t counted = 0;
  RunResult s;
  while (counted < w.instructions) {
    s = stepped.run(1);
    counted += s.instructions;
    if (s.reason != StopReason::BudgetExhausted) break;
  }
  EXPECT_EQ(counted, w.instructions);
  if (w.reason != StopReason::BudgetExhausted) {
    EXPECT_EQ(s.reason, w.reason);
  }
  EXPECT_EQ(whole.regs().word, stepped.regs().word);
  EXPECT_EQ(whole.regs().seg, stepped.regs().seg);
  EXPECT_EQ(whole.regs().ip, stepped.regs().ip);
  EXPECT_EQ(whole.regs().flags, stepped.regs().flags);
  uint32_t firstDifference = AddressSpace::kSize;
  for (uint32_t i = 0; i < AddressSpace::kSize; ++i) {
    if (wholeSpace.data()[i] != stepSpace.data()[i]) {
      firstDifference = i;
      break;
    }
  }
  EXPECT_EQ(firstDifference, AddressSpace::kSize) << "memory differs";
}

INSTANTIATE_TEST_SUITE_P(Seeds, BlockSteppingTest, ::testing::Range(1u, 65u));

}  // namespace
}  // namespace rts86::host::test
