// The host's speed on loops run through the whole machine (module installed, programs
// loaded as .COM files): plain register instructions per second, the statement
// interrupt's fast path per statement and a service round trip, each also in plain
// instructions of the same loop.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

#include "bench/host/SilentConsole.h"
#include "host/Machine.h"

namespace rts86::host {
namespace {

// The loops' turns (programs/loops.inc): OUTER x INNER.
constexpr double TURNS = 100.0 * 10000.0;

ProgramFile loop(const std::string& name) {
  const std::string path = std::string(RTS86_HOST_BENCH_PROGRAMS) + "/" + name;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "no benchmark program %s\n", path.c_str());
    std::exit(1);
  }
  return ProgramFile{name, std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {})};
}

struct Bench {
  SilentConsole console;
  std::ostringstream diagnostics;
  Machine machine{console, diagnostics};

  Bench() {
    if (const auto error = machine.installResident()) {
      std::fprintf(stderr, "%s\n", error->c_str());
      std::exit(1);
    }
  }
};

struct Timed {
  double seconds = 0;
  uint64_t instructions = 0;
};

Timed timeRun(Machine& machine, const ProgramFile& program) {
  const uint64_t before = machine.cpu().instructionCount();
  const auto start = std::chrono::steady_clock::now();
  const RunOutcome outcome = machine.run(program, {});
  const auto end = std::chrono::steady_clock::now();
  if (outcome.end != RunEnd::exited || outcome.code != 0) {
    std::fprintf(stderr, "%s did not end as it should: %s\n", program.name.c_str(),
                 outcome.message.c_str());
    std::exit(1);
  }
  return Timed{std::chrono::duration<double>(end - start).count(),
               machine.cpu().instructionCount() - before};
}

void plainInstructions(benchmark::State& state) {
  Bench bench;
  const ProgramFile plain = loop("plain.com");
  Timed total;
  for (auto _ : state) {
    const Timed t = timeRun(bench.machine, plain);
    state.SetIterationTime(t.seconds);
    total.seconds += t.seconds;
    total.instructions += t.instructions;
  }
  state.counters["instructions_per_second"] =
      static_cast<double>(total.instructions) / total.seconds;
  state.counters["ns_per_instruction"] =
      total.seconds * 1e9 / static_cast<double>(total.instructions);
}

// The cost of what `with` adds to `without` in each turn of the loop: in nanoseconds,
// as a ratio of the two loops, and in plain instructions of the loop without it.
void addedCost(benchmark::State& state, const char* with, const char* without, const char* what) {
  Bench bench;
  const ProgramFile withProgram = loop(with);
  const ProgramFile withoutProgram = loop(without);
  Timed withTotal;
  Timed withoutTotal;
  for (auto _ : state) {
    const Timed a = timeRun(bench.machine, withProgram);
    const Timed b = timeRun(bench.machine, withoutProgram);
    state.SetIterationTime(a.seconds);
    withTotal.seconds += a.seconds;
    withoutTotal.seconds += b.seconds;
    withoutTotal.instructions += b.instructions;
  }
  const double turns = TURNS * static_cast<double>(state.iterations());
  const double added = (withTotal.seconds - withoutTotal.seconds) / turns;
  const double perInstruction =
      withoutTotal.seconds / static_cast<double>(withoutTotal.instructions);
  state.counters[std::string("ns_per_") + what] = added * 1e9;
  state.counters["ratio_to_loop_without"] = withTotal.seconds / withoutTotal.seconds;
  state.counters["in_plain_instructions"] = added / perInstruction;
}

void statementInterrupt(benchmark::State& state) {
  addedCost(state, "statement.com", "plain.com", "statement");
}

void serviceRoundTrip(benchmark::State& state) {
  addedCost(state, "service.com", "service_baseline.com", "service");
}

BENCHMARK(plainInstructions)
    ->Name("host/plain_instructions")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(statementInterrupt)
    ->Name("host/statement_interrupt_run_mode")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(serviceRoundTrip)
    ->Name("host/service_7_round_trip")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rts86::host

BENCHMARK_MAIN();
