// Interrupt 21h's FCB functions that take wildcards: find first and next (11h, 12h),
// delete (13h) and rename (17h), in the current folder of the FCB's drive. A '?' of the
// FCB's name matches any character; in 17h's new name it keeps the old name's.
// AL = 00h done, FFh nothing found or done.

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/dos/DirectorySearch.h"
#include "host/dos/DosFunctions.h"
#include "host/dos/FcbAccess.h"
#include "host/dos/HostErrors.h"

namespace rts86::host {
namespace {

constexpr char WILDCARD = '?';

// A directory entry as 11h writes it to the DTA after the drive byte.
namespace entry {
constexpr uint16_t ATTRIBUTES = 0x0B;
constexpr uint16_t TIME = 0x16;
constexpr uint16_t DATE = 0x18;
constexpr uint16_t SIZE = 0x1C;
constexpr uint16_t LENGTH = 0x20;
}  // namespace entry

// What an FCB asks for, worked out anew on each call: the drive with its current folder, the
// pattern and the attributes. searchOf leaves the folder's entries empty.
struct Search {
  FcbAddress fcb;
  SearchFolder where;
  PaddedName pattern;
  uint8_t attributes = 0;
};

// The FCB's name as a pattern: a '*' fills the rest of its part with '?', as DOS 3 takes
// it.
PaddedName patternOf(PaddedName name) {
  constexpr size_t NAME_PART = 8;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] != '*') continue;
    const size_t end = i < NAME_PART ? NAME_PART : name.size();
    for (; i < end; ++i) name[i] = WILDCARD;
    // Takes back the step the outer loop is about to make. Without it, a '*' in the name would
    // skip index 8, and a '*' at the start of the extension would go unseen.
    --i;
  }
  return name;
}

// Fails only for a drive that is not there. A plain FCB searches with attributes 0, since only the
// extended prefix can ask for more.
std::optional<Search> searchOf(Kernel& kernel, const FcbAddress& fcb) {
  const auto drive = fcbDrive(kernel, fcb);
  if (!drive) return std::nullopt;
  Search search{fcb,
                {*drive, kernel.drives().drive(*drive)->currentFolder()},
                patternOf(fcbPaddedName(kernel.memory(), fcb)),
                fcb.extended ? fcb.attributes : uint8_t{0}};
  // The volume label is the root's, found from any folder.
  if (search.attributes == attribute::VOLUME) search.where.folder.clear();
  return search;
}

// What 11h and 12h give: an unopened FCB of the entry in the DTA, extended if the
// search's was; the search's place kept in its own FCB.
DosOutcome continueSearch(Kernel& kernel, Registers& regs, const Search& search,
                          const SearchFolder& where, uint16_t index, uint16_t token) {
  // Looks from `index` on and yields the entry with the index at which the next call is to start.
  const auto found = findEntry(where, search.pattern, search.attributes, index);
  // Returns before anything is written, so a failed search leaves both the DTA and the search's
  // FCB as they were.
  if (!found) return answerFcb(kernel, regs, fcb::FAILED, DosError::noMoreFiles);
  AddressSpace& memory = kernel.memory();
  const uint16_t segment = kernel.dtaSegment();
  auto at = kernel.dtaOffset();
  // Captures `at` by reference: each time `at` moves on below, the offsets given to `put` count
  // from the new place.
  const auto put = [&](uint16_t offset, uint8_t value) {
    memory.write8(segment, static_cast<uint16_t>(at + offset), value);
  };
  if (search.fcb.extended) {
    put(0, fcb::EXTENDED_FLAG);
    for (uint16_t i = 1; i < fcb::EXTENDED_ATTRIBUTES; ++i) put(i, 0);
    put(fcb::EXTENDED_ATTRIBUTES, found->first.attributes);
    at = static_cast<uint16_t>(at + fcb::EXTENDED_PREFIX);
  }
  put(fcb::DRIVE, static_cast<uint8_t>(search.where.drive + 1));
  // The entry's offsets count from behind the drive byte. The size at 1Ch thus lies at DTA + 1Dh,
  // or at DTA + 24h behind an extended prefix.
  at = static_cast<uint16_t>(at + 1);
  // Clears the whole entry first, so that the bytes not set below do not keep what the DTA held
  // before.
  for (uint16_t i = 0; i < entry::LENGTH; ++i) put(i, 0);
  writePaddedName(memory, segment, at, paddedEntryName(found->first.name));
  put(entry::ATTRIBUTES, found->first.attributes);
  // The stamp holds the time in its low word and the date in its high word.
  memory.write16(segment, static_cast<uint16_t>(at + entry::TIME),
                 static_cast<uint16_t>(found->first.stamp));
  memory.write16(segment, static_cast<uint16_t>(at + entry::DATE),
                 static_cast<uint16_t>(found->first.stamp >> 16));
  write32(memory, segment, static_cast<uint16_t>(at + entry::SIZE), found->first.size);

  const FcbAddress& own = search.fcb;
  // The mark tells 12h that the reserved bytes hold a search's place and not an open file's key,
  // which uses some of the same bytes. It cannot be mistaken for a slot: the table's 16 slots are
  // marked 1 to 16.
  memory.write8(own.segment, own.at(fcb_reserved::SLOT), fcb_reserved::SEARCH_MARK);
  memory.write16(own.segment, own.at(fcb_reserved::NEXT_ENTRY), found->second);
  memory.write16(own.segment, own.at(fcb_reserved::FOLDER_TOKEN), token);
  return answerFcb(kernel, regs, fcb::DONE);
}

