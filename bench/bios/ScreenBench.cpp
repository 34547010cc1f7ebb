// What DOS's console output costs through the PC (a byte to the stream and onto the text
// screen; a byte onto the screen alone), and what drawing a wholly changed screen for a
// terminal costs.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <optional>
#include <sstream>

#include "bench/host/SilentConsole.h"
#include "host/bios/Pc.h"
#include "host/cpu/Cpu.h"

namespace rts86::host {
namespace {

struct Bench {
  explicit Bench(PcOptions options) : pc(memory, console, diagnostics, cpu, options) {
    pc.screen().setMode(3);
  }
  AddressSpace memory;
  Cpu cpu{memory};
  SilentConsole console;
  std::ostringstream diagnostics;
  Pc pc;
};

void writeText(Pc& pc, benchmark::State& state) {
  static constexpr char LINE[] = "The quick brown fox jumps over the lazy dog, 0123456789.\r\n";
  for (auto _ : state) {
    for (const char c : LINE) pc.dosWrite(static_cast<uint8_t>(c));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * sizeof LINE));
}

void streamOutput(benchmark::State& state) {
  Bench bench(PcOptions{ClockKind::fixed, -1, false, false});
  writeText(bench.pc, state);
}
BENCHMARK(streamOutput);

// On a terminal every byte is also filtered and checked against stores into the screen.
void terminalStreamOutput(benchmark::State& state) {
  Bench bench(PcOptions{ClockKind::fixed, -1, true, true});
  writeText(bench.pc, state);
}
BENCHMARK(terminalStreamOutput);

void screenOutput(benchmark::State& state) {
  Bench bench(PcOptions{ClockKind::fixed, -1, false, false});
  bench.pc.takeScreen();
  writeText(bench.pc, state);
}
BENCHMARK(screenOutput);

void drawChangedScreen(benchmark::State& state) {
  const int devNull = ::open("/dev/null", O_WRONLY);
  ScreenDisplay display(devNull, true);
  AddressSpace memory;
  TextScreen screen(memory);
  screen.setMode(3);
  display.begin(screen);
  uint8_t n = 0;
  for (auto _ : state) {
    ++n;
    for (uint8_t row = 0; row < TextScreen::ROWS; ++row) {
      for (uint8_t column = 0; column < TextScreen::COLUMNS; ++column) {
        screen.setCell(0, row, column,
                       {static_cast<uint8_t>('A' + (row + column + n) % 26),
                        static_cast<uint8_t>((column + n) & 0x7F)});
      }
    }
    display.draw(screen);
  }
  ::close(devNull);
}
BENCHMARK(drawChangedScreen);

}  // namespace
}  // namespace rts86::host

BENCHMARK_MAIN();
