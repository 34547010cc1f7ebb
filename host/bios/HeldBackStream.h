#pragma once
// The machine's diagnostics while a program's screen may be on the terminal: passed on
// to the real stream, or held back while the screen is shown (a line written there
// would be drawn over, and lost with the alternate screen) and written once it is gone.

#include <ostream>
#include <streambuf>
#include <string>

namespace rts86::host {

class HeldBackBuffer final : public std::streambuf {
 public:
  explicit HeldBackBuffer(std::ostream& target) : target_(target) {}
  // Holding off writes out what was held.
  void hold(bool on);

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int sync() override;

 private:
  std::ostream& target_;
  bool holding_ = false;
  std::string held_;
};

class HeldBackStream final : public std::ostream {
 public:
  explicit HeldBackStream(std::ostream& target) : std::ostream(nullptr), buffer_(target) {
    rdbuf(&buffer_);
  }
  void hold(bool on) { buffer_.hold(on); }

 private:
  HeldBackBuffer buffer_;
};

}  // namespace rts86::host