// The files (and, when the search asks for them, folders) of a folder that a pattern
// takes, with the folder's host path.
struct Matches {
  std::string folder;
  std::vector<DirectoryEntry> entries;
};

// An empty list is a valid result and means that nothing matched; nullopt means that the folder
// could not be found or listed. The callers answer the two with different errors.
std::optional<Matches> matchesOf(const Drive& drive, const Search& search) {
  auto location = drive.locate(search.where.folder);
  if (!std::holds_alternative<HostLocation>(location)) return std::nullopt;
  Matches matches{std::get<HostLocation>(location).path, {}};
  auto listed = drive.list(matches.folder);
  if (!listed) return std::nullopt;
  const bool folders = (search.attributes & attribute::FOLDER) != 0;
  for (DirectoryEntry& found : *listed) {
    if (S_ISDIR(found.info.st_mode) && !folders) continue;
    // Both sides are in padded form, so the comparison goes position by position over eleven
    // characters.
    if (!matchesPattern(search.pattern, padName(found.dosName))) continue;
    matches.entries.push_back(std::move(found));
  }
  return matches;
}

// The owner's missing write bit is DOS's read-only attribute. Folders are left out of this test,
// so their mode never stops a rename.
bool readOnlyEntry(const DirectoryEntry& found) {
  return !S_ISDIR(found.info.st_mode) && (found.info.st_mode & S_IWUSR) == 0;
}

// 17h's new name for `old`: the new name's characters, its '?' keeping the old name's.
std::optional<std::string> renamedName(const PaddedName& old, const PaddedName& wanted) {
  PaddedName name;
  for (size_t i = 0; i < name.size(); ++i) name[i] = wanted[i] == WILDCARD ? old[i] : wanted[i];
  const std::string text = unpadName(name);
  const auto normal = normalizeComponent(text);
  // A name is taken only if normalizing leaves it unchanged, so the file never gets another name
  // than the one asked for. Device names are refused, as they would afterwards reach the device
  // and not the file.
  if (!normal || *normal != text || deviceNamed(text)) return std::nullopt;
  return text;
}

DosError renameEntry(const Drive& drive, const Search& search, const DirectoryEntry& found,
                     const PaddedName& wanted) {
  const auto name = renamedName(padName(found.dosName), wanted);
  if (!name || readOnlyEntry(found)) return DosError::accessDenied;
  // Must come before the lookup below, which would find the file itself under the target name and
  // refuse the rename.
  if (*name == found.dosName) return DosError::none;
  DosComponents target = search.where.folder;
  target.push_back(*name);
  auto location = drive.locate(target);
  if (!std::holds_alternative<HostLocation>(location)) return DosError::pathNotFound;
  const HostLocation& where = std::get<HostLocation>(location);
  if (where.exists) return DosError::accessDenied;
  // Opens the folder of the new name. The file stays in its folder, so this one descriptor serves
  // for both names in the rename. A failure comes back as a negated errno in `fd`.
  Drive::Parent parent = drive.openParent(where.path);
  if (parent.fd < 0) return dosErrorOf(-parent.fd, DosError::pathNotFound);
  // RENAME_NOREPLACE makes the host refuse a target that came into being after the check above,
  // where a plain rename would silently replace it.
  const int result = ::renameat2(parent.fd, found.hostName.c_str(), parent.fd, parent.name.c_str(),
                                 RENAME_NOREPLACE);
  // Saved now, because the close that follows may overwrite errno.
  const int error = errno;
  ::close(parent.fd);
  if (result == 0) return DosError::none;
  return error == EEXIST ? DosError::accessDenied : dosErrorOf(error, DosError::fileNotFound);
}

}  // namespace

// 11h reads the folder once and stores that listing under a token; 12h goes on through the same
// listing, so the indexes kept in the FCB stay meaningful even when files come and go meanwhile.
DosOutcome findFirstFcb(Kernel& kernel, Registers& regs) {
  const auto search = searchOf(kernel, fcbAt(kernel.memory(), regs.ds(), regs.dx()));
  if (!search) return answerFcb(kernel, regs, fcb::FAILED, DosError::invalidDrive);
  const Drive& drive = *kernel.drives().drive(search->where.drive);
  // A copy, because it is given its entries and then moved into the kernel's table, while `search`
  // is still needed for the pattern and the attributes.
  SearchFolder where = search->where;
  auto folder = drive.locate(where.folder);
  auto listed = std::holds_alternative<HostLocation>(folder)
                    ? drive.list(std::get<HostLocation>(folder).path)
                    : std::nullopt;
  if (!listed) return answerFcb(kernel, regs, fcb::FAILED, DosError::pathNotFound);
  where.entries = std::move(*listed);
  const uint16_t token = kernel.searchFolders().tokenOf(std::move(where));
  // The search goes on with the stored listing, not with `where`, which has been moved from.
  return continueSearch(kernel, regs, *search, *kernel.searchFolders().folderOf(token), 0, token);
}

