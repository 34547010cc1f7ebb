// The loader's checks and placement of .COM and MZ .EXE files, without a CPU.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/loader/ComLoader.h"
#include "host/loader/ExeLoader.h"
#include "host/loader/ProgramLoader.h"
#include "machine/AddressSpace.h"

namespace rts86::host {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint16_t kPsp = 0x1000;

// An MZ file laid from its fields: the header (28 bytes, the relocation table right
// after it, padded to whole paragraphs), then the module, then any trailing bytes.
struct ExeFile {
  Bytes module = Bytes(100, 0x90);
  std::vector<Relocation> relocations;
  uint16_t minExtra = 0x10;
  uint16_t maxExtra = 0xFFFF;
  uint16_t ss = 0, sp = 0x100, cs = 0, ip = 0;
  Bytes trailing;
  // Overrides, applied after the header is laid: {offset, word}.
  std::vector<std::pair<uint16_t, uint16_t>> patches;

  Bytes bytes() const {
    const size_t tableEnd = mz::HEADER_BYTES + 4 * relocations.size();
    const size_t headerBytes = (tableEnd + 15) / 16 * 16;
    const size_t imageEnd = headerBytes + module.size();
    Bytes file(headerBytes, 0);
    auto put = [&file](size_t at, uint16_t w) {
      file[at] = static_cast<uint8_t>(w);
      file[at + 1] = static_cast<uint8_t>(w >> 8);
    };
    file[0] = 'M';
    file[1] = 'Z';
    put(mz::LAST_PAGE_BYTES, static_cast<uint16_t>(imageEnd % 512));
    put(mz::PAGE_COUNT, static_cast<uint16_t>((imageEnd + 511) / 512));
    put(mz::RELOCATION_COUNT, static_cast<uint16_t>(relocations.size()));
    put(mz::HEADER_PARAGRAPHS, static_cast<uint16_t>(headerBytes / 16));
    put(mz::MIN_EXTRA_PARAGRAPHS, minExtra);
    put(mz::MAX_EXTRA_PARAGRAPHS, maxExtra);
    put(mz::INITIAL_SS, ss);
    put(mz::INITIAL_SP, sp);
    put(mz::INITIAL_IP, ip);
    put(mz::INITIAL_CS, cs);
    put(mz::RELOCATION_TABLE, mz::HEADER_BYTES);
    for (size_t i = 0; i < relocations.size(); ++i) {
      put(mz::HEADER_BYTES + 4 * i, relocations[i].offset);
      put(mz::HEADER_BYTES + 4 * i + 2, relocations[i].segment);
    }
    for (const auto& [at, w] : patches) put(at, w);
    file.insert(file.end(), module.begin(), module.end());
    file.insert(file.end(), trailing.begin(), trailing.end());
    return file;
  }
};

ProgramImage imageOf(const ParsedProgram& parsed) {
  if (const auto* error = std::get_if<LoadError>(&parsed)) {
    ADD_FAILURE() << "rejected: " << error->reason;
  }
  return std::get<ProgramImage>(parsed);
}

std::string reasonOf(const ParsedProgram& parsed) {
  const auto* error = std::get_if<LoadError>(&parsed);
  return error ? error->reason : "accepted";
}

TEST(ComLoader, LaysTheFileAfterThePrefixWithAZeroWordOnTopOfTheStack) {
  AddressSpace memory;
  memory.write16(kPsp, 0xFFFE, 0xAAAA);
  const Bytes file{0xB4, 0x4C, 0xCD, 0x21};
  const ProgramImage image = imageOf(parseComProgram(file));
  const EntryState entry = placeComProgram(image, memory, kPsp, 0x2000);
  EXPECT_EQ(entry.cs, kPsp);
  EXPECT_EQ(entry.ip, 0x100);
  EXPECT_EQ(entry.ss, kPsp);
  EXPECT_EQ(entry.sp, 0xFFFE);
  EXPECT_EQ(memory.read16(kPsp, 0xFFFE), 0);
  EXPECT_EQ(memory.read8(kPsp, 0x100), 0xB4);
  EXPECT_EQ(memory.read8(kPsp, 0x103), 0x21);
}

TEST(ComLoader, StackStartsAtTheEndOfABlockSmallerThanASegment) {
  AddressSpace memory;
  const Bytes file(16, 0x90);
  const EntryState entry = placeComProgram(imageOf(parseComProgram(file)), memory, kPsp, 0x0800);
  EXPECT_EQ(entry.sp, 0x7FFE);
}

TEST(ComLoader, AcceptsOneToFF00hBytes) {
  // An empty file would run whatever the memory after the prefix holds.
  EXPECT_EQ(reasonOf(parseComProgram(Bytes{})), "empty file (no program in it)");
  EXPECT_EQ(reasonOf(parseComProgram(Bytes{0xC3})), "accepted");
  EXPECT_EQ(reasonOf(parseComProgram(Bytes(MAX_COM_BYTES, 0x90))), "accepted");
  EXPECT_EQ(reasonOf(parseComProgram(Bytes(MAX_COM_BYTES + 1, 0x90))),
            "too large for a .COM program (65281 bytes, at most 65280)");
}

TEST(ProgramLoader, BlockGetsWhatTheProgramAsksForAtMostWhatIsFree) {
  struct Case {
    uint32_t min, max, available, expected;
  };
  const Case cases[] = {
      {0x100, 0x200, 0x8000, 0x210},    // asks for less than is free
      {0x100, 0xFFFF, 0x8000, 0x8000},  // asks for everything
      {0x100, 0x200, 0x110, 0x110},     // exactly the minimum is free
      {0x100, 0x200, 0x10F, 0},         // not even the minimum
      {0x300, 0x200, 0x8000, 0x310},    // a maximum below the minimum counts as the minimum
  };
  for (const Case& c : cases) {
    EXPECT_EQ(programBlockParagraphs(c.min, c.max, c.available), c.expected)
        << std::hex << c.min << " " << c.max << " " << c.available;
  }
}

TEST(ExeLoader, RelocatesAndStartsRelativeToTheLoadSegment) {
  ExeFile exe;
  exe.module[0x10] = 0x34;
  exe.module[0x11] = 0x12;
  exe.module[0x25] = 0x01;  // a word at 0002:0005
  exe.module[0x26] = 0x00;
  exe.relocations = {{0, 0x10}, {2, 0x05}};
  exe.cs = 1;
  exe.ip = 0x20;
  exe.ss = 6;
  exe.sp = 0x80;
  const Bytes file = exe.bytes();
  AddressSpace memory;
  const ProgramImage image = imageOf(parseExeProgram(file));
  const EntryState entry = placeExeProgram(image, memory, kPsp, 0x1000);

  const uint16_t load = kPsp + 0x10;
  EXPECT_EQ(memory.read16(load, 0x10), 0x1234 + load);
  EXPECT_EQ(memory.read16(load + 2, 0x05), 0x0001 + load);
  EXPECT_EQ(memory.read8(load, 0), 0x90);
  EXPECT_EQ(entry.cs, load + 1);
  EXPECT_EQ(entry.ip, 0x20);
  EXPECT_EQ(entry.ss, load + 6);
  EXPECT_EQ(entry.sp, 0x80);
}

TEST(ExeLoader, TheModuleEndsWhereTheHeaderSaysTheImageEnds) {
  ExeFile exe;
  exe.module = Bytes(0x234, 0x90);
  exe.trailing = Bytes(50, 0xEE);  // overlay data after the image is not loaded
  exe.minExtra = 0x20;
  exe.maxExtra = 0x40;
  const Bytes file = exe.bytes();
  const ProgramImage image = imageOf(parseExeProgram(file));
  EXPECT_EQ(image.module.size(), 0x234u);
  EXPECT_EQ(image.minParagraphs, 0x24u + 0x20u);
  EXPECT_EQ(image.maxParagraphs, 0x24u + 0x40u);
}

TEST(ExeLoader, FullLastPageAndTheZmSignature) {
  ExeFile exe;
  exe.module = Bytes(512 - 32, 0x90);  // header of 32 bytes: the image is exactly one page
  Bytes file = exe.bytes();
  ASSERT_EQ(file.size(), 512u);
  file[0] = 'Z';
  file[1] = 'M';
  EXPECT_EQ(imageOf(parseExeProgram(file)).module.size(), 480u);
}

TEST(ExeLoader, RejectsMalformedFiles) {
  struct Case {
    const char* what;
    Bytes file;
    std::string reason;
  };
  ExeFile relocationPastImage;
  relocationPastImage.module = Bytes(0x40, 0x90);
  relocationPastImage.relocations = {{0, 0x10}, {3, 0x0F}};  // 003Fh: its word's high byte is past
  ExeFile tableOutside;
  tableOutside.patches = {{mz::RELOCATION_COUNT, 40}};
  ExeFile imageOutside;
  imageOutside.patches = {{mz::PAGE_COUNT, 3}};
  ExeFile headerOutside;
  headerOutside.patches = {{mz::HEADER_PARAGRAPHS, 0x20}};
  ExeFile headerTooSmall;
  headerTooSmall.patches = {{mz::HEADER_PARAGRAPHS, 1}};
  const Case cases[] = {
      {"no signature", Bytes(64, 0x90), "bad signature (no MZ header)"},
      {"truncated header", Bytes{'M', 'Z', 0, 0, 1, 0},
       "header outside the file (6 bytes, the MZ header needs 28)"},
      {"header past the file", headerOutside.bytes(),
       "header outside the file (header of 512 bytes, image ending at 132, file of 132)"},
      {"header shorter than its fixed part", headerTooSmall.bytes(),
       "header outside the file (header of 16 bytes, image ending at 132, file of 132)"},
      {"image past the file", imageOutside.bytes(),
       "image outside the file (it ends at byte 1156, the file has 132)"},
      {"relocation table past the file", tableOutside.bytes(),
       "relocation table outside the file (40 entries at byte 28)"},
      {"relocation past the image", relocationPastImage.bytes(),
       "relocation 1 outside the image (0003:000F, the image has 64 bytes)"},
  };
  for (const Case& c : cases) EXPECT_EQ(reasonOf(parseExeProgram(c.file)), c.reason) << c.what;
}

TEST(ProgramLoader, TellsTheKindBySignatureThenByName) {
  const Bytes mz = ExeFile{}.bytes();
  const Bytes plain(32, 0x90);
  EXPECT_EQ(imageOf(parseProgram(mz, "prog.com")).kind, ProgramKind::exe);
  EXPECT_EQ(imageOf(parseProgram(mz, "prog")).kind, ProgramKind::exe);
  EXPECT_EQ(imageOf(parseProgram(plain, "prog.com")).kind, ProgramKind::com);
  EXPECT_EQ(imageOf(parseProgram(plain, "dir.exe/prog")).kind, ProgramKind::com);
  EXPECT_EQ(reasonOf(parseProgram(plain, "PROG.Exe")), "bad signature (no MZ header)");
}

}  // namespace
}  // namespace rts86::host
