// The two-operand ALU instructions (00h-3Dh, 80h-83h), TEST (84h, 85h, A8h, A9h) and the
// one-byte INC and DEC of a word register (40h-4Fh).

#include <utility>

#include "host/cpu/CpuCore.h"
#include "host/cpu/Flags.h"
#include "host/cpu/ModRm.h"

namespace rts86::host {
namespace {

template <AluOp Op, typename T>
uint16_t aluRmReg(CpuCore& c, uint16_t ip) {
  const ModRm m = decodeModRm(c, ip);
  const T r = aluCompute<Op, T>(c, readRm<T>(c, m), reg<T>(c, m.reg));
  if constexpr (Op != AluOp::Cmp) writeRm<T>(c, m, r);
  return ip;
}

template <AluOp Op, typename T>
uint16_t aluRegRm(CpuCore& c, uint16_t ip) {
  const ModRm m = decodeModRm(c, ip);
  const T src = readRm<T>(c, m);
  T& dst = reg<T>(c, m.reg);
  const T r = aluCompute<Op, T>(c, dst, src);
  if constexpr (Op != AluOp::Cmp) dst = r;
  return ip;
}

template <AluOp Op, typename T>
uint16_t aluAccImm(CpuCore& c, uint16_t ip) {
  const T imm = fetch<T>(c, ip);
  T& acc = reg<T>(c, REG_AX);
  const T r = aluCompute<Op, T>(c, acc, imm);
  if constexpr (Op != AluOp::Cmp) acc = r;
  return ip;
}

// 80h, 81h, 82h (the 8086's alias of 80h) and 83h (a byte sign-extended to a word).
template <typename T, bool SignExtended>
uint16_t aluGroupImm(CpuCore& c, uint16_t ip) {
  const ModRm m = decodeModRm(c, ip);
  T imm;
  if constexpr (SignExtended) {
    imm = fetchSigned8(c, ip);
  } else {
    imm = fetch<T>(c, ip);
  }
  const T r = aluByIndex<T>(c, m.reg, readRm<T>(c, m), imm);
  if (m.reg != 7) writeRm<T>(c, m, r);
  return ip;
}

template <typename T>
uint16_t testRmReg(CpuCore& c, uint16_t ip) {
  const ModRm m = decodeModRm(c, ip);
  logicFlags<T>(c, static_cast<T>(readRm<T>(c, m) & reg<T>(c, m.reg)));
  return ip;
}

template <typename T>
uint16_t testAccImm(CpuCore& c, uint16_t ip) {
  const T imm = fetch<T>(c, ip);
  logicFlags<T>(c, static_cast<T>(reg<T>(c, REG_AX) & imm));
  return ip;
}

template <unsigned R>
uint16_t incReg16(CpuCore& c, uint16_t ip) {
  reg16(c, R) = incFlags<uint16_t>(c, reg16(c, R));
  return ip;
}
template <unsigned R>
uint16_t decReg16(CpuCore& c, uint16_t ip) {
  reg16(c, R) = decFlags<uint16_t>(c, reg16(c, R));
  return ip;
}

template <unsigned Row>
void installAluRow(OpcodeTable& t) {
  constexpr AluOp op = static_cast<AluOp>(Row);
  t[Row * 8 + 0] = aluRmReg<op, uint8_t>;
  t[Row * 8 + 1] = aluRmReg<op, uint16_t>;
  t[Row * 8 + 2] = aluRegRm<op, uint8_t>;
  t[Row * 8 + 3] = aluRegRm<op, uint16_t>;
  t[Row * 8 + 4] = aluAccImm<op, uint8_t>;
  t[Row * 8 + 5] = aluAccImm<op, uint16_t>;
}

template <unsigned R>
void installIncDec(OpcodeTable& t) {
  t[0x40 + R] = incReg16<R>;
  t[0x48 + R] = decReg16<R>;
}

}  // namespace

void installAluOps(OpcodeTable& t) {
  [&]<unsigned... I>(std::integer_sequence<unsigned, I...>) {
    (installAluRow<I>(t), ...);
    (installIncDec<I>(t), ...);
  }
  (std::make_integer_sequence<unsigned, 8>{});
  t[0x80] = aluGroupImm<uint8_t, false>;
  t[0x81] = aluGroupImm<uint16_t, false>;
  t[0x82] = aluGroupImm<uint8_t, false>;
  t[0x83] = aluGroupImm<uint16_t, true>;
  t[0x84] = testRmReg<uint8_t>;
  t[0x85] = testRmReg<uint16_t>;
  t[0xA8] = testAccImm<uint8_t>;
  t[0xA9] = testAccImm<uint16_t>;
}

}  // namespace rts86::host
