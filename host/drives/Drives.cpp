#include "host/drives/Drives.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace rts86::host {
namespace {

constexpr uint8_t LEAST_LETTERS = 5;  // A: to E:

bool isSeparator(char c) {
  return c == '\\' || c == '/';
}

}  // namespace

std::optional<std::string> Drives::map(char letter, const std::string& folder, bool readOnly,
                                       BeneathMode how) {
  const char upper =
      letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter;
  if (upper < 'A' || upper > 'Z') return std::string("no drive letter ") + letter;
  std::string error;
  auto drive = Drive::open(folder, readOnly, error, how);
  if (!drive) return error;
  const auto index = static_cast<uint8_t>(upper - 'A');
  drives_[index] = std::move(drive);
  std::error_code ignored;
  folders_[index] = std::filesystem::weakly_canonical(folder, ignored).string();
  return std::nullopt;
}

bool Drives::select(uint8_t index) {
  if (drive(index) == nullptr) return false;
  current_ = index;
  return true;
}

uint8_t Drives::letters() const {
  uint8_t count = LEAST_LETTERS;
  for (uint8_t i = 0; i < DRIVE_COUNT; ++i) {
    if (drives_[i] && i + 1 > count) count = static_cast<uint8_t>(i + 1);
  }
  return count;
}

std::variant<DosPath, DosError> Drives::resolve(std::string_view text, bool wildcards) const {
  if (text.empty() || text.size() > MAX_DOS_PATH) return DosError::pathNotFound;
  DosPath path;
  path.drive = current_;
  if (text.size() >= 2 && text[1] == ':') {
    const char letter = text[0];
    if (letter >= 'a' && letter <= 'z') {
      path.drive = static_cast<uint8_t>(letter - 'a');
    } else if (letter >= 'A' && letter <= 'Z') {
      path.drive = static_cast<uint8_t>(letter - 'A');
    } else {
      return DosError::pathNotFound;
    }
    text.remove_prefix(2);
  }
  const Drive* on = drive(path.drive);
  if (on == nullptr) return DosError::pathNotFound;
  if (text.empty()) {
    path.components = on->currentFolder();
    return path;
  }
  if (isSeparator(text.front())) {
    text.remove_prefix(1);
  } else {
    path.components = on->currentFolder();
  }
  while (!text.empty()) {
    size_t end = 0;
    while (end < text.size() && !isSeparator(text[end])) ++end;
    const std::string_view component = text.substr(0, end);
    const bool last = end == text.size();
    text.remove_prefix(last ? end : end + 1);
    if (!last && text.empty()) return DosError::pathNotFound;  // "DIR\"
    if (component == ".") continue;
    if (component == "..") {
      if (!path.components.empty()) path.components.pop_back();
      continue;
    }
    const auto normal = normalizeComponent(component, wildcards && last);
    if (!normal) return DosError::pathNotFound;
    if (last) path.device = deviceNamed(*normal);
    path.components.push_back(*normal);
  }
  return path;
}

std::optional<std::string> Drives::dosPathOfHostFile(const std::string& hostPath) const {
  std::error_code error;
  const std::filesystem::path file = std::filesystem::weakly_canonical(hostPath, error);
  if (error) return std::nullopt;
  for (uint8_t i = 0; i < DRIVE_COUNT; ++i) {
    if (!drives_[i]) continue;
    const std::filesystem::path relative = file.lexically_relative(folders_[i]);
    if (relative.empty() || *relative.begin() == "..") continue;
    std::string dos;
    dos += static_cast<char>('A' + i);
    dos += ':';
    bool visible = true;
    for (const auto& part : relative) {
      const auto name = dosNameOfHostName(part.string());
      if (!name) visible = false;
      dos += '\\';
      dos += name.value_or("");
    }
    if (visible) return dos;
  }
  return std::nullopt;
}

std::string dosPathText(const DosComponents& components) {
  if (components.empty()) return "\\";
  std::string text;
  for (const std::string& c : components) text += "\\" + c;
  return text;
}

}  // namespace rts86::host
