#include "host/bios/HeldBackStream.h"

namespace rts86::host {

void HeldBackBuffer::hold(bool on) {
  holding_ = on;
  if (on || held_.empty()) return;
  target_ << held_ << std::flush;
  held_.clear();
}

HeldBackBuffer::int_type HeldBackBuffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char ch = traits_type::to_char_type(c);
  xsputn(&ch, 1);
  return c;
}

std::streamsize HeldBackBuffer::xsputn(const char* text, std::streamsize count) {
  if (holding_) {
    held_.append(text, static_cast<size_t>(count));
  } else {
    target_.write(text, count);
  }
  return count;
}

int HeldBackBuffer::sync() {
  if (!holding_) target_.flush();
  return 0;
}

}  // namespace rts86::host
