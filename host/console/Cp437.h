#pragma once
// The characters of the PC's code page 437 above 7Fh (accented letters, box drawing,
// shades, Greek and mathematical signs), for showing DOS output on a UTF-8 terminal and
// for taking a UTF-8 text (an argument, a typed key) as the DOS bytes it means.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rts86::host {

// Appends byte as a UTF-8 terminal shows it: 80h to FFh as their code page 437
// characters, every other byte unchanged (control bytes and escapes included).
void appendCp437AsUtf8(uint8_t byte, std::string& out);

// The byte that stands for `point`: ASCII as itself, the upper half's characters as 80h
// to FFh; nullopt for any other character.
std::optional<uint8_t> cp437ByteOf(char32_t point);

// The length of the UTF-8 sequence that `lead` starts (2 to 4); 0 for ASCII and for a
// byte that starts no sequence.
size_t utf8SequenceLength(uint8_t lead);

// The character of one whole UTF-8 sequence; nullopt when it is malformed (a bad
// continuation, an overlong form, a surrogate, beyond U+10FFFF).
std::optional<char32_t> decodeUtf8Sequence(std::string_view sequence);

struct DosText {
  std::string bytes;
  // The first character that has no byte (its UTF-8), when there is one; bytes is then
  // incomplete.
  std::optional<std::string> missing;
};

// The DOS bytes of a UTF-8 text: each character as its code page 437 byte. A byte that is
// not part of a well-formed sequence is taken as the DOS byte it is.
DosText dosBytesOfUtf8(std::string_view text);

}  // namespace rts86::host
