#pragma once
// Fused instruction pairs: where two adjacent instructions of a block are a pair compiled
// code and tight loops use (a compare and its conditional jump, the frame's prologue and
// epilogue, an argument pushed and the call, an operand popped and its operation), the
// first entry takes a handler that runs both, so that the pair costs one dispatch, SP is
// loaded and stored once where both touch it, and a jump's condition is taken from the
// result at once.
//
// A fused pair stays two entries: the first's handler does both instructions, reading the
// second's operands from the entry after it, and goes on as the second's handler would
// (with that entry's fields: its next entry, its transfer, side exit or loop back). The
// second keeps its own handler and fields, so the budget, the side exits and the links
// are as without the pair. A block with a fused entry keeps its exact handlers
// (Block::exact), so that a budget ending inside it runs the instructions one by one.
// Where the first stores into decoded code, the block ends after it: the second does
// not run.

#include <array>
#include <cstdint>

#include "host/cpu/DecodedOperands.h"
#include "host/cpu/Flags.h"

namespace rts86::host {

// Fuses the pairs of the `count` entries decoded from `code` (the block's first byte),
// after flag liveness gave them their handlers (`exact`: the handlers with every flag);
// `uses` their flag use; `decoders` decodes an instruction again, to tell that an entry is
// what its bytes say.
// Returns whether any pair was fused.
//
// `epilogues`: for each entry that is a side exit, what its target holds where that is a
// frame's epilogue, POP BP; RET or RET n (n even, below 512), as the same linear address
// wherever the block runs from (no IP wrap on the way there): the bytes the RET releases;
// kNoEpilogue otherwise. A compare and its side exit to one take the handler that runs
// the epilogue itself when the jump is taken: the jump's entry then holds half those bytes
// in its reg field, and its bit is set in `toEpilogue` (the block depends on the
// epilogue's bytes).
constexpr uint16_t kNoEpilogue = 0xFFFF;
using Epilogues = std::array<uint16_t, kMaxBlockInstructions>;
bool fusePairs(const DecoderTable& decoders, const uint8_t* code,
               std::array<Decoded, kMaxBlockInstructions>& entries,
               const std::array<FlagUse, kMaxBlockInstructions>& uses,
               const std::array<const TransferForms*, kMaxBlockInstructions>& forms,
               const std::array<DecodedFn, kMaxBlockInstructions>& exact,
               const Epilogues& epilogues, unsigned count, uint32_t& toEpilogue);

// ---- The fused handlers (DecodedFusedOps.cpp) ---------------------------------------

// Where a conditional jump is in its block (see placeTransfers): the last entry or one
// inside (a side exit), going elsewhere or back to the block's first instruction. A fused
// pair also has a side exit to a frame's epilogue (see kNoEpilogue), which it runs itself.
enum class JumpPlace : uint8_t {
  Last,
  Inside,
  LastLoopingBack,
  InsideLoopingBack,
  InsideToEpilogue
};

// The operations fused with a conditional jump after them, and the shape of their
// operands: the rm operand and an immediate, the rm operand and the reg register, the reg
// register and the rm operand (the destination first), or the rm operand alone.
enum class FusedAlu : uint8_t { Add, Or, And, Sub, Xor, Cmp, Test, Inc, Dec };
enum class AluShape : uint8_t { RmImm, RmReg, RegRm, Unary };

struct AluJumpForm {
  FusedAlu op;
  AluShape shape;
  bool word;
  unsigned form;       // the rm operand's form (DecodedOperands.h)
  unsigned condition;  // of the Jcc: its opcode - 70h
  JumpPlace place;
};
// The handler of the operation (every flag computed) and its conditional jump, or
// nullptr where that pair has none (among them every jump last in its block).
DecodedFn aluJumpHandler(const AluJumpForm& f);

// ADD then ADC, or SUB then SBB, of registers or a register and an immediate (a sum or
// difference carried into a second word or byte): the first computing CF alone (all
// its other flags the second sets), the second the flags `secondFlags` liveness left it.
struct CarryChainForm {
  bool subtract;
  bool word;
  AluShape first;
  AluShape second;
  Computed secondFlags;
};
DecodedFn carryChainHandler(const CarryChainForm& f);

// MOV of a word from memory ([BP+d] or a direct address: `form`) into a register, then an
// operation of the ALU rows or immediate groups on word registers (or a register and an
// immediate): `op` by its encoding (ADD, OR, AND, SUB, XOR or CMP), with the flags
// liveness left it.
struct LoadAluForm {
  unsigned form;
  unsigned op;
  AluShape shape;
  Computed flags;
  bool onLoaded = false;  // an immediate's operation on the register the MOV loads
};
DecodedFn loadAluHandler(const LoadAluForm& f);

// POP of a word register, then an operation of the ALU rows on word registers whose
// source is the register popped: `op` by its encoding (ADD, OR, AND, SUB, XOR or CMP),
// `shape` RmReg or RegRm, with the flags liveness left it.
struct PopAluForm {
  unsigned op;
  AluShape shape;
  Computed flags;
};
DecodedFn popAluHandler(const PopAluForm& f);

// PUSH BP, then MOV BP, SP.
DecodedFn pushFrameHandler();
// PUSH BP; MOV BP, SP; MOV r16, [BP+d] (unprefixed): three entries.
DecodedFn pushFrameLoadHandler();
// POP BP, then RET or RET n.
DecodedFn popFrameReturnHandler();
// A side exit `j` to a frame's epilogue taken (out of line, so that the common path of the
// jump's handler needs no registers kept for it): POP BP; RET 2 * j.reg run at once where
// the budget holds both (the block's later entries given back, as the side exit gives
// them); otherwise the side exit as any. The target is the one decoding found: the block
// runs only from IPs that reach it without a wrap (Block::lastIp).
uint16_t takeSideExitToEpilogue(CpuCore& c, const Decoded& j, uint32_t ip);
// PUSH of register r (not SP), or of the immediate (r = kPushedImmediate), then a near CALL
// (`back`: one to its own block's start, placed as a loop back).
constexpr unsigned kPushedImmediate = 8;
DecodedFn pushCallHandler(unsigned r, bool back);

}  // namespace rts86::host
