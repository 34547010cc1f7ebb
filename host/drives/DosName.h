#pragma once
// DOS names as programs give them and as the drives show host files: 8.3 names in
// capitals, the devices that exist in every folder, and the patterns of find first.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rts86::host {

// A name's eleven bytes as a directory entry holds them: eight of the name and three of
// the extension, each padded with blanks.
using PaddedName = std::array<char, 11>;

// Whether `c` may stand in a DOS file name (letters, digits and the DOS punctuation).
bool isDosNameChar(char c);

// A program's path component as DOS takes it: capitals, the name cut to eight and the
// extension to three characters. nullopt: not a valid name (no name, two dots, a
// character DOS refuses). With `wildcards`, '*' and '?' are allowed.
std::optional<std::string> normalizeComponent(std::string_view component, bool wildcards = false);

// The DOS name of a host file, in capitals; nullopt when the host name is not already a
// valid 8.3 name (such files are invisible to programs).
std::optional<std::string> dosNameOfHostName(std::string_view hostName);

// The DOS devices, found by a name's part before the dot in any folder.
enum class DosDevice : uint8_t { con, nul, aux, prn, clock };
std::optional<DosDevice> deviceNamed(std::string_view normalizedComponent);

PaddedName padName(std::string_view normalized);
// The pattern find first matches with: '*' fills its part with '?'.
PaddedName expandPattern(std::string_view normalizedPattern);
// DOS's matching: a '?' matches any character, a blank included.
bool matchesPattern(const PaddedName& pattern, const PaddedName& name);
// "NAME.EXT" (no dot without an extension) from the padded form.
std::string unpadName(const PaddedName& name);

}  // namespace rts86::host
