#include "cli/SourceLines.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "host/console/Cp437.h"

namespace rts86::cli {
namespace {

constexpr size_t MAX_LINES = 0xFFFF;

std::string dosLine(std::string_view text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    const size_t length = host::utf8SequenceLength(static_cast<uint8_t>(text[i]));
    const auto point =
        length == 0 ? std::nullopt : host::decodeUtf8Sequence(text.substr(i, length));
    if (!point) {  // ASCII, or a byte of no sequence: the DOS byte it is
      out += text[i++];
      continue;
    }
    const std::optional<uint8_t> byte = host::cp437ByteOf(*point);
    out += byte ? static_cast<char>(*byte) : '?';
    i += length;
  }
  return out;
}

}  // namespace

std::variant<std::vector<std::string>, std::string> readSourceLines(const std::string& path) {
  const auto close = [](std::FILE* f) { std::fclose(f); };
  const std::unique_ptr<std::FILE, decltype(close)> file(std::fopen(path.c_str(), "rb"), close);
  if (!file) return "cannot read the source " + path + ": " + std::strerror(errno);
  std::string bytes;
  char chunk[1 << 16];
  for (;;) {
    const size_t got = std::fread(chunk, 1, sizeof chunk, file.get());
    bytes.append(chunk, got);
    if (bytes.size() > MAX_SOURCE_BYTES) {
      return "the source " + path + " is larger than " + std::to_string(MAX_SOURCE_BYTES >> 20) +
             " MiB";
    }
    if (got < sizeof chunk) break;
  }
  if (std::ferror(file.get()))
    return "cannot read the source " + path + ": " + std::strerror(errno);

  std::vector<std::string> lines;
  std::string_view rest = bytes;
  while (!rest.empty() && lines.size() < MAX_LINES) {
    const size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(dosLine(line));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace rts86::cli
