// The speed of the kernel's file functions on a drive in a temporary folder, without a
// CPU: standard input redirected from a file read through 3Fh, a disk file written and
// read back through 40h and 3Fh, and a folder listed by find first and next.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "bench/host/SilentConsole.h"
#include "host/dos/Kernel.h"
#include "host/dos/ProgramSegmentPrefix.h"
#include "host/dos/RegisterBytes.h"

namespace rts86::host {
namespace {

constexpr uint16_t DATA_SEGMENT = 0x3000;
constexpr uint16_t BUFFER = 0x1000;
constexpr uint16_t NAME = 0x0100;
constexpr uint16_t DTA = 0x0200;
constexpr uint16_t CHUNK = 512;
constexpr size_t INPUT_BYTES = 1 << 20;
constexpr int FOLDER_FILES = 500;

// A kernel with one process and drive C: in a temporary folder, removed at the end.
struct Bench {
  AddressSpace memory;
  SilentConsole console;
  std::ostringstream diagnostics;
  Kernel kernel{memory, console, diagnostics};
  Registers regs;
  std::filesystem::path folder;

  Bench() {
    std::string pattern = (std::filesystem::temp_directory_path() / "rts86-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::exit(1);
    folder = pattern;
    if (kernel.drives().map('C', folder.string(), false)) std::exit(1);
    kernel.arena().reset();
    const ArenaResult block = kernel.arena().allocate(0x100, 0x0008);
    (void)kernel.arena().setOwner(block.segment, block.segment);
    layProgramSegmentPrefix(
        memory, block.segment,
        PrefixContents{static_cast<uint16_t>(block.segment + 0x100), block.segment, 0, ""});
    kernel.beginProcess(block.segment);
    regs.ds() = DATA_SEGMENT;
  }
  ~Bench() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  uint16_t call(uint16_t ax) {
    regs.ax() = ax;
    (void)kernel.callFunction(regs);
    return regs.ax();
  }
  void name(const std::string& text) {
    for (size_t i = 0; i <= text.size(); ++i) {
      memory.write8(DATA_SEGMENT, static_cast<uint16_t>(NAME + i),
                    i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
    }
    regs.dx() = NAME;
  }
  // Reads `handle` to its end in chunks; the bytes read.
  size_t drain(uint16_t handle) {
    size_t total = 0;
    for (;;) {
      regs.bx() = handle;
      regs.cx() = CHUNK;
      regs.dx() = BUFFER;
      const uint16_t got = call(0x3F00);
      if (regs.test(flag::CF) || got == 0) return total;
      total += got;
    }
  }
};

void BM_RedirectedInput(benchmark::State& state) {
  Bench bench;
  const std::filesystem::path input = bench.folder / "input.txt";
  std::ofstream(input, std::ios::binary) << std::string(INPUT_BYTES, 'x');
  for (auto _ : state) {
    const int fd = ::open(input.c_str(), O_RDONLY);
    StandardStreams streams;
    streams.inputFd = fd;
    bench.kernel.setStandardStreams(streams);
    benchmark::DoNotOptimize(bench.drain(0));
    ::close(fd);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * INPUT_BYTES);
}
BENCHMARK(BM_RedirectedInput)->Unit(benchmark::kMillisecond);

void BM_DiskWriteThenRead(benchmark::State& state) {
  Bench bench;
  constexpr int CHUNKS = 128;  // 64 KiB
  for (auto _ : state) {
    bench.name("DATA.BIN");
    bench.regs.cx() = 0;
    const uint16_t handle = bench.call(0x3C00);
    for (int i = 0; i < CHUNKS; ++i) {
      bench.regs.bx() = handle;
      bench.regs.cx() = CHUNK;
      bench.regs.dx() = BUFFER;
      bench.call(0x4000);
    }
    bench.regs.bx() = handle;
    bench.regs.cx() = 0;
    bench.regs.dx() = 0;
    bench.call(0x4200);
    benchmark::DoNotOptimize(bench.drain(handle));
    bench.regs.bx() = handle;
    bench.call(0x3E00);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * CHUNKS * CHUNK * 2);
}
BENCHMARK(BM_DiskWriteThenRead)->Unit(benchmark::kMillisecond);

void BM_FindThroughAFolder(benchmark::State& state) {
  Bench bench;
  for (int i = 0; i < FOLDER_FILES; ++i) {
    char file[16];
    std::snprintf(file, sizeof file, "f%05d.txt", i);
    std::ofstream(bench.folder / file) << i;
  }
  bench.kernel.setDta(DATA_SEGMENT, DTA);
  int64_t found = 0;
  for (auto _ : state) {
    bench.name("*.*");
    bench.regs.cx() = 0;
    bench.call(0x4E00);
    while (!bench.regs.test(flag::CF)) {
      ++found;
      bench.call(0x4F00);
    }
  }
  state.SetItemsProcessed(found);
}
BENCHMARK(BM_FindThroughAFolder)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rts86::host
BENCHMARK_MAIN();
