#pragma once
// What the FCB functions share: an FCB's name resolved onto the drives, its open file
// in the kernel's FCB file table, the fields DOS fills in when it opens one, and the
// answer in AL.

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <variant>

#include "host/dos/FcbFiles.h"
#include "host/dos/FcbLayout.h"
#include "host/dos/FileAccess.h"
#include "host/dos/Kernel.h"
#include "machine/Registers.h"

namespace rts86::host {

// The kernel's use of an FCB's reserved bytes.
namespace fcb_reserved {
constexpr uint16_t SLOT = 0x18;          // the slot + 1 of an opened FCB; 0 for none
constexpr uint16_t KEY = 0x19;           // 4 bytes
constexpr uint8_t SEARCH_MARK = 0x80;    // in SLOT: a search FCB of 11h
constexpr uint16_t NEXT_ENTRY = 0x1A;    // a search's next entry
constexpr uint16_t FOLDER_TOKEN = 0x1C;  // a search's folder (see SearchFolders.h)
}  // namespace fcb_reserved

// The drive an FCB names (0 = A:), its drive byte 0 meaning the current one; nullopt
// for one that is not there.
std::optional<uint8_t> fcbDrive(Kernel& kernel, const FcbAddress& fcb);

// An FCB's file in the drive's current folder; pathNotFound for a name with wildcards,
// blanks or characters DOS refuses.
std::variant<NamedFile, DosError> locateFcb(Kernel& kernel, const FcbAddress& fcb);

// Opens `named` for an FCB: for reading and writing where the drive and the file allow,
// else for reading; a device as itself.
std::variant<OpenFile, DosError> openFcbFile(const NamedFile& named);

// Enters `file` in the FCB file table and marks the FCB with its slot.
void attachFcb(Kernel& kernel, const FcbAddress& fcb, const OpenFile& file);
// The slot an FCB is marked with; nullopt for none.
std::optional<FcbSlot> fcbSlot(const AddressSpace& memory, const FcbAddress& fcb);
void detachFcb(AddressSpace& memory, const FcbAddress& fcb);

// The open file of an FCB for a read or a write: its slot's, or opened again by its
// name when the slot was given to another file. nullptr when it cannot be opened.
OpenFile* fileOfFcb(Kernel& kernel, const FcbAddress& fcb);

// What 0Fh and 16h fill in: the drive byte made explicit, block 0, records of 128
// bytes, the file's size, date and time.
void fillOpenedFcb(Kernel& kernel, const FcbAddress& fcb, uint8_t drive, const OpenFile& file);

// Sets AL; a failure (FFh) is kept as the extended error `why` for 59h.
DosOutcome answerFcb(Kernel& kernel, Registers& regs, uint8_t result,
                     DosError why = DosError::none);

}  // namespace rts86::host
