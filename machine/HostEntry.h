#pragma once
// The bytes laid at an address where control passes from client code to C++ (the DOS
// kernel's and the resident's interrupt entries). On the 80186 these bytes are an
// undefined opcode, so the CPU recognises an entry only on its undefined-opcode path,
// at no cost to any other instruction; anywhere else they raise interrupt 6.

#include <cstdint>

namespace rts86 {

constexpr uint8_t HOST_ENTRY_BYTE0 = 0x0F;
constexpr uint8_t HOST_ENTRY_BYTE1 = 0x0B;
constexpr uint16_t HOST_ENTRY_LENGTH = 2;

}  // namespace rts86
