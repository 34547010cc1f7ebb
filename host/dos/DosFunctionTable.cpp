#include <array>
#include <utility>

#include "host/dos/DosFunctions.h"

namespace rts86::host {
namespace {

constexpr std::pair<uint8_t, DosFunction> kProvided[] = {
    {0x00, endProgram},
    {0x01, readKeyWithEcho},
    {0x02, writeCharacter},
    {0x06, directConsole},
    {0x07, readKeyRaw},
    {0x08, readKeyNoEcho},
    {0x09, writeDollarString},
    {0x0A, readBufferedLine},
    {0x0B, inputStatus},
    {0x0C, flushThenRead},
    {0x19, currentDrive},
    {0x25, setVector},
    {0x2A, getDate},
    {0x2C, getTime},
    {0x30, dosVersion},
    {0x35, getVector},
    {0x3F, readHandle},
    {0x40, writeHandle},
    {0x48, allocateMemory},
    {0x49, freeMemory},
    {0x4A, resizeMemory},
    {0x4C, terminateProgram},
    {0x4D, returnCode},
    // Processes, the environment's neighbours, the system.
    {0x29, parseFileName},
    {0x2B, setDate},
    {0x2D, setTime},
    {0x2E, setVerify},
    {0x31, keepProcess},
    {0x33, breakCheck},
    {0x37, switchCharacter},
    {0x38, countryInfo},
    {0x4B, execProgram},
    {0x50, setProcess},
    {0x51, getProcess},
    {0x54, getVerify},
    {0x58, allocationStrategy},
    {0x59, extendedError},
    {0x62, getProcess},
    {0x63, leadByteTable},
    {0x65, extendedCountryInfo},
    {0x66, codePage},
    // Files, folders and drives.
    {0x0D, resetDisks},
    {0x0E, selectDrive},
    {0x1A, setDta},
    {0x1B, defaultDriveAllocation},
    {0x1C, driveAllocation},
    {0x2F, getDta},
    {0x36, freeSpace},
    {0x39, makeFolder},
    {0x3A, removeFolder},
    {0x3B, changeFolder},
    {0x3C, createHandle},
    {0x3D, openHandle},
    {0x3E, closeHandle},
    {0x41, deleteFile},
    {0x42, seekHandle},
    {0x43, fileAttributes},
    {0x44, ioctl},
    {0x45, duplicateHandle},
    {0x46, forceDuplicateHandle},
    {0x47, currentFolder},
    {0x4E, findFirst},
    {0x4F, findNext},
    {0x56, renameFile},
    {0x57, fileDateTime},
    {0x5A, createTemporary},
    {0x5B, createNewHandle},
    {0x67, setHandleCount},
    {0x68, commitFile},
    {0x6C, extendedOpen},
    // The file control blocks of DOS 1 programs.
    {0x0F, openFcb},
    {0x10, closeFcb},
    {0x11, findFirstFcb},
    {0x12, findNextFcb},
    {0x13, deleteFcb},
    {0x14, sequentialRead},
    {0x15, sequentialWrite},
    {0x16, createFcb},
    {0x17, renameFcb},
    {0x21, randomRead},
    {0x22, randomWrite},
    {0x23, fcbFileSize},
    {0x24, setRandomRecord},
    {0x27, randomBlockRead},
    {0x28, randomBlockWrite},
};

constexpr std::array<DosFunction, 256> kTable = [] {
  std::array<DosFunction, 256> table{};
  for (const auto& [number, function] : kProvided) table[number] = function;
  return table;
}();

}  // namespace

DosFunction dosFunction(uint8_t number) {
  return kTable[number];
}

}  // namespace rts86::host