// Pattern and attributes are read from the FCB again on each call; only the listing and the place
// in it come from the reserved bytes.
DosOutcome findNextFcb(Kernel& kernel, Registers& regs) {
  AddressSpace& memory = kernel.memory();
  const FcbAddress fcb = fcbAt(memory, regs.ds(), regs.dx());
  const auto search = searchOf(kernel, fcb);
  const uint16_t token = memory.read16(fcb.segment, fcb.at(fcb_reserved::FOLDER_TOKEN));
  const SearchFolder* where = kernel.searchFolders().folderOf(token);
  // The program can change its FCB between calls, so the place is used only if the search mark is
  // there, the token still leads to a listing, and that listing is of the FCB's drive. Otherwise
  // the search simply ends with no more files.
  if (!search ||
      memory.read8(fcb.segment, fcb.at(fcb_reserved::SLOT)) != fcb_reserved::SEARCH_MARK ||
      !where || where->drive != search->where.drive) {
    return answerFcb(kernel, regs, fcb::FAILED, DosError::noMoreFiles);
  }
  const uint16_t index = memory.read16(fcb.segment, fcb.at(fcb_reserved::NEXT_ENTRY));
  return continueSearch(kernel, regs, *search, *where, index, token);
}

DosOutcome deleteFcb(Kernel& kernel, Registers& regs) {
  const auto search = searchOf(kernel, fcbAt(kernel.memory(), regs.ds(), regs.dx()));
  if (!search) return answerFcb(kernel, regs, fcb::FAILED, DosError::invalidDrive);
  const Drive& drive = *kernel.drives().drive(search->where.drive);
  if (drive.readOnly()) return answerFcb(kernel, regs, fcb::FAILED, DosError::accessDenied);
  Search files = *search;
  // With the bit cleared, matchesOf leaves folders out of the list, even when an extended FCB asks
  // for them.
  files.attributes &= static_cast<uint8_t>(~attribute::FOLDER);  // 13h deletes files only
  const auto matches = matchesOf(drive, files);
  if (!matches) return answerFcb(kernel, regs, fcb::FAILED, DosError::pathNotFound);
  // Stays as it is when nothing matches; otherwise the last failure replaces it. It is reported
  // only if no file at all was deleted.
  DosError why = DosError::fileNotFound;
  unsigned deleted = 0;
  // Files are removed by their host names relative to this descriptor, so the folder's path is
  // resolved once and not for each file.
  const int folder = drive.openHost(matches->folder, O_PATH | O_DIRECTORY);
  for (const DirectoryEntry& found : matches->entries) {
    if (readOnlyEntry(found)) {
      why = DosError::accessDenied;
      continue;
    }
    if (folder >= 0 && ::unlinkat(folder, found.hostName.c_str(), 0) == 0) {
      ++deleted;
    } else {
      why = dosErrorOf(errno, DosError::fileNotFound);
    }
  }
  if (folder >= 0) ::close(folder);
  // One deleted file is enough for success: with A.TXT deleted and B.TXT read-only, *.TXT answers
  // 00h.
  return deleted != 0 ? answerFcb(kernel, regs, fcb::DONE)
                      : answerFcb(kernel, regs, fcb::FAILED, why);
}

DosOutcome renameFcb(Kernel& kernel, Registers& regs) {
  const FcbAddress fcb = fcbAt(kernel.memory(), regs.ds(), regs.dx());
  const auto search = searchOf(kernel, fcb);
  if (!search) return answerFcb(kernel, regs, fcb::FAILED, DosError::invalidDrive);
  const Drive& drive = *kernel.drives().drive(search->where.drive);
  if (drive.readOnly()) return answerFcb(kernel, regs, fcb::FAILED, DosError::accessDenied);
  // The search's attributes are passed on unchanged, so folders are renamed too when an extended
  // FCB asks for them.
  const auto matches = matchesOf(drive, *search);
  if (!matches) return answerFcb(kernel, regs, fcb::FAILED, DosError::pathNotFound);
  if (matches->entries.empty()) {
    return answerFcb(kernel, regs, fcb::FAILED, DosError::fileNotFound);
  }
  // The second name lies at 11h in the same FCB and is read without patternOf, so only a '?' keeps
  // the old character.
  const PaddedName wanted = fcbPaddedName(kernel.memory(), fcb, fcb::NEW_NAME);
  // The list was complete before the first rename, so a file whose new name also fits the pattern
  // is not met a second time.
  for (const DirectoryEntry& found : matches->entries) {
    // DOS stops at the first name it cannot give.
    const DosError error = renameEntry(drive, *search, found, wanted);
    // Files renamed before this one keep their new names; nothing is rolled back.
    if (error != DosError::none) return answerFcb(kernel, regs, fcb::FAILED, error);
  }
  return answerFcb(kernel, regs, fcb::DONE);
}

}  // namespace rts86::host
