// Every way a segment register is loaded takes effect at the next access through it,
// also where that access runs in the same decoded block: the instructions that load one
// (MOV, POP, LDS, LES, far JMP, CALL and RET, INT and IRET), a host entry, the host
// between runs, and an interrupt the host raises.

#include "tests/cpu/CpuFixture.h"

namespace rts86::host::test {
namespace {

constexpr uint16_t kFarSeg = 0x6000;
constexpr uint8_t kFarMark = 0x5A;   // at 6000:0010
constexpr uint8_t kHomeMark = 0xA5;  // at 1000:0012, in the code segment
constexpr uint8_t kEntryVector = 0x41;
constexpr uint16_t kEntrySeg = 0xF000;

// How the segment register is loaded, where an instruction does not do it.
enum class Loader { Instruction, HostEntry, HostBetweenRuns };

struct SegmentLoadCase {
  const char* name;
  std::vector<uint8_t> code;
  uint16_t ax;  // afterwards: the marks read through the loaded segments
  Loader loader = Loader::Instruction;
  std::vector<uint8_t> farCode = {};  // laid at 6000:0000
};

EntryOutcome loadDs(void*, Cpu& cpu) {
  cpu.regs().ds() = kFarSeg;
  return EntryOutcome::resume();
}

class SegmentLoadTest : public CpuFixture, public ::testing::WithParamInterface<SegmentLoadCase> {};

TEST_P(SegmentLoadTest, NextAccessUsesTheNewSegment) {
  const SegmentLoadCase& k = GetParam();
  mem.write8(kFarSeg, 0x0010, kFarMark);
  mem.write8(kCodeSeg, 0x0012, kHomeMark);
  mem.write16(kDataSeg, 0x0020, 0x0010);  // a far pointer to 6000:0010, and its segment
  mem.write16(kDataSeg, 0x0022, kFarSeg);
  mem.write16(kDataSeg, 0x0024, kFarSeg);
  mem.write16(kDataSeg, 0x0026, 0x0000);  // a far pointer to 6000:0000
  mem.write16(kDataSeg, 0x0028, kFarSeg);
  if (!k.farCode.empty()) loadAt(kFarSeg, 0, k.farCode);
  Cpu::layHostEntry(mem, kEntrySeg, 0);
  cpu.addHostEntry(kEntrySeg, 0, loadDs, nullptr);
  setVector(kEntryVector, kEntrySeg, 0);
  setVector(0x40, kFarSeg, 0);
  load(k.code);
  if (k.loader == Loader::HostBetweenRuns) {
    step();  // decodes the block, with DS as it was
    regs.ds() = kFarSeg;
  }
  runToHalt();
  EXPECT_EQ(regs.ax(), k.ax);
}

const SegmentLoadCase kSegmentLoads[] = {
    // mov ax, 6000h; mov ds, ax; mov al, [0010h]
    {"MovFromRegister", {0xB8, 0x00, 0x60, 0x8E, 0xD8, 0xA0, 0x10, 0x00, 0xF4}, 0x605A},
    // mov es, [0024h]; es: mov al, [0010h]
    {"MovFromMemory", {0x8E, 0x06, 0x24, 0x00, 0x26, 0xA0, 0x10, 0x00, 0xF4}, 0x005A},
    // push 6000h; pop ds; mov al, [0010h]
    {"PopDs", {0x68, 0x00, 0x60, 0x1F, 0xA0, 0x10, 0x00, 0xF4}, 0x005A},
    // mov ax, 6000h; push ax; pop ss; ss: mov al, [0010h]
    {"PopSs", {0xB8, 0x00, 0x60, 0x50, 0x17, 0x36, 0xA0, 0x10, 0x00, 0xF4}, 0x605A},
    // lds si, [0020h]; lodsb
    {"Lds", {0xC5, 0x36, 0x20, 0x00, 0xAC, 0xF4}, 0x005A},
    // les di, [0020h]; es: mov al, [di]
    {"Les", {0xC4, 0x3E, 0x20, 0x00, 0x26, 0x8A, 0x05, 0xF4}, 0x005A},
    // jmp 6000:0000 / there: cs: mov al, [0010h]; hlt
    {"FarJump",
     {0xEA, 0x00, 0x00, 0x00, 0x60},
     0x005A,
     Loader::Instruction,
     {0x2E, 0xA0, 0x10, 0x00, 0xF4}},
    // call 6000:0000; cs: mov ah, [0012h] / there: cs: mov al, [0010h]; retf
    {"FarCallAndReturn",
     {0x9A, 0x00, 0x00, 0x00, 0x60, 0x2E, 0x8A, 0x26, 0x12, 0x00, 0xF4},
     0xA55A,
     Loader::Instruction,
     {0x2E, 0xA0, 0x10, 0x00, 0xCB}},
    // call far [0026h] (6000:0000); cs: mov ah, [0012h] / there: cs: mov al, [0010h]; retf
    {"IndirectFarCall",
     {0xFF, 0x1E, 0x26, 0x00, 0x2E, 0x8A, 0x26, 0x12, 0x00, 0xF4},
     0xA55A,
     Loader::Instruction,
     {0x2E, 0xA0, 0x10, 0x00, 0xCB}},
    // int 40h; cs: mov ah, [0012h] / the handler at 6000:0000: cs: mov al, [0010h]; iret
    {"InterruptAndIret",
     {0xCD, 0x40, 0x2E, 0x8A, 0x26, 0x12, 0x00, 0xF4},
     0xA55A,
     Loader::Instruction,
     {0x2E, 0xA0, 0x10, 0x00, 0xCF}},
    // int 41h (a host entry loads DS); mov al, [0010h]
    {"HostEntry", {0xCD, kEntryVector, 0xA0, 0x10, 0x00, 0xF4}, 0x005A, Loader::HostEntry},
    // nop; mov al, [0010h], DS loaded by the host after the first instruction
    {"HostBetweenRuns", {0x90, 0xA0, 0x10, 0x00, 0xF4}, 0x005A, Loader::HostBetweenRuns},
};

INSTANTIATE_TEST_SUITE_P(Cases, SegmentLoadTest, ::testing::ValuesIn(kSegmentLoads), CaseName());

class HostInterruptTest : public CpuFixture {};

// The host moves the stack and raises an interrupt: the frame goes on the new stack.
TEST_F(HostInterruptTest, UsesTheStackTheHostLoaded) {
  load({0x90, 0x90, 0xF4});
  haltOn(0x42);
  step();  // a run with the old stack
  regs.ss() = kFarSeg;
  regs.sp() = 0x0100;
  cpu.raiseInterrupt(0x42);
  EXPECT_EQ(mem.read16(kFarSeg, 0x00FA), kCodeStart + 1);  // IP, CS, FLAGS
  EXPECT_EQ(mem.read16(kFarSeg, 0x00FC), kCodeSeg);
  EXPECT_TRUE(haltedInHandler(runToHalt(), 0x42));
}

}  // namespace
}  // namespace rts86::host::test
