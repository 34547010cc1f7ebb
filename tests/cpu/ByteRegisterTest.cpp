// Byte registers in the decoded handlers: each byte instruction with a register operand,
// for every pair of byte registers in its reg and rm fields (or every register its opcode
// names), ends as the interpreter ends it. The interpreted run is the same instruction
// behind two DS prefixes, which the decoder leaves to the interpreter.

#include "tests/cpu/CpuFixture.h"

namespace rts86::host::test {
namespace {

struct ByteCase {
  const char* name;
  std::vector<uint8_t> opcode;    // up to the ModR/M byte (or the whole instruction)
  bool modRm;                     // a ModR/M byte of mod 3 follows, for all 64 of them
  std::vector<uint8_t> after;     // an immediate after the ModR/M byte
  bool registerInOpcode = false;  // the low 3 bits of the opcode's last byte name it
};
void PrintTo(const ByteCase& c, std::ostream* os) {
  *os << c.name;
}

class ByteRegisterTest : public ::testing::TestWithParam<ByteCase> {
 protected:
  // The registers after `code` (ending with HLT) runs from a fixed state.
  static Registers runOnce(const std::vector<uint8_t>& code) {
    AddressSpace space;
    Cpu cpu{space};
    for (size_t i = 0; i < code.size(); ++i) {
      space.write8(kCodeSeg, static_cast<uint16_t>(kCodeStart + i), code[i]);
    }
    Registers& r = cpu.regs();
    r.cs() = kCodeSeg;
    r.ip = kCodeStart;
    r.ss() = kStackSeg;
    r.sp() = kStackTop;
    r.ds() = kDataSeg;
    r.es() = kExtraSeg;
    r.flags = 0xF002 | flag::CF;
    r.ax() = 0x8112;
    r.cx() = 0x7F03;
    r.dx() = 0xC5FF;
    r.bx() = 0x0180;
    const RunResult result = cpu.run(100);
    EXPECT_EQ(result.reason, StopReason::Halted);
    Registers out = cpu.regs();
    out.ip = 0;  // the interpreted run has two bytes more
    return out;
  }
};

TEST_P(ByteRegisterTest, DecodedEndsAsInterpreted) {
  const ByteCase& p = GetParam();
  const unsigned forms = p.modRm ? 64 : p.registerInOpcode ? 8 : 1;
  for (unsigned f = 0; f < forms; ++f) {
    std::vector<uint8_t> code = p.opcode;
    if (p.registerInOpcode) code.back() = static_cast<uint8_t>(code.back() | f);
    if (p.modRm) code.push_back(static_cast<uint8_t>(0xC0 | f));
    code.insert(code.end(), p.after.begin(), p.after.end());
    // Twice, so that the second runs with the flags and registers the first left.
    std::vector<uint8_t> twice = code;
    twice.insert(twice.end(), code.begin(), code.end());
    twice.push_back(0xF4);
    std::vector<uint8_t> interpreted = {0x3E, 0x3E};
    interpreted.insert(interpreted.end(), code.begin(), code.end());
    interpreted.insert(interpreted.end(), {0x3E, 0x3E});
    interpreted.insert(interpreted.end(), code.begin(), code.end());
    interpreted.push_back(0xF4);
    const Registers decoded = runOnce(twice);
    const Registers expected = runOnce(interpreted);
    EXPECT_EQ(decoded.word, expected.word) << "form " << f;
    EXPECT_EQ(decoded.flags, expected.flags) << "form " << f;
  }
}

const ByteCase kByteCases[] = {
    {"AddToRm", {0x00}, true, {}},
    {"AdcToReg", {0x12}, true, {}},
    {"SbbToRm", {0x18}, true, {}},
    {"SubToReg", {0x2A}, true, {}},
    {"XorToRm", {0x30}, true, {}},
    {"CmpToReg", {0x3A}, true, {}},
    {"Test", {0x84}, true, {}},
    {"Exchange", {0x86}, true, {}},
    {"MoveToRm", {0x88}, true, {}},
    {"MoveToReg", {0x8A}, true, {}},
    // The groups whose every reg field is defined: the operation, the rm field the register.
    {"GroupImmediate", {0x80}, true, {0x7F}},
    {"ShiftByOne", {0xD0}, true, {}},
    {"ShiftByImmediate", {0xC0}, true, {0x03}},
    {"AccumulatorXor", {0x34, 0xA5}, false, {}},
    {"AccumulatorTest", {0xA8, 0x81}, false, {}},
};

// One operation of a group (its ModR/M byte given, the register in its rm field), or a
// register in the opcode.
const ByteCase kByteCasesWithFixedFields[] = {
    {"MoveImmediateRegister", {0xB0}, false, {0x5A}, true},
    {"MoveImmediateByModRm", {0xC6, 0xC0}, false, {0x66}, true},
    {"TestImmediate", {0xF6, 0xC0}, false, {0x81}, true},
    {"Not", {0xF6, 0xD0}, false, {}, true},
    {"Neg", {0xF6, 0xD8}, false, {}, true},
    {"Multiply", {0xF6, 0xE0}, false, {}, true},
    {"SignedMultiply", {0xF6, 0xE8}, false, {}, true},
    {"Inc", {0xFE, 0xC0}, false, {}, true},
    {"Dec", {0xFE, 0xC8}, false, {}, true},
};

INSTANTIATE_TEST_SUITE_P(Forms, ByteRegisterTest, ::testing::ValuesIn(kByteCases), CaseName());
INSTANTIATE_TEST_SUITE_P(FixedFields, ByteRegisterTest,
                         ::testing::ValuesIn(kByteCasesWithFixedFields), CaseName());

}  // namespace
}  // namespace rts86::host::test
