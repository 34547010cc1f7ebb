#pragma once
// The characters of the text screen's cells as a UTF-8 terminal shows them: every byte
// is a glyph on the PC's screen, the control codes and 7Fh included (01h a face, 1Ah an
// arrow), so a cell never sends a control byte to the terminal.

#include <cstdint>
#include <string>

namespace rts86::host {

// Appends the UTF-8 of the glyph of `character`; 00h and 20h are a blank.
void appendScreenGlyph(uint8_t character, std::string& out);

}  // namespace rts86::host
