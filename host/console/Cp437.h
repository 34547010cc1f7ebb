#pragma once
// The characters of the PC's code page 437 above 7Fh (accented letters, box drawing,
// shades, Greek and mathematical signs), for showing DOS output on a UTF-8 terminal.

#include <cstdint>
#include <string>

namespace rts86::host {

// Appends byte as a UTF-8 terminal shows it: 80h to FFh as their code page 437
// characters, every other byte unchanged (control bytes and escapes included).
void appendCp437AsUtf8(uint8_t byte, std::string& out);

}  // namespace rts86::host
