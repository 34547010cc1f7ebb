// Diagnostics held back while the screen is shown come out, in order, once it is gone.

#include <gtest/gtest.h>

#include <sstream>

#include "host/bios/HeldBackStream.h"

namespace rts86::host {
namespace {

TEST(HeldBackStream, PassesLinesOnOrHoldsThemUntilReleased) {
  std::ostringstream target;
  HeldBackStream stream(target);
  stream << "one\n" << std::flush;
  EXPECT_EQ(target.str(), "one\n");
  stream.hold(true);
  stream << "two " << 2 << '\n' << std::flush;
  EXPECT_EQ(target.str(), "one\n");
  stream.hold(false);
  EXPECT_EQ(target.str(), "one\ntwo 2\n");
  stream << "three\n";
  EXPECT_EQ(target.str(), "one\ntwo 2\nthree\n");
}

}  // namespace
}  // namespace rts86::host
