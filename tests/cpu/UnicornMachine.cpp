#include "tests/cpu/UnicornMachine.h"

#include <cstring>
#include <stdexcept>

namespace rts86::host::test {
namespace {

constexpr uint32_t kMegabyte = 1u << 20;
constexpr int kWordRegs[8] = {UC_X86_REG_AX, UC_X86_REG_CX, UC_X86_REG_DX, UC_X86_REG_BX,
                              UC_X86_REG_SP, UC_X86_REG_BP, UC_X86_REG_SI, UC_X86_REG_DI};
constexpr int kSegRegs[4] = {UC_X86_REG_ES, UC_X86_REG_CS, UC_X86_REG_SS, UC_X86_REG_DS};
constexpr int kMaxRepeatSteps = 64;

void check(uc_err err, const char* what) {
  if (err != UC_ERR_OK) throw std::runtime_error(std::string(what) + ": " + uc_strerror(err));
}

}  // namespace

UnicornMachine::UnicornMachine() : memory_(kMegabyte) {
  check(uc_open(UC_ARCH_X86, UC_MODE_16, &uc_), "uc_open");
  check(uc_mem_map_ptr(uc_, 0, kMegabyte, UC_PROT_ALL, memory_.data()), "uc_mem_map_ptr");
  // A far transfer to a segment at F000h or above leads past 1 MiB; Unicorn stops only
  // when it looks at the next instruction, which must therefore be mapped.
  check(uc_mem_map(uc_, kMegabyte, 0x10000, UC_PROT_ALL), "uc_mem_map");
  uc_hook hook;
  check(uc_hook_add(uc_, &hook, UC_HOOK_INTR, reinterpret_cast<void*>(&onInterrupt), this, 1, 0),
        "interrupt hook");
}

UnicornMachine::~UnicornMachine() {
  uc_close(uc_);
}

void UnicornMachine::onInterrupt(uc_engine* uc, uint32_t vector, void* self) {
  static_cast<UnicornMachine*>(self)->interrupt_ = static_cast<int>(vector);
  uc_emu_stop(uc);
}

void UnicornMachine::write(uint32_t linear, const uint8_t* bytes, size_t n) {
  check(uc_mem_write(uc_, linear, bytes, n), "uc_mem_write");
  // Writing memory does not drop the translations of the code there.
  check(uc_ctl_remove_cache(uc_, linear, linear + n), "drop translations");
}

void UnicornMachine::replaceMemory(const uint8_t* from) {
  // Translations are kept: every instruction is laid by write(), which drops those of
  // the code it replaces, before it runs (a full flush costs more than the step).
  std::memcpy(memory_.data(), from, kMegabyte);
}

void UnicornMachine::setRegisters(const Registers& r) {
  auto put = [&](int reg, uint32_t v) { check(uc_reg_write(uc_, reg, &v), "uc_reg_write"); };
  for (unsigned i = 0; i < 4; ++i) put(kSegRegs[i], r.seg[i]);
  for (unsigned i = 0; i < 8; ++i) put(kWordRegs[i], r.word[i]);
  // The 80386 keeps IOPL and NT in bits 12-14 and reads bit 15 as 0: give it none.
  put(UC_X86_REG_EIP, r.ip);  // all 32 bits: Unicorn fetches from CS:EIP
  put(UC_X86_REG_EFLAGS, (r.flags & 0x0FD5u) | 0x0002u);
}

uint16_t UnicornMachine::read(int reg) const {
  uint32_t v = 0;
  check(uc_reg_read(uc_, reg, &v), "uc_reg_read");
  return static_cast<uint16_t>(v);
}

Registers UnicornMachine::registers() const {
  Registers r;
  for (unsigned i = 0; i < 4; ++i) r.seg[i] = read(kSegRegs[i]);
  for (unsigned i = 0; i < 8; ++i) r.word[i] = read(kWordRegs[i]);
  r.ip = read(UC_X86_REG_IP);
  r.flags = read(UC_X86_REG_EFLAGS);
  return r;
}

UnicornMachine::StepResult UnicornMachine::step(bool repeatedString) {
  interrupt_ = -1;
  const uint16_t ip = read(UC_X86_REG_IP);
  const uint32_t start = (uint32_t{read(UC_X86_REG_CS)} << 4) + ip;
  StepResult result;
  // A repeated instruction counts once per iteration: run it until IP moves on.
  for (int i = 0; i < kMaxRepeatSteps; ++i) {
    const uc_err err = uc_emu_start(uc_, start, 0, 0, 1);
    if (err == UC_ERR_INSN_INVALID) {
      result.interrupt = 6;
      return result;
    }
    if (err != UC_ERR_OK) {
      result.failed = true;
      return result;
    }
    if (interrupt_ >= 0) {
      result.interrupt = interrupt_;
      return result;
    }
    // Unicorn 2.0.1 leaves the linear address of the next instruction in EIP when the
    // instruction count ends a run in 16-bit mode (an interrupt leaves the offset).
    uint32_t next = 0;
    check(uc_reg_read(uc_, UC_X86_REG_EIP, &next), "uc_reg_read");
    if (next == ip && start != ip) {  // (so CS must not be 0)
      // After an intercepted interrupt, a fault (an invalid opcode, BOUND) ends the run
      // unreported, the offset left in EIP as by an interrupt.
      result.interrupt = kUnreportedFault;
      return result;
    }
    const uint32_t nextIp = (next - (uint32_t{read(UC_X86_REG_CS)} << 4)) & 0xFFFFu;
    check(uc_reg_write(uc_, UC_X86_REG_EIP, &nextIp), "uc_reg_write");
    if (!repeatedString || next != start) return result;
  }
  result.failed = true;
  return result;
}

}  // namespace rts86::host::test
