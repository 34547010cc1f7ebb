#include "host/ProcedureRecordCheck.h"

#include <cstdio>

namespace rts86::host {
namespace {

// Field positions relative to the anchor, as the compiler lays them.
constexpr int32_t UPPER_BLOCK_SIZE = -14;

bool isNameStart(uint8_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool isNameChar(uint8_t c) {
  return isNameStart(c) || (c >= '0' && c <= '9');
}

bool soundName(const ProcedureName& name) {
  if (!isNameStart(name[0])) return false;
  size_t i = 1;
  while (i < name.size() && isNameChar(name[i])) ++i;
  while (i < name.size() && name[i] == ' ') ++i;
  return i == name.size();
}

}  // namespace

std::optional<std::string> recordFault(const ProcedureRecord& record) {
  if (!soundName(record.name())) return "its name has characters no compiler emits";
  if (!record.hasLineTable()) return std::nullopt;
  const AddressSpace& memory = record.memory();
  const int32_t anchor = record.anchor();
  const int32_t upperBlock =
      memory.read16(record.segment(), static_cast<uint16_t>(anchor + UPPER_BLOCK_SIZE));
  const int32_t end = anchor + UPPER_BLOCK_SIZE - upperBlock;
  const int32_t begin = end - memory.read16(record.segment(), record.anchor());
  if (begin < 0) return "its line table lies outside the segment";
  return std::nullopt;
}

std::string printableName(const ProcedureName& name) {
  size_t length = name.size();
  while (length > 0 && name[length - 1] == ' ') --length;
  std::string out;
  for (size_t i = 0; i < length; ++i) {
    const uint8_t c = name[i];
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      out += escaped;
    }
  }
  return out;
}

}  // namespace rts86::host
