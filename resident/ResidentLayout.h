#pragma once
// Where everything lies in the resident image. The program is laid as DOS loads it:
// the program segment prefix, then the code segment at prefix + 10h, then the data
// segment at the next paragraph after the code. Offsets below are within their segment.
//
// Each component owns a region of the image and lays its own bytes there
// (see ResidentImage.h); the regions are fixed here so that they cannot overlap.

#include <cstdint>

namespace rts86::layout {

// --- Segments -------------------------------------------------------------------
constexpr uint16_t PSP_PARAGRAPHS = 0x10;
constexpr uint16_t CODE_BYTES = 0x2400;
constexpr uint16_t CODE_PARAGRAPHS = CODE_BYTES / 16;
constexpr uint16_t RESIDENT_DATA_BYTES = 0x600;
// The start-up stack reaches past the resident data; the program asks DOS for this
// many paragraphs beyond the prefix: the code, and the data with the start-up stack,
// which the memory check wants to find below the allocation's last paragraph.
constexpr uint16_t STARTUP_STACK_TOP = 0x6B6;
constexpr uint16_t IMAGE_PARAGRAPHS = CODE_PARAGRAPHS + (STARTUP_STACK_TOP + 15) / 16 + 1;

// --- Code segment: words the interrupt entries find through CS ------------------
constexpr uint16_t STARTUP_JUMP = 0x0000;  // jmp startup
constexpr uint16_t RESIDENT_DS = 0x0004;
constexpr uint16_t CLIENT_DS = 0x0006;
constexpr uint16_t RETURN_TARGET = 0x0008;  // offset, then segment
constexpr uint16_t DEBUG_STATE = 0x000C;    // eight words, below
namespace debug_state {
constexpr uint16_t LOCATION_SEGMENT = DEBUG_STATE + 0;
constexpr uint16_t LOCATION_OFFSET = DEBUG_STATE + 2;
constexpr uint16_t STOP_FRAME = DEBUG_STATE + 4;
constexpr uint16_t STOP_RECORD = DEBUG_STATE + 6;
constexpr uint16_t MODE_FLAGS = DEBUG_STATE + 8;
constexpr uint16_t COUNTDOWN = DEBUG_STATE + 10;
constexpr uint16_t BREAK_RECORD = DEBUG_STATE + 12;
constexpr uint16_t BREAK_SEGMENT = DEBUG_STATE + 14;
}  // namespace debug_state
constexpr uint16_t MODE_ERROR_STOP = 0x0001;  // bit 0 of the mode flags

// --- Code segment: entries (host entry bytes, see machine/HostEntry.h) -----------
constexpr uint16_t SERVICE_ENTRY = 0x0020;
constexpr uint16_t STATEMENT_ENTRY = 0x0024;
constexpr uint16_t STARTUP_ENTRY = 0x0028;

// --- Code segment: regions of the '$' texts and buffers --------------------------
constexpr uint16_t CORE_TEXTS = 0x0100;      // to 01FFh: console and error texts
constexpr uint16_t DEBUGGER_REGION = 0x0200;  // to 05FFh: the debugger's texts, buffers, words
constexpr uint16_t DEBUGGER_REGION_END = 0x0600;

// --- Data segment ----------------------------------------------------------------
constexpr uint16_t UNINITIALISED_OFFSET_WORD = 0x0000;
constexpr uint16_t UNINITIALISED_LENGTH_WORD = 0x0002;
constexpr uint16_t SCRATCH_AREA = 0x0004;  // five words
constexpr uint16_t OPERAND_BUFFER = SCRATCH_AREA;  // words 0 to 3
constexpr uint16_t GLUE_RETURN = SCRATCH_AREA + 8;  // word 4
constexpr uint16_t RESIDENT_STACK = SCRATCH_AREA + 10;
constexpr uint16_t RESIDENT_STACK_BYTES = 1024;
constexpr uint16_t RESIDENT_STACK_TOP = RESIDENT_STACK + RESIDENT_STACK_BYTES;  // 040Eh
constexpr uint16_t NUMERIC_REGION = RESIDENT_STACK_TOP;  // to 057Fh: formats and numeric data
constexpr uint16_t NUMERIC_REGION_END = 0x0580;
constexpr uint16_t NOT_ENOUGH_MEMORY_TEXT = 0x0580;
// The uninitialised area, last: one word, 256 bytes below the start-up stack's top.
constexpr uint16_t NUMERIC_ERROR_CODE = STARTUP_STACK_TOP - 256 - 2;  // 05B4h

}  // namespace rts86::layout
