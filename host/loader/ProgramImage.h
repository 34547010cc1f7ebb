#pragma once
// A program file as the loader understands it, before any memory is given to it: the
// bytes of its load module, the memory it asks for and, for an MZ .EXE, its entry
// state and relocations.

#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace rts86::host {

// The program segment prefix that DOS lays before every program: 256 bytes.
constexpr uint16_t PREFIX_PARAGRAPHS = 0x10;

enum class ProgramKind : uint8_t { com, exe };

// A word of the load module to be relocated: segment:offset relative to the load segment.
struct Relocation {
  uint16_t segment = 0;
  uint16_t offset = 0;
};

struct ProgramImage {
  ProgramKind kind = ProgramKind::com;
  // The load module: for a .COM the whole file, for an .EXE the part after its header.
  // A view into the file's bytes, which must outlive the image.
  std::span<const uint8_t> module;
  // Paragraphs the program needs, and asks for at most, beyond its prefix.
  uint32_t minParagraphs = 0;
  uint32_t maxParagraphs = 0;
  // Entry state relative to the load segment (the paragraph after the prefix); unused
  // for a .COM, which starts at prefix:0100h.
  uint16_t cs = 0;
  uint16_t ip = 0;
  uint16_t ss = 0;
  uint16_t sp = 0;
  std::vector<Relocation> relocations;
};

// Why a file cannot be loaded, as a phrase for "rts86: NAME: <reason>".
struct LoadError {
  std::string reason;
};

using ParsedProgram = std::variant<ProgramImage, LoadError>;

// Where a loaded program starts.
struct EntryState {
  uint16_t cs = 0;
  uint16_t ip = 0;
  uint16_t ss = 0;
  uint16_t sp = 0;
};

}  // namespace rts86::host
