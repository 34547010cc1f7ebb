#pragma once
// String temporaries on the client's stack (1 to 3) and fixed-length strings (4 to 6).
// Flags: IF, TF and DF come back as they were; only the comparison's arithmetic flags
// carry a result. BX and BP always come back as the client passed them.

#include "machine/CallerContext.h"
#include "resident/Leave.h"

namespace rts86 {

class Resident;

// 1: pops L and reserves a StackString of length L below it: SP = SP0 - 2 - evenLength(L),
// the word at SS:SP = L, AX = L, SI as the client passed it. A block that would leave SP
// below STACK_LIMIT (or that SP cannot hold) raises "Stackoverflow" with SP lowered as
// far as the failing room test had lowered it; a stack pointer that went below zero
// there enters the error stop at ERROR_STACK_FLOOR.
Leave svcStrAlloc(const Resident& r, CallerContext& ctx);

// 2: pops a signed position p and walks p (or -p - 1 from SP0 + NEGATIVE_BASE_OFFSET)
// length words up the stack: AX = the offset of the block reached, SP = SP0, SI as the
// client passed it. Nothing is checked.
Leave svcStrLocate(const Resident& r, CallerContext& ctx);

// 3: releases the block at SP: SI = that SP, AX = its even-rounded length (16 bits),
// SP = SI + 2 + AX. Nothing is checked.
Leave svcStrFree(const Resident& r, CallerContext& ctx);

// 4: copies CX bytes at DS:SI to the DX bytes at ES:DI, cut or blank-filled to DX.
// Returns SI past the bytes copied, DI = DI + DX, CX = 0, AX = the client's SI; DX and ES
// unchanged.
Leave svcStrAssign(const Resident& r, CallerContext& ctx);

// 5: orders the CX bytes at DS:SI against the DX bytes at ES:DI, the shorter taken as
// extended with blanks, bytes unsigned. The arithmetic flags are those of the first
// deciding byte subtraction (first operand's byte minus second's), or of 0 - 0 (ZF and
// PF set, CF, SF, OF and AF clear) when equal. AX = the client's SI; every other
// register unchanged.
Leave svcStrCompare(const Resident& r, CallerContext& ctx);

// 6: pops the second source's length, offset and segment (length on top) and writes the
// CX bytes at DS:SI followed by the second source into the DX bytes at ES:DI, cut or
// blank-filled to DX; the second source is read after the first has been copied.
// Returns SI past the first source's bytes copied, DI = DI + DX, CX = 0, AX = the
// client's SI; DX and ES unchanged.
Leave svcStrConcat(const Resident& r, CallerContext& ctx);

}  // namespace rts86
