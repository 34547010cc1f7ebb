#include "host/drives/DosName.h"

#include <algorithm>

namespace rts86::host {
namespace {

constexpr size_t NAME_LENGTH = 8;
constexpr size_t EXTENSION_LENGTH = 3;
constexpr std::string_view PUNCTUATION = "!#$%&'()-@^_`{}~";

char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

struct NameParts {
  std::string_view name;
  std::string_view extension;
};

std::optional<NameParts> splitName(std::string_view text) {
  const size_t dot = text.find('.');
  if (dot == std::string_view::npos) return NameParts{text, {}};
  if (text.find('.', dot + 1) != std::string_view::npos) return std::nullopt;
  return NameParts{text.substr(0, dot), text.substr(dot + 1)};
}

bool allowed(char c, bool wildcards) {
  return isDosNameChar(c) || (wildcards && (c == '*' || c == '?'));
}

}  // namespace

bool isDosNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         PUNCTUATION.find(c) != std::string_view::npos;
}

std::optional<std::string> normalizeComponent(std::string_view component, bool wildcards) {
  const auto parts = splitName(component);
  if (!parts || parts->name.empty()) return std::nullopt;
  std::string out;
  for (char c : parts->name.substr(0, std::min(parts->name.size(), NAME_LENGTH))) {
    if (!allowed(c, wildcards)) return std::nullopt;
    out += upper(c);
  }
  // Characters past the eighth (or the third of the extension) are dropped, as DOS
  // drops them, but they must still be characters of a name.
  for (char c : parts->name.substr(std::min(parts->name.size(), NAME_LENGTH))) {
    if (!allowed(c, wildcards)) return std::nullopt;
  }
  for (char c : parts->extension) {
    if (!allowed(c, wildcards)) return std::nullopt;
  }
  if (!parts->extension.empty()) {
    out += '.';
    for (char c : parts->extension.substr(0, std::min(parts->extension.size(), EXTENSION_LENGTH))) {
      out += upper(c);
    }
  }
  return out;
}

std::optional<std::string> dosNameOfHostName(std::string_view hostName) {
  const auto parts = splitName(hostName);
  if (!parts || parts->name.empty() || parts->name.size() > NAME_LENGTH ||
      parts->extension.size() > EXTENSION_LENGTH) {
    return std::nullopt;
  }
  if (hostName.back() == '.') return std::nullopt;
  std::string out;
  for (char c : hostName) {
    if (c != '.' && !isDosNameChar(c)) return std::nullopt;
    out += upper(c);
  }
  if (deviceNamed(out)) return std::nullopt;  // a device hides it
  return out;
}

std::optional<DosDevice> deviceNamed(std::string_view normalizedComponent) {
  const std::string_view base = normalizedComponent.substr(0, normalizedComponent.find('.'));
  constexpr std::pair<std::string_view, DosDevice> DEVICES[] = {
      {"CON", DosDevice::con},
      {"NUL", DosDevice::nul},
      {"AUX", DosDevice::aux},
      {"PRN", DosDevice::prn},
      {"CLOCK$", DosDevice::clock},
      // The ports by number, whose first ones AUX and PRN name: a program printing to
      // LPT1 must not leave a file of that name in its folder.
      {"COM1", DosDevice::aux},
      {"COM2", DosDevice::aux},
      {"COM3", DosDevice::aux},
      {"COM4", DosDevice::aux},
      {"LPT1", DosDevice::prn},
      {"LPT2", DosDevice::prn},
      {"LPT3", DosDevice::prn},
  };
  for (const auto& [name, device] : DEVICES) {
    if (base == name) return device;
  }
  return std::nullopt;
}

PaddedName padName(std::string_view normalized) {
  PaddedName padded;
  padded.fill(' ');
  const auto parts = splitName(normalized);
  if (!parts) return padded;
  std::copy_n(parts->name.begin(), std::min(parts->name.size(), NAME_LENGTH), padded.begin());
  std::copy_n(parts->extension.begin(), std::min(parts->extension.size(), EXTENSION_LENGTH),
              padded.begin() + NAME_LENGTH);
  return padded;
}

PaddedName expandPattern(std::string_view normalizedPattern) {
  PaddedName padded = padName(normalizedPattern);
  auto fill = [&padded](size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
      if (padded[i] == '*') {
        std::fill(padded.begin() + static_cast<ptrdiff_t>(i),
                  padded.begin() + static_cast<ptrdiff_t>(to), '?');
        return;
      }
    }
  };
  fill(0, NAME_LENGTH);
  fill(NAME_LENGTH, padded.size());
  return padded;
}

bool matchesPattern(const PaddedName& pattern, const PaddedName& name) {
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '?' && pattern[i] != name[i]) return false;
  }
  return true;
}

std::string unpadName(const PaddedName& name) {
  std::string out;
  for (size_t i = 0; i < NAME_LENGTH && name[i] != ' '; ++i) out += name[i];
  if (name[NAME_LENGTH] == ' ') return out;
  out += '.';
  for (size_t i = NAME_LENGTH; i < name.size() && name[i] != ' '; ++i) out += name[i];
  return out;
}

}  // namespace rts86::host
