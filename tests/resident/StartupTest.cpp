#include <gtest/gtest.h>

#include "resident/Resident.h"
#include "resident/ResidentImage.h"
#include "resident/ServiceId.h"
#include "tests/support/ScriptedDos.h"

namespace rts86 {
namespace {

constexpr uint16_t kPsp = 0x0700;

struct Machine {
  AddressSpace memory;
  testing::ScriptedDos dos{memory};

  // Runs the installer with an allocation ending `paragraphs` past the data segment.
  void runInstaller(int32_t paragraphsPastData, uint16_t psp = kPsp) {
    const int32_t top = residentDataSegment(psp) + paragraphsPastData;
    memory.write16(psp, 2, static_cast<uint16_t>(top));
    loadResidentImage(memory, psp);
    EXPECT_EQ(startup(memory, dos, psp), Leave::ended);
  }
  uint16_t vectorOffset(uint8_t v) const { return memory.read16(0, static_cast<uint16_t>(v * 4)); }
  uint16_t vectorSegment(uint8_t v) const {
    return memory.read16(0, static_cast<uint16_t>(v * 4 + 2));
  }
};

TEST(Startup, InstallsBothVectorsAndKeeps688Paragraphs) {
  Machine m;
  m.runInstaller(0x1000);
  const uint16_t cs = residentCodeSegment(kPsp);
  EXPECT_EQ(m.vectorSegment(SERVICE_VECTOR), cs);
  EXPECT_EQ(m.vectorOffset(SERVICE_VECTOR), layout::SERVICE_ENTRY);
  EXPECT_EQ(m.vectorSegment(STATEMENT_VECTOR), cs);
  EXPECT_EQ(m.vectorOffset(STATEMENT_VECTOR), layout::STATEMENT_ENTRY);
  EXPECT_EQ(m.dos.keptPsp(), kPsp);
  EXPECT_EQ(m.dos.keptBytes(), 11008);
  EXPECT_EQ((*m.dos.keptBytes() + 15) / 16, 688);
  EXPECT_EQ(Resident(m.memory, m.dos, cs).dataSegment(), residentDataSegment(kPsp));
  EXPECT_EQ(m.dos.output(), "");
  EXPECT_FALSE(m.dos.exitStatus().has_value());
}

TEST(Startup, KeptBlockHoldsEveryResidentByte) {
  // Everything the resident reads or writes lies below the kept size.
  const uint32_t keptEnd = uint32_t{kPsp} * 16 + 11008;
  const uint32_t dataStart = uint32_t{residentDataSegment(kPsp)} * 16;
  EXPECT_LE(dataStart + layout::NUMERIC_ERROR_CODE + 2, keptEnd);
  EXPECT_LE(dataStart + layout::NUMERIC_REGION_END, keptEnd);
}

TEST(Startup, MemoryCheckBoundary) {
  struct Case {
    int32_t paragraphs;
    bool installs;
  };
  for (const Case c : {Case{109, true}, Case{108, false}, Case{0, false}, Case{-3, false},
                       Case{1, false}, Case{0x2000, true}}) {
    SCOPED_TRACE(c.paragraphs);
    Machine m;
    m.memory.write16(0, SERVICE_VECTOR * 4, 0xBEEF);
    m.runInstaller(c.paragraphs);
    if (c.installs) {
      EXPECT_EQ(m.dos.output(), "");
      EXPECT_TRUE(m.dos.keptBytes().has_value());
    } else {
      EXPECT_EQ(m.dos.output(), "not enough memory\r\n");
      EXPECT_EQ(m.dos.exitStatus(), 2);
      EXPECT_FALSE(m.dos.keptBytes().has_value());
      EXPECT_EQ(m.vectorOffset(SERVICE_VECTOR), 0xBEEF);
    }
  }
}

TEST(Startup, ClearsTheUninitialisedWord) {
  Machine m;
  const uint16_t ds = residentDataSegment(kPsp);
  m.memory.write16(ds, layout::NUMERIC_ERROR_CODE, 0x5A5A);
  m.runInstaller(0x1000);
  EXPECT_EQ(m.memory.read16(ds, layout::NUMERIC_ERROR_CODE), 0);
  EXPECT_EQ(m.memory.read16(ds, layout::UNINITIALISED_OFFSET_WORD), layout::NUMERIC_ERROR_CODE);
}

TEST(Startup, InterruptTimeWordsStartAtZero) {
  Machine m;
  m.runInstaller(0x1000);
  const Resident r(m.memory, m.dos, residentCodeSegment(kPsp));
  for (uint16_t off = layout::CLIENT_DS; off < layout::DEBUG_STATE + 16; off += 2) {
    EXPECT_EQ(r.code16(off), 0) << off;
  }
}

TEST(Startup, SecondInstallationTakesBothVectors) {
  Machine m;
  m.runInstaller(0x1000, kPsp);
  const uint16_t secondPsp = kPsp + 0x300;
  m.runInstaller(0x1000, secondPsp);
  EXPECT_EQ(m.vectorSegment(SERVICE_VECTOR), residentCodeSegment(secondPsp));
  EXPECT_EQ(m.vectorSegment(STATEMENT_VECTOR), residentCodeSegment(secondPsp));
  // The first copy keeps its own image.
  EXPECT_EQ(Resident(m.memory, m.dos, residentCodeSegment(kPsp)).dataSegment(),
            residentDataSegment(kPsp));
}

}  // namespace
}  // namespace rts86
