#pragma once
// The stream the machine's diagnostics go to while a program runs: stderr, with each
// line end written as CR LF when stderr is a terminal, since the console may have put
// the terminal in raw mode, where a line feed alone does not return the cursor.

#include <cstdio>
#include <ostream>
#include <streambuf>

namespace rts86::cli {

class DiagnosticBuffer final : public std::streambuf {
 public:
  explicit DiagnosticBuffer(bool terminal) : terminal_(terminal) {}

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    if (terminal_ && traits_type::to_char_type(c) == '\n') std::fputc('\r', stderr);
    std::fputc(traits_type::to_char_type(c), stderr);
    return c;
  }
  int sync() override { return std::fflush(stderr); }

 private:
  bool terminal_;
};

class DiagnosticStream final : public std::ostream {
 public:
  explicit DiagnosticStream(bool terminal) : std::ostream(nullptr), buffer_(terminal) {
    rdbuf(&buffer_);
  }

 private:
  DiagnosticBuffer buffer_;
};

}  // namespace rts86::cli
