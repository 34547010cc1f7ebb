// Whole programs run through the machine (module installed, each program loaded as a
// .COM file and run to its end), in 8086 instructions per second, beside the same loops
// as native C. The machine is set up once; an iteration is one run of the program.
//
// Each workload reports items per second in its own unit: instructions for the machine,
// turns of the loop for native C, and also what the workload is about: fib calls,
// interrupts, words of the string blocks.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

#include "bench/cpu/NativeWorkloads.h"
#include "bench/host/SilentConsole.h"
#include "host/Machine.h"

namespace rts86::host::bench {
namespace {

// The sizes of the programs (programs/*.asm).
constexpr unsigned kAluTurns = 64u * 65536u;
constexpr unsigned kSievePasses = 20, kSieveSize = 60000;
constexpr uint16_t kFibN = 30;
constexpr double kFibCalls = 2.0 * 1346269 - 1;  // 2 fib(31) - 1
constexpr unsigned kXorPasses = 48;
constexpr unsigned kInterrupts = 24u * 65536u;
constexpr unsigned kBlockPasses = 64;
constexpr double kBlockWords = 3.0 * 0x8000 * kBlockPasses;

ProgramFile workload(const std::string& name) {
  const std::string path = std::string(RTS86_WORKLOAD_PROGRAMS) + "/" + name + ".com";
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "no workload program %s\n", path.c_str());
    std::exit(1);
  }
  return ProgramFile{name + ".com", std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {})};
}

// Runs the program once an iteration; counters: instructions per second, and `unit`
// per second (and nanoseconds per unit) for `unitsPerRun` of them in each run.
void runWorkload(benchmark::State& state, const char* name, const char* unit, double unitsPerRun) {
  SilentConsole console;
  std::ostringstream diagnostics;
  Machine machine{console, diagnostics};
  if (const auto error = machine.installResident()) {
    state.SkipWithError(error->c_str());
    return;
  }
  const ProgramFile program = workload(name);
  double seconds = 0;
  uint64_t instructions = 0;
  for (auto _ : state) {
    const uint64_t before = machine.cpu().instructionCount();
    const auto start = std::chrono::steady_clock::now();
    const RunOutcome outcome = machine.run(program, {});
    const auto end = std::chrono::steady_clock::now();
    if (outcome.end != RunEnd::exited || outcome.code != 0) {
      state.SkipWithError(("the program did not end as it should: " + outcome.message).c_str());
      return;
    }
    const double t = std::chrono::duration<double>(end - start).count();
    state.SetIterationTime(t);
    seconds += t;
    instructions += machine.cpu().instructionCount() - before;
  }
  const auto runs = static_cast<double>(state.iterations());
  state.counters["instructions_per_second"] = static_cast<double>(instructions) / seconds;
  state.counters[std::string(unit) + "_per_second"] = unitsPerRun * runs / seconds;
  state.counters[std::string("ns_per_") + unit] = seconds * 1e9 / (unitsPerRun * runs);
}

// The native loop once an iteration, with the same counters for its units.
template <typename Fn>
void runNative(benchmark::State& state, const char* unit, double unitsPerRun, Fn fn) {
  for (auto _ : state) benchmark::DoNotOptimize(fn());
  state.counters[std::string(unit) + "_per_second"] = benchmark::Counter(
      unitsPerRun * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters[std::string("ns_per_") + unit] =
      benchmark::Counter(unitsPerRun * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void machineAluMix(benchmark::State& s) {
  runWorkload(s, "alu_mix", "turn", kAluTurns);
}
void nativeAluMixLoop(benchmark::State& s) {
  runNative(s, "turn", kAluTurns, [] { return nativeAluMix(kAluTurns); });
}
void machineSieve(benchmark::State& s) {
  runWorkload(s, "sieve", "pass", kSievePasses);
}
void nativeSieveLoop(benchmark::State& s) {
  runNative(s, "pass", kSievePasses, [] { return nativeSieve(kSievePasses, kSieveSize); });
}
void machineFib(benchmark::State& s) {
  runWorkload(s, "fib", "call", kFibCalls);
}
void nativeFibLoop(benchmark::State& s) {
  runNative(s, "call", kFibCalls, [] { return nativeFib(kFibN); });
}
void machineLodsbLoop(benchmark::State& s) {
  runWorkload(s, "lodsb_loop", "byte", 65536.0 * kXorPasses);
}
void nativeXorCopyLoop(benchmark::State& s) {
  runNative(s, "byte", 65536.0 * kXorPasses, [] { return nativeXorCopy(kXorPasses); });
}
void machineIntIret(benchmark::State& s) {
  runWorkload(s, "int_iret", "interrupt", kInterrupts);
}
void nativeCallLoop(benchmark::State& s) {
  runNative(s, "interrupt", kInterrupts, [] { return nativeInterrupts(kInterrupts); });
}
void machineStrings(benchmark::State& s) {
  runWorkload(s, "strings", "word", kBlockWords);
}
void nativeBlocksLoop(benchmark::State& s) {
  runNative(s, "word", kBlockWords, [] { return nativeBlocks(kBlockPasses); });
}

#define RTS86_WORKLOAD(fn, name) \
  BENCHMARK(fn)->Name(name)->UseManualTime()->Unit(benchmark::kMillisecond)
#define RTS86_NATIVE(fn, name) BENCHMARK(fn)->Name(name)->Unit(benchmark::kMillisecond)

RTS86_WORKLOAD(machineAluMix, "machine/alu_mix");
RTS86_NATIVE(nativeAluMixLoop, "native/alu_mix");
RTS86_WORKLOAD(machineSieve, "machine/sieve");
RTS86_NATIVE(nativeSieveLoop, "native/sieve");
RTS86_WORKLOAD(machineFib, "machine/fib");
RTS86_NATIVE(nativeFibLoop, "native/fib");
RTS86_WORKLOAD(machineLodsbLoop, "machine/lodsb_xor_stosb_loop");
RTS86_NATIVE(nativeXorCopyLoop, "native/lodsb_xor_stosb_loop");
RTS86_WORKLOAD(machineIntIret, "machine/int_iret");
RTS86_NATIVE(nativeCallLoop, "native/int_iret");
RTS86_WORKLOAD(machineStrings, "machine/rep_movsw_stosw_cmpsw");
RTS86_NATIVE(nativeBlocksLoop, "native/rep_movsw_stosw_cmpsw");

}  // namespace
}  // namespace rts86::host::bench

BENCHMARK_MAIN();
