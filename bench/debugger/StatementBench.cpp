// The statement interrupt through the module, without a CPU: the run-mode fast path
// (one decrement of the countdown in the image) and the continue mode (every statement
// takes the slow path with its two comparisons), beside a bare decrement of a word in
// the emulated memory.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>

#include "debugger/DebugState.h"
#include "machine/AddressSpace.h"
#include "machine/CallerContext.h"
#include "resident/Resident.h"
#include "resident/ResidentImage.h"

namespace rts86 {
namespace {

constexpr uint16_t kPsp = 0x0100;
constexpr int kStatements = 30000;  // per iteration, below the countdown's range

// The statements under test never reach DOS.
class SilentDos : public Dos {
 public:
  std::optional<uint8_t> readKeyWithEcho() override { return std::nullopt; }
  void writeChar(uint8_t) override {}
  std::optional<uint8_t> pollKey() override { return std::nullopt; }
  void writeDollarText(uint16_t, uint16_t) override {}
  void terminate(uint8_t) override {}
  void keepResident(uint16_t, uint16_t) override {}
};

struct Machine {
  Machine() {
    memory.write16(kPsp, 2, static_cast<uint16_t>(kPsp + 0x1000));
    loadResidentImage(memory, kPsp);
    (void)startup(memory, dos, kPsp);
    regs.cs() = 0x2000;
    regs.ip = 0x0105;
    regs.ds() = 0x3000;
    regs.ss() = 0x4000;
    regs.sp() = 0x8000;
    regs.bx() = 0x0450;
    regs.bp() = 0x7F00;
  }
  AddressSpace memory;
  SilentDos dos;
  Registers regs;
  Resident resident{memory, dos, residentCodeSegment(kPsp)};
};

void BareDecrement(benchmark::State& state) {
  AddressSpace memory;
  const uint16_t segment = residentCodeSegment(kPsp);
  for (auto _ : state) {
    memory.write16(segment, layout::debug_state::COUNTDOWN, kStatements + 1);
    for (int i = 0; i < kStatements; ++i) {
      const auto c =
          static_cast<uint16_t>(memory.read16(segment, layout::debug_state::COUNTDOWN) - 1);
      memory.write16(segment, layout::debug_state::COUNTDOWN, c);
      benchmark::DoNotOptimize(c > 0);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kStatements);
}

void RunModeStatement(benchmark::State& state) {
  Machine m;
  CallerContext ctx{m.regs, m.memory};
  const DebugState debug{m.resident};
  for (auto _ : state) {
    debug.setCountdown(kStatements + 1);
    for (int i = 0; i < kStatements; ++i) {
      benchmark::DoNotOptimize(m.resident.statementEntry(ctx));
    }
  }
  state.SetItemsProcessed(state.iterations() * kStatements);
}

void ContinueModeStatement(benchmark::State& state) {
  Machine m;
  CallerContext ctx{m.regs, m.memory};
  const DebugState debug{m.resident};
  debug.setCountdown(CONTINUE_COUNT);
  debug.setBreak(m.regs.bx(), m.regs.cs());
  for (auto _ : state) {
    for (int i = 0; i < kStatements; ++i) {
      benchmark::DoNotOptimize(m.resident.statementEntry(ctx));
    }
  }
  if (debug.countdown() != CONTINUE_COUNT) state.SkipWithError("left continue mode");
  state.SetItemsProcessed(state.iterations() * kStatements);
}

BENCHMARK(BareDecrement);
BENCHMARK(RunModeStatement);
BENCHMARK(ContinueModeStatement);

}  // namespace
}  // namespace rts86
