#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "host/console/EscapeDecoder.h"

namespace rts86::host {
namespace {

using namespace std::string_literals;

// The bytes a DOS program reads for keys: extended keys as 0 and the scan code.
std::string dosBytes(const std::vector<DosKey>& keys) {
  std::string out;
  for (const DosKey& key : keys) {
    if (key.extended) out += '\0';
    out += static_cast<char>(key.code);
  }
  return out;
}

// Feeds the bytes as one burst; `expire` then lets the escape wait run out.
std::string decode(EscapeDecoder& decoder, std::string_view bytes, bool expire = false) {
  std::vector<DosKey> keys;
  for (char c : bytes) decoder.feed(static_cast<uint8_t>(c), keys);
  if (expire) decoder.expire(keys);
  return dosBytes(keys);
}

struct SequenceCase {
  std::string_view sent;
  std::string reads;
};

class TerminalSequences : public testing::TestWithParam<SequenceCase> {};

TEST_P(TerminalSequences, DecodeToDosKeys) {
  EscapeDecoder decoder;
  EXPECT_EQ(decode(decoder, GetParam().sent), GetParam().reads);
  EXPECT_FALSE(decoder.pending());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, TerminalSequences,
    testing::Values(
        // Plain bytes, Enter, Backspace and control keys.
        SequenceCase{"a1 ~", "a1 ~"}, SequenceCase{"\r", "\r"}, SequenceCase{"\x7f", "\b"},
        SequenceCase{"\x03\x1a\x1c", "\x03\x1a\x1c"},
        // A UTF-8 character is its code page 437 byte; one the code page lacks is no
        // key. Bytes that are no UTF-8 (a Latin-1 terminal's) are keys as they are.
        SequenceCase{"\xc3\xa9\xc3\xbc", "\x82\x81"}, SequenceCase{"\xe2\x96\x91", "\xb0"},
        SequenceCase{"\xe4\xb8\xadx", "x"}, SequenceCase{"\xe9x", "\xe9x"},
        SequenceCase{"\xa9", "\xa9"}, SequenceCase{"\xc3\x1b[A", "\xc3\0\x48"s},
        SequenceCase{"\xe0\x80\x80", "\xe0\x80\x80"},
        // Cursor keys, normal and application mode, with a modifier.
        SequenceCase{"\x1b[A\x1b[B\x1b[C\x1b[D", "\0\x48\0\x50\0\x4d\0\x4b"s},
        SequenceCase{"\x1bOA\x1bOB\x1bOC\x1bOD", "\0\x48\0\x50\0\x4d\0\x4b"s},
        SequenceCase{"\x1b[1;5A\x1b[1;2D", "\0\x48\0\x4b"s},
        SequenceCase{"\x1b[H\x1b[F\x1bOH\x1bOF", "\0\x47\0\x4f\0\x47\0\x4f"s},
        // Editing keys: VT220 numbers, rxvt Home and End.
        SequenceCase{"\x1b[1~\x1b[2~\x1b[3~\x1b[4~\x1b[5~\x1b[6~",
                     "\0\x47\0\x52\0\x53\0\x4f\0\x49\0\x51"s},
        SequenceCase{"\x1b[7~\x1b[8~\x1b[3;5~", "\0\x47\0\x4f\0\x53"s},
        // Function keys: xterm, VT220, Linux console.
        SequenceCase{"\x1bOP\x1bOQ\x1bOR\x1bOS", "\0\x3b\0\x3c\0\x3d\0\x3e"s},
        SequenceCase{"\x1b[1;2P", "\0\x3b"s},
        SequenceCase{"\x1b[11~\x1b[15~\x1b[17~\x1b[21~", "\0\x3b\0\x3f\0\x40\0\x44"s},
        SequenceCase{"\x1b[23~\x1b[24~", "\0\x85\0\x86"s},
        SequenceCase{"\x1b[[A\x1b[[E", "\0\x3b\0\x3f"s}, SequenceCase{"\x1b[Z", "\0\x0f"s},
        // The application keypad.
        SequenceCase{"\x1bOM\x1bOk", "\r+"},
        // Unknown sequences vanish whole; what follows them is kept.
        SequenceCase{"\x1b[99~x", "x"}, SequenceCase{"\x1b[E\x1bOz\x1b[[Z", ""},
        SequenceCase{"\x1b[?1;2c\x1b[<0;5;5M", ""}, SequenceCase{"\x1b[2 q", ""},
        SequenceCase{"\x1b[11111111111111111111~y", "y"},
        // ESC followed at once by a key that starts no sequence: Esc, then that key.
        SequenceCase{"\x1bx", "\x1bx"}, SequenceCase{"\x1b\x1b[A", "\x1b\0\x48"s},
        // A control byte cuts a sequence short and counts as itself.
        SequenceCase{"\x1b[1\r", "\r"}, SequenceCase{"\x1b[\x1b[B", "\0\x50"s}));

TEST(EscapeDecoderTimeout, LoneEscIsTheEscKey) {
  EscapeDecoder decoder;
  EXPECT_EQ(decode(decoder, "\x1b"), "");
  EXPECT_TRUE(decoder.pending());
  EXPECT_EQ(decode(decoder, "", true), "\x1b");
  EXPECT_FALSE(decoder.pending());
}

TEST(EscapeDecoderTimeout, KeyAfterTheWaitIsAKeyOfItsOwn) {
  EscapeDecoder decoder;
  EXPECT_EQ(decode(decoder, "\x1b", true), "\x1b");
  EXPECT_EQ(decode(decoder, "[A"), "[A");
}

TEST(EscapeDecoderTimeout, UnfinishedCharacterIsItsBytes) {
  EscapeDecoder decoder;
  EXPECT_EQ(decode(decoder, "\xe9"), "");
  EXPECT_TRUE(decoder.pending());
  EXPECT_EQ(decode(decoder, "", true), "\xe9");
  EXPECT_EQ(decode(decoder, "q"), "q");
}

TEST(EscapeDecoderTimeout, UnfinishedSequenceIsDropped) {
  for (std::string_view start : {"\x1b[", "\x1bO", "\x1b[1;", "\x1b[["}) {
    EscapeDecoder decoder;
    EXPECT_EQ(decode(decoder, start, true), "") << start.substr(1);
    EXPECT_EQ(decode(decoder, "q"), "q");
  }
}

}  // namespace
}  // namespace rts86::host
