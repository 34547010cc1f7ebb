// Instructions per second of the interpreter on loops of one kind of instruction each:
// register ALU, stack, memory loads and stores, string instructions, interrupt delivery
// (INT to an IRET handler) and the direct call of a host entry from INT.
//
// Every loop is `mov cx, N` / body x16 / `dec cx` / `jz` / `jmp near` back / `hlt`, laid
// at 1000:0100 and run to its HLT; the items counted are the body's instructions (or
// interrupts), so the loop's overhead (3 instructions in 16 bodies) is charged to them.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "host/cpu/Cpu.h"

namespace rts86::host {
namespace {

constexpr uint16_t kCodeSeg = 0x1000;
constexpr uint16_t kCodeStart = 0x0100;
constexpr uint16_t kLoopCount = 4096;
constexpr unsigned kUnroll = 16;
constexpr uint16_t kHandlerSeg = 0x5000;
constexpr uint8_t kIretVector = 0x40;
constexpr uint8_t kEntryVector = 0x60;
constexpr uint16_t kEntryOffset = 0x0000;

struct Bench {
  AddressSpace mem;
  Cpu cpu{mem};

  Bench() {
    // int 40h lands on an IRET; int 60h on a host entry that returns at once.
    mem.write8(kHandlerSeg, 0x0010, 0xCF);
    mem.write16(0, kIretVector * 4, 0x0010);
    mem.write16(0, kIretVector * 4 + 2, kHandlerSeg);
    Cpu::layHostEntry(mem, kHandlerSeg, kEntryOffset);
    cpu.addHostEntry(
        kHandlerSeg, kEntryOffset, [](void*, Cpu&) { return EntryOutcome::resume(); }, nullptr);
    mem.write16(0, kEntryVector * 4, kEntryOffset);
    mem.write16(0, kEntryVector * 4 + 2, kHandlerSeg);
  }

  void lay(const std::vector<uint8_t>& code) {
    for (size_t i = 0; i < code.size(); ++i) {
      mem.write8(kCodeSeg, static_cast<uint16_t>(kCodeStart + i), code[i]);
    }
  }

