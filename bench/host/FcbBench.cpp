// The FCB record functions' speed in the kernel alone (no CPU): a 128-byte record read
// by 14h from an open FCB, the same bytes by a handle (3Fh) for comparison, and the worst
// case of an FCB whose file was closed to make room and opens again by its name.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bench/host/SilentConsole.h"
#include "host/dos/FcbFiles.h"
#include "host/dos/Kernel.h"
#include "host/dos/ProgramSegmentPrefix.h"
#include "host/dos/RegisterBytes.h"

namespace rts86::host {
namespace {

constexpr uint16_t DATA_SEGMENT = 0x3000;
constexpr uint16_t NAME = 0x0100;
constexpr uint16_t DTA = 0x0800;
constexpr uint16_t FCBS = 0x1000;  // FcbFiles::CAPACITY + 1 FCBs of 40h bytes
constexpr size_t FILE_BYTES = 1 << 20;

// A kernel with a process, drive C: a scratch folder holding RECORDS.DAT.
class FcbBench {
 public:
  FcbBench() {
    std::string pattern = (std::filesystem::temp_directory_path() / "rts86-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    folder_ = pattern;
    std::ofstream(folder_ / "records.dat", std::ios::binary) << std::string(FILE_BYTES, 'r');
    (void)kernel.drives().map('C', folder_.string(), false);
    kernel.arena().reset();
    const ArenaResult block = kernel.arena().allocate(0x100, 0x0008);
    (void)kernel.arena().setOwner(block.segment, block.segment);
    layProgramSegmentPrefix(
        memory, block.segment,
        PrefixContents{static_cast<uint16_t>(block.segment + 0x100), block.segment, 0, ""});
    kernel.beginProcess(block.segment);
    kernel.setDta(DATA_SEGMENT, DTA);
    regs.ds() = DATA_SEGMENT;
  }
  ~FcbBench() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // An FCB of RECORDS.DAT at `at`, opened.
  void openFcb(uint16_t at) {
    const std::string name = std::string(1, '\0') + "RECORDS DAT" + std::string(0x20, '\0');
    for (size_t i = 0; i < name.size(); ++i) {
      memory.write8(DATA_SEGMENT, static_cast<uint16_t>(at + i), static_cast<uint8_t>(name[i]));
    }
    call(0x0F00, at);
  }
  uint8_t call(uint16_t ax, uint16_t dx) {
    regs.ax() = ax;
    regs.dx() = dx;
    (void)kernel.callFunction(regs);
    return al(regs);
  }
  // Back to the first record once the file is read through.
  void rewind(uint16_t at) {
    memory.write16(DATA_SEGMENT, static_cast<uint16_t>(at + 0x0C), 0);
    memory.write8(DATA_SEGMENT, static_cast<uint16_t>(at + 0x20), 0);
  }

  AddressSpace memory;
  SilentConsole console;
  std::ostringstream diagnostics;
  Kernel kernel{memory, console, diagnostics};
  Registers regs;

 private:
  std::filesystem::path folder_;
};

void BM_FcbSequentialRead(benchmark::State& state) {
  FcbBench bench;
  bench.openFcb(FCBS);
  for (auto _ : state) {
    if (bench.call(0x1400, FCBS) != 0) bench.rewind(FCBS);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 128);
}
BENCHMARK(BM_FcbSequentialRead);

void BM_HandleRead(benchmark::State& state) {
  FcbBench bench;
  const std::string name = "RECORDS.DAT";
  for (size_t i = 0; i <= name.size(); ++i) {
    bench.memory.write8(DATA_SEGMENT, static_cast<uint16_t>(NAME + i),
                        i < name.size() ? static_cast<uint8_t>(name[i]) : 0);
  }
  bench.regs.ax() = 0x3D00;
  bench.regs.dx() = NAME;
  (void)bench.kernel.callFunction(bench.regs);
  const uint16_t handle = bench.regs.ax();
  for (auto _ : state) {
    bench.regs.bx() = handle;
    bench.regs.cx() = 128;
    if (bench.call(0x3F00, DTA) == 0) {
      bench.regs.bx() = handle;
      bench.regs.cx() = 0;
      bench.call(0x4200, 0);
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 128);
}
BENCHMARK(BM_HandleRead);

// One FCB more than the table holds, read in turn: every read opens its file again.
void BM_FcbReadReopened(benchmark::State& state) {
  FcbBench bench;
  constexpr uint16_t COUNT = FcbFiles::CAPACITY + 1;
  for (uint16_t i = 0; i < COUNT; ++i) bench.openFcb(static_cast<uint16_t>(FCBS + i * 0x40));
  uint16_t next = 0;
  for (auto _ : state) {
    const auto at = static_cast<uint16_t>(FCBS + next * 0x40);
    if (bench.call(0x1400, at) != 0) bench.rewind(at);
    next = static_cast<uint16_t>((next + 1) % COUNT);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 128);
}
BENCHMARK(BM_FcbReadReopened);

}  // namespace
}  // namespace rts86::host

BENCHMARK_MAIN();
