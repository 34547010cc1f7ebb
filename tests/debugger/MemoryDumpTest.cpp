#include <gtest/gtest.h>

#include <string>

#include "tests/debugger/DebuggerFixture.h"

namespace rts86 {
namespace {

class MemoryDump : public testing::DebuggerFixture {
 protected:
  // Each byte of segment:[from, from + count) holds the low byte of its offset.
  void layOffsets(uint16_t segment, uint16_t from, uint16_t count) {
    for (uint16_t i = 0; i < count; ++i) {
      const auto at = static_cast<uint16_t>(from + i);
      memory.write8(segment, at, static_cast<uint8_t>(at));
    }
  }
  const std::string leafLine = location("LEAF", "+   21");
};

TEST_F(MemoryDump, FourDigitFieldsNeedNoFurtherKey) {
  layOffsets(0xB800, 0x0100, 16);
  ASSERT_EQ(stopInLeaf("db8000100xz"), Leave::ended);
  EXPECT_EQ(dos.output(), leafLine +
                              "Debug:db8000100\r\nb800:0100=0100 0302 0504 0706 0908 0b0a 0d0c "
                              "0f0e xDebug:z");
}

TEST_F(MemoryDump, FieldsEndedEarlyComeOutShiftedOnceMore) {
  layOffsets(0x0060, 0x0020, 16);
  ASSERT_EQ(stopInLeaf("d6\r2;qdAB\rz"), Leave::ended);
  EXPECT_EQ(dos.output(), leafLine +
                              "Debug:d6\r2;\r\n0060:0020=2120 2322 2524 2726 2928 2b2a 2d2c 2f2e "
                              "qDebug:dAB\r\n0000:0000=0000 0000 0000 0000 0000 0000 0000 0000 "
                              "\rDebug:z");
}

TEST_F(MemoryDump, ABlankDumpsTheNextSixteenBytesAndTheOffsetWraps) {
  layOffsets(0x7000, 0xFFF0, 16);
  layOffsets(0x7000, 0x0000, 32);
  ASSERT_EQ(stopInLeaf("d7000fff8  .z"), Leave::ended);
  EXPECT_EQ(dos.output(), leafLine +
                              "Debug:d7000fff8\r\n7000:fff8=f9f8 fbfa fdfc fffe 0100 0302 0504 "
                              "0706  \r\n7000:0008=0908 0b0a 0d0c 0f0e 1110 1312 1514 1716  "
                              "\r\n7000:0018=1918 1b1a 1d1c 1f1e 0000 0000 0000 0000 .Debug:z");
}

}  // namespace
}  // namespace rts86
