// The run's console without a terminal: output to a pipe, keys from a pipe.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/console/Console.h"
#include "tests/console/DescriptorSupport.h"

namespace rts86::host {
namespace {

using namespace testing_support;
using namespace std::string_literals;

std::unique_ptr<ConsoleDevice> consoleOn(int inputFd, int outputFd,
                                         std::optional<std::string_view> script = std::nullopt) {
  ConsoleOptions options;
  options.inputFd = inputFd;
  options.outputFd = outputFd;
  if (script) options.keys = parseKeyScript(*script).keys;
  return makeConsole(options);
}

TEST(PipeOutput, EveryByteGoesOutAsWritten) {
  Pipe out;
  Pipe in;
  std::string all;
  {
    const auto console = consoleOn(in.readEnd, out.writeEnd);
    for (int byte = 0; byte < 256; ++byte) {
      console->write(static_cast<uint8_t>(byte));
      all.push_back(static_cast<char>(byte));
    }
    console->flush();
    EXPECT_EQ(out.available(), all);
  }
}

TEST(PipeOutput, IsBufferedUntilAFlushAWaitOrTheEnd) {
  Pipe out;
  Pipe in;
  writeAll(in.writeEnd, "k");
  auto console = consoleOn(in.readEnd, out.writeEnd);
  for (char c : "Debug:"s) console->write(static_cast<uint8_t>(c));
  EXPECT_EQ(out.available(), "");
  EXPECT_EQ(console->readKey(), 'k');  // the prompt shows before the wait
  EXPECT_EQ(out.available(), "Debug:");
  console->write('\r');
  console->write('\n');
  console.reset();
  EXPECT_EQ(out.available(), "\r\n");
}

TEST(PipeOutput, LargeOutputArrivesWhole) {
  Pipe out;
  Pipe in;
  std::string text;
  for (int i = 0; i < 10000; ++i) text.push_back(static_cast<char>('a' + i % 26));
  auto console = consoleOn(in.readEnd, out.writeEnd);
  for (char c : text) console->write(static_cast<uint8_t>(c));
  console.reset();
  EXPECT_EQ(out.available(), text);
}

TEST(PipeInput, BytesAreTypedKeysDecodedAsFromATerminal) {
  Pipe in;
  writeAll(in.writeEnd, "a\r\x1b[A\x7f\x1b");
  closeIfOpen(in.writeEnd);
  const auto console = consoleOn(in.readEnd, -1);
  EXPECT_EQ(console->peekKey(), std::nullopt);  // polls do not see typed keys
  const std::string expected = "a\r\0\x48\b\x1b"s;
  for (char c : expected) EXPECT_EQ(console->readKey(), static_cast<uint8_t>(c));
  EXPECT_EQ(console->readKey(), std::nullopt);
  EXPECT_FALSE(console->stopRequested());
}

TEST(PipeInput, LoneEscArrivesWithoutTheRestOfTheInput) {
  Pipe in;
  writeAll(in.writeEnd, "\x1b");
  const auto console = consoleOn(in.readEnd, -1);
  EXPECT_EQ(console->readKey(), 0x1B);  // the pipe stays open: the short wait decides
  writeAll(in.writeEnd, "x");
  EXPECT_EQ(console->readKey(), 'x');
}

TEST(PipeInput, ControlKeysFromAPipeStopNothing) {
  Pipe in;
  writeAll(in.writeEnd, "\x1c\x03\x03\x03");
  closeIfOpen(in.writeEnd);
  const auto console = consoleOn(in.readEnd, -1);
  EXPECT_EQ(console->readKey(), 0x1C);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(console->readKey(), 0x03);
  EXPECT_FALSE(console->stopRequested());
}

TEST(PipeInput, IsNotReadAfterAScript) {
  Pipe in;
  writeAll(in.writeEnd, "zzz");
  const auto console = consoleOn(in.readEnd, -1, "a{Run b}");
  EXPECT_EQ(console->readKey(), 'a');
  EXPECT_EQ(console->peekKey(), 'b');
  console->dropKey();
  EXPECT_EQ(console->peekKey(), std::nullopt);
  EXPECT_EQ(console->readKey(), std::nullopt);
  EXPECT_EQ(in.available(), "zzz");
}

TEST(PipeInput, NoInputWhenTheConsoleMayNotUseIt) {
  Pipe in;
  writeAll(in.writeEnd, "q");
  ConsoleOptions options;
  options.inputFd = in.readEnd;
  options.outputFd = -1;
  options.useTerminal = false;
  EXPECT_EQ(makeConsole(options)->readKey(), std::nullopt);
  EXPECT_EQ(in.available(), "q");
}

}  // namespace
}  // namespace rts86::host