  void reset() {
    Registers& r = cpu.regs();
    r = Registers{};
    r.cs() = kCodeSeg;
    r.ip = kCodeStart;
    r.ss() = 0x2000;
    r.sp() = 0xFFF0;
    r.ds() = 0x3000;
    r.es() = 0x4000;
    r.bx() = 0x0100;
    r.bp() = 0x0200;
    r.si() = 0x0300;
    r.di() = 0x0400;
    r.flags = 0xF202;
  }
};

// mov cx, kLoopCount; top: body x kUnroll; dec cx; jz end; jmp near top; end: hlt
std::vector<uint8_t> loopProgram(const std::vector<uint8_t>& body) {
  std::vector<uint8_t> code = {0xB9, kLoopCount & 0xFF, kLoopCount >> 8};
  const size_t top = code.size();
  for (unsigned i = 0; i < kUnroll; ++i) code.insert(code.end(), body.begin(), body.end());
  code.insert(code.end(), {0x49, 0x74, 0x03});
  const auto back =
      static_cast<uint16_t>(static_cast<int>(top) - static_cast<int>(code.size() + 3));
  code.insert(code.end(),
              {0xE9, static_cast<uint8_t>(back), static_cast<uint8_t>(back >> 8), 0xF4});
  return code;
}

// Runs the program to its HLT once per iteration; `itemsPerRun` items each time.
void runProgram(benchmark::State& state, const std::vector<uint8_t>& code, double itemsPerRun) {
  Bench b;
  b.lay(code);
  uint64_t instructions = 0;
  for (auto _ : state) {
    b.reset();
    const RunResult r = b.cpu.run(UINT64_MAX);
    if (r.reason != StopReason::Halted) state.SkipWithError("the loop did not halt");
    instructions += r.instructions;
  }
  const auto items = static_cast<double>(state.iterations()) * itemsPerRun;
  state.SetItemsProcessed(static_cast<int64_t>(items));
  state.counters["per_item"] =
      benchmark::Counter(items, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["instructions"] = static_cast<double>(instructions);
}

// One instruction (or a balanced group) repeated: items are its instructions.
void repeated(benchmark::State& state, std::vector<uint8_t> body, unsigned instructionsInBody) {
  const auto code = loopProgram(body);
  runProgram(state, code, double{kLoopCount} * kUnroll * instructionsInBody);
}

void BM_AluRegister(benchmark::State& s) {
  // add ax, bx; sub dx, si; xor di, ax; and bx, dx; or si, cx; inc ax; dec dx; adc bx, ax;
  // cmp si, di; mov ax, dx; neg bx; shl dx, 1
  repeated(s, {0x01, 0xD8, 0x29, 0xF2, 0x31, 0xC7, 0x21, 0xD3, 0x09, 0xCE, 0x40,
               0x4A, 0x11, 0xC3, 0x39, 0xFE, 0x89, 0xD0, 0xF7, 0xDB, 0xD1, 0xE2},
           12);
}
void BM_StackPushPop(benchmark::State& s) {
  // push ax; push bx; push si; push di; pop di; pop si; pop bx; pop ax
  repeated(s, {0x50, 0x53, 0x56, 0x57, 0x5F, 0x5E, 0x5B, 0x58}, 8);
}
void BM_MemoryStoreLoad(benchmark::State& s) {
  // mov [bx], ax; mov [bx+2], dx; mov si, [bx]; mov di, [bx+2]; mov [bp+4], ax;
  // mov ax, [bp+4]; mov [0500h], dx; mov dx, [0500h]
  repeated(s, {0x89, 0x07, 0x89, 0x57, 0x02, 0x8B, 0x37, 0x8B, 0x7F, 0x02, 0x89, 0x46,
               0x04, 0x8B, 0x46, 0x04, 0x89, 0x16, 0x00, 0x05, 0x8B, 0x16, 0x00, 0x05},
           8);
}

// One instruction repeated, each memory-writing one beside its register form.
void BM_Single(benchmark::State& s, std::vector<uint8_t> insn) {
  repeated(s, std::move(insn), 1);
}
using Bytes = std::vector<uint8_t>;
BENCHMARK_CAPTURE(BM_Single, nop, Bytes{0x90});
BENCHMARK_CAPTURE(BM_Single, reg_mov_dx_ax, Bytes{0x89, 0xC2});
BENCHMARK_CAPTURE(BM_Single, mem_mov_bx_ax, Bytes{0x89, 0x07});
BENCHMARK_CAPTURE(BM_Single, mem_mov_bx_si_1234_ax, Bytes{0x89, 0x80, 0x34, 0x12});
BENCHMARK_CAPTURE(BM_Single, mem_es_mov_di_ax, Bytes{0x26, 0x89, 0x05});
BENCHMARK_CAPTURE(BM_Single, reg_mov_dl_al, Bytes{0x88, 0xC2});
BENCHMARK_CAPTURE(BM_Single, mem_mov_bx_al, Bytes{0x88, 0x07});
BENCHMARK_CAPTURE(BM_Single, reg_mov_dx_1234, Bytes{0xC7, 0xC2, 0x34, 0x12});
BENCHMARK_CAPTURE(BM_Single, mem_mov_word_bp_2_1234, Bytes{0xC7, 0x46, 0x02, 0x34, 0x12});
BENCHMARK_CAPTURE(BM_Single, reg_add_dx_ax, Bytes{0x01, 0xC2});
BENCHMARK_CAPTURE(BM_Single, mem_add_bx_ax, Bytes{0x01, 0x07});
BENCHMARK_CAPTURE(BM_Single, reg_inc_dx, Bytes{0xFF, 0xC2});
BENCHMARK_CAPTURE(BM_Single, mem_inc_word_bx, Bytes{0xFF, 0x07});
BENCHMARK_CAPTURE(BM_Single, reg_xchg_dx_ax, Bytes{0x87, 0xC2});
BENCHMARK_CAPTURE(BM_Single, mem_xchg_bx_ax, Bytes{0x87, 0x07});
BENCHMARK_CAPTURE(BM_Single, reg_shl_dx_1, Bytes{0xD1, 0xE2});
BENCHMARK_CAPTURE(BM_Single, mem_shl_word_bx_1, Bytes{0xD1, 0x27});
BENCHMARK_CAPTURE(BM_Single, reg_not_dx, Bytes{0xF7, 0xD2});
BENCHMARK_CAPTURE(BM_Single, mem_not_word_bx, Bytes{0xF7, 0x17});
BENCHMARK_CAPTURE(BM_Single, reg_lodsw, Bytes{0xAD});
BENCHMARK_CAPTURE(BM_Single, mem_stosw, Bytes{0xAB});

void BM_RepMovsw(benchmark::State& s, bool downward) {
  // mov bp, kRuns; (cld or std); top: mov si, start; mov di, start; mov cx, 256;
  // rep movsw; dec bp; jnz top; hlt (start 0 upward, 01FEh downward)
  constexpr uint16_t kRuns = 1024;
  const uint8_t start = downward ? 0xFE : 0x00, startHigh = downward ? 0x01 : 0x00;
  std::vector<uint8_t> code = {0xBD, kRuns & 0xFF, kRuns >> 8,
                               static_cast<uint8_t>(downward ? 0xFD : 0xFC)};
  const size_t top = code.size();
  const std::vector<uint8_t> body = {0xBE, start, startHigh, 0xBF, start, startHigh,
                                     0xB9, 0x00,  0x01,      0xF3, 0xA5,  0x4D};
  code.insert(code.end(), body.begin(), body.end());
  code.push_back(0x75);
  code.push_back(static_cast<uint8_t>(static_cast<int>(top) - static_cast<int>(code.size() + 1)));
  code.push_back(0xF4);
  runProgram(s, code, double{kRuns});  // items: REP MOVSW instructions of 512 bytes
  s.SetBytesProcessed(static_cast<int64_t>(s.iterations()) * kRuns * 512);
}
// REPE CMPSW over two 64 KiB blocks (DS:0 and ES:0) that differ only in the last word
// the comparison reaches: upward at FFFEh, downward (from FFFEh, DF set) at 0. Items are
// bytes compared, beside memcmp of the same blocks below.
constexpr uint32_t kBlockBytes = 0x10000;
void BM_RepeCmpsw64K(benchmark::State& s, bool downward) {
  Bench b;
  // mov cx, 8000h; (cld or std); repe cmpsw; hlt
  b.lay({0xB9, 0x00, 0x80, static_cast<uint8_t>(downward ? 0xFD : 0xFC), 0xF3, 0xA7, 0xF4});
  uint8_t* raw = b.mem.data();
  for (uint32_t i = 0; i < kBlockBytes; ++i) {
    raw[0x30000 + i] = raw[0x40000 + i] = static_cast<uint8_t>(i * 7 + 1);
  }
  const uint32_t last = downward ? 0 : kBlockBytes - 2;
  raw[0x40000 + last + 1] ^= 0x40;
  b.mem.wrote(0x30000, 2 * kBlockBytes);
  for (auto _ : s) {
    b.reset();
    const uint16_t start = downward ? 0xFFFE : 0;
    b.cpu.regs().si() = start;
    b.cpu.regs().di() = start;
    const RunResult r = b.cpu.run(UINT64_MAX);
    if (r.reason != StopReason::Halted || b.cpu.regs().cx() != 0 ||
        (b.cpu.regs().flags & flag::ZF) != 0) {
      s.SkipWithError("the comparison did not end at the last word");
    }
  }
  const auto bytes = static_cast<double>(s.iterations()) * kBlockBytes;
  s.SetBytesProcessed(static_cast<int64_t>(bytes));
  s.counters["per_byte"] =
      benchmark::Counter(bytes, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
void BM_Memcmp64K(benchmark::State& s) {
  std::vector<uint8_t> a(kBlockBytes), b(kBlockBytes);
  for (uint32_t i = 0; i < kBlockBytes; ++i) a[i] = b[i] = static_cast<uint8_t>(i * 7 + 1);
  b[kBlockBytes - 1] ^= 0x40;
  for (auto _ : s) {
    benchmark::DoNotOptimize(a.data());
    benchmark::DoNotOptimize(b.data());
    benchmark::DoNotOptimize(std::memcmp(a.data(), b.data(), kBlockBytes));
  }
  const auto bytes = static_cast<double>(s.iterations()) * kBlockBytes;
  s.SetBytesProcessed(static_cast<int64_t>(bytes));
  s.counters["per_byte"] =
      benchmark::Counter(bytes, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK_CAPTURE(BM_RepeCmpsw64K, upward, false);
BENCHMARK_CAPTURE(BM_RepeCmpsw64K, downward, true);
BENCHMARK(BM_Memcmp64K);

void BM_LodsbLoop(benchmark::State& s) {
  // mov cx, 8000h; lodsb; loop (to lodsb); hlt
  runProgram(s, {0xB9, 0x00, 0x80, 0xAC, 0xE2, 0xFD, 0xF4}, 2.0 * 0x8000);
}
void BM_IntToIretHandler(benchmark::State& s) {
  // int 40h; the handler is IRET: items are interrupts delivered and returned
  const auto code = loopProgram({0xCD, kIretVector});
  runProgram(s, code, double{kLoopCount} * kUnroll);
}
void BM_IntToHostEntry(benchmark::State& s) {
  // int 60h; the vector holds a host entry that returns at once: items are interrupts
  const auto code = loopProgram({0xCD, kEntryVector});
  runProgram(s, code, double{kLoopCount} * kUnroll);
}

BENCHMARK(BM_AluRegister);
BENCHMARK(BM_StackPushPop);
BENCHMARK(BM_MemoryStoreLoad);
BENCHMARK_CAPTURE(BM_RepMovsw, upward, false);
BENCHMARK_CAPTURE(BM_RepMovsw, downward, true);
BENCHMARK(BM_LodsbLoop);
BENCHMARK(BM_IntToIretHandler);
BENCHMARK(BM_IntToHostEntry);

}  // namespace
}  // namespace rts86::host

BENCHMARK_MAIN();
