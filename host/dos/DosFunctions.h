#pragma once
// The functions of interrupt 21h, one handler each, found by number (AH). Each takes the
// caller's registers and returns them changed as DOS does; CF reports failure where the
// function has one, with the error code in AX.

#include "host/dos/Kernel.h"
#include "machine/Registers.h"

namespace rts86::host {

using DosFunction = DosOutcome (*)(Kernel&, Registers&);

// The handler of function `number`; nullptr for a function the kernel does not provide.
DosFunction dosFunction(uint8_t number);

// Console (ConsoleFunctions.cpp). Those marked ^C look for Ctrl-C first.
DosOutcome readKeyWithEcho(Kernel&, Registers&);  // 01h ^C: AL = key, echoed
DosOutcome writeCharacter(Kernel&, Registers&);   // 02h ^C: DL; AL = DL
DosOutcome directConsole(Kernel&,
                         Registers&);        // 06h: DL = FFh polls (ZF = 1: none), else writes DL
DosOutcome readKeyRaw(Kernel&, Registers&);  // 07h: AL = key, no echo, no ^C
DosOutcome readKeyNoEcho(Kernel&, Registers&);      // 08h ^C: AL = key, no echo
DosOutcome writeDollarString(Kernel&, Registers&);  // 09h ^C: DS:DX up to '$'; AL = '$'
DosOutcome readBufferedLine(Kernel&, Registers&);   // 0Ah ^C: DS:DX = max, count, text, CR
DosOutcome inputStatus(Kernel&, Registers&);        // 0Bh ^C: AL = FFh if a key waits, else 0
DosOutcome flushThenRead(Kernel&, Registers&);      // 0Ch: keys typed ahead dropped, then AL's

// Handles (FileFunctions.cpp). Names are ASCIIZ; a handle is AX on success.
DosOutcome createHandle(Kernel&, Registers&);     // 3Ch: DS:DX name, CX attributes
DosOutcome openHandle(Kernel&, Registers&);       // 3Dh: DS:DX name, AL access
DosOutcome closeHandle(Kernel&, Registers&);      // 3Eh: BX
DosOutcome readHandle(Kernel&, Registers&);       // 3Fh ^C: BX, CX bytes to DS:DX; AX = count read
DosOutcome writeHandle(Kernel&, Registers&);      // 40h ^C: BX, CX bytes from DS:DX; AX = count
DosOutcome deleteFile(Kernel&, Registers&);       // 41h: DS:DX name
DosOutcome seekHandle(Kernel&, Registers&);       // 42h: BX, AL origin, CX:DX; DX:AX = position
DosOutcome fileAttributes(Kernel&, Registers&);   // 43h: AL 0 get / 1 set CX; DS:DX name
DosOutcome ioctl(Kernel&, Registers&);            // 44h: AL subfunction (IoctlFunctions.cpp)
DosOutcome duplicateHandle(Kernel&, Registers&);  // 45h: BX; AX = new handle
DosOutcome forceDuplicateHandle(Kernel&, Registers&);  // 46h: BX onto CX
DosOutcome renameFile(Kernel&, Registers&);            // 56h: DS:DX to ES:DI
DosOutcome fileDateTime(Kernel&, Registers&);          // 57h: AL 0 get / 1 set; CX time, DX date
DosOutcome createTemporary(Kernel&, Registers&);       // 5Ah: DS:DX folder, name appended
DosOutcome createNewHandle(Kernel&, Registers&);       // 5Bh: as 3Ch, failing if it exists
DosOutcome setHandleCount(Kernel&, Registers&);        // 67h: BX handles
DosOutcome commitFile(Kernel&, Registers&);            // 68h: BX
DosOutcome resetDisks(Kernel&, Registers&);            // 0Dh: nothing is held back
DosOutcome extendedOpen(Kernel&, Registers&);          // 6Ch: DS:SI, BX mode, CX attr, DX action

// Folders and drives (DirectoryFunctions.cpp).
DosOutcome selectDrive(Kernel&, Registers&);             // 0Eh: DL drive (0 = A:); AL = letters
DosOutcome currentDrive(Kernel&, Registers&);            // 19h: AL = drive (0 = A:)
DosOutcome setDta(Kernel&, Registers&);                  // 1Ah: DS:DX
DosOutcome getDta(Kernel&, Registers&);                  // 2Fh: ES:BX
DosOutcome defaultDriveAllocation(Kernel&, Registers&);  // 1Bh: AL, CX, DX; DS:BX medium
DosOutcome driveAllocation(Kernel&, Registers&);         // 1Ch: DL drive; as 1Bh
DosOutcome freeSpace(Kernel&, Registers&);               // 36h: DL drive; AX, BX, CX, DX
DosOutcome makeFolder(Kernel&, Registers&);              // 39h: DS:DX
DosOutcome removeFolder(Kernel&, Registers&);            // 3Ah: DS:DX
DosOutcome changeFolder(Kernel&, Registers&);            // 3Bh: DS:DX
DosOutcome currentFolder(Kernel&, Registers&);           // 47h: DL drive, DS:SI 64 bytes
DosOutcome findFirst(Kernel&, Registers&);  // 4Eh: DS:DX pattern, CX attributes; the DTA
DosOutcome findNext(Kernel&, Registers&);   // 4Fh: the DTA

// File control blocks, DS:DX the FCB (FcbFunctions.cpp, FcbTransfer.cpp, FcbSearch.cpp).
// AL = 00h done, FFh failed; the reads and writes as FcbTransfer.cpp says. Records and
// found entries go through the DTA; names with '?' match in the drive's current folder.
DosOutcome openFcb(Kernel&, Registers&);           // 0Fh
DosOutcome closeFcb(Kernel&, Registers&);          // 10h
DosOutcome findFirstFcb(Kernel&, Registers&);      // 11h: an unopened FCB of it in the DTA
DosOutcome findNextFcb(Kernel&, Registers&);       // 12h: the FCB of 11h
DosOutcome deleteFcb(Kernel&, Registers&);         // 13h: every file that matches
DosOutcome sequentialRead(Kernel&, Registers&);    // 14h: at the current block and record
DosOutcome sequentialWrite(Kernel&, Registers&);   // 15h
DosOutcome createFcb(Kernel&, Registers&);         // 16h
DosOutcome renameFcb(Kernel&, Registers&);         // 17h: to the name at offset 11h
DosOutcome randomRead(Kernel&, Registers&);        // 21h: at the random record
DosOutcome randomWrite(Kernel&, Registers&);       // 22h
DosOutcome fcbFileSize(Kernel&, Registers&);       // 23h: the random record = records in it
DosOutcome setRandomRecord(Kernel&, Registers&);   // 24h: from the current block and record
DosOutcome randomBlockRead(Kernel&, Registers&);   // 27h: CX records; CX = records read
DosOutcome randomBlockWrite(Kernel&, Registers&);  // 28h: CX records (0: cut the file there)

// Memory (MemoryFunctions.cpp).
DosOutcome allocateMemory(Kernel&, Registers&);  // 48h: BX paragraphs; AX = segment
DosOutcome freeMemory(Kernel&, Registers&);      // 49h: ES = block
DosOutcome resizeMemory(Kernel&, Registers&);    // 4Ah: ES = block, BX paragraphs

// Processes (ProcessFunctions.cpp).
DosOutcome endProgram(Kernel&, Registers&);        // 00h: ends the program, as INT 20h
DosOutcome terminateProgram(Kernel&, Registers&);  // 4Ch: AL = return code
DosOutcome returnCode(Kernel&, Registers&);        // 4Dh: AX = code and how it ended
DosOutcome keepProcess(Kernel&, Registers&);       // 31h: AL = code, DX paragraphs kept
DosOutcome setProcess(Kernel&, Registers&);        // 50h: BX = prefix segment
DosOutcome getProcess(Kernel&, Registers&);        // 51h, 62h: BX = prefix segment
// 4Bh: AL = 00h runs DS:DX with the parameter block ES:BX, AL = 03h loads an overlay
// (ExecFunction.cpp).
DosOutcome execProgram(Kernel&, Registers&);
// 29h: DS:SI parsed into the FCB at ES:DI by the flags in AL (ParseNameFunction.cpp).
DosOutcome parseFileName(Kernel&, Registers&);

// Interrupt vectors (VectorFunctions.cpp).
DosOutcome setVector(Kernel&, Registers&);  // 25h: vector AL = DS:DX
DosOutcome getVector(Kernel&, Registers&);  // 35h: ES:BX = vector AL

// Date, time and version (SystemFunctions.cpp).
DosOutcome getDate(Kernel&, Registers&);     // 2Ah: CX year, DH month, DL day, AL weekday
DosOutcome getTime(Kernel&, Registers&);     // 2Ch: CH hour, CL minute, DH second, DL 1/100 s
DosOutcome dosVersion(Kernel&, Registers&);  // 30h: AL major, AH minor; BX = CX = 0
DosOutcome setDate(Kernel&, Registers&);     // 2Bh: as 2Ah gives it; AL = 0, FFh invalid
DosOutcome setTime(Kernel&, Registers&);     // 2Dh: as 2Ch gives it; AL = 0, FFh invalid

// Settings (SystemSettings.cpp).
DosOutcome breakCheck(Kernel&, Registers&);          // 33h: AL 00h-02h Ctrl-C check, 05h, 06h
DosOutcome setVerify(Kernel&, Registers&);           // 2Eh: AL = 0 or 1
DosOutcome getVerify(Kernel&, Registers&);           // 54h: AL = the verify flag
DosOutcome switchCharacter(Kernel&, Registers&);     // 37h: AL 00h-03h, DL
DosOutcome allocationStrategy(Kernel&, Registers&);  // 58h: AL 00h-03h, BX
DosOutcome extendedError(Kernel&, Registers&);       // 59h: AX, BH, BL, CH (ExtendedError.cpp)

// Country and code page (CountryFunctions.cpp).
DosOutcome countryInfo(Kernel&, Registers&);          // 38h: DS:DX = 34 bytes, BX = country
DosOutcome leadByteTable(Kernel&, Registers&);        // 63h: DS:SI = the (empty) table
DosOutcome extendedCountryInfo(Kernel&, Registers&);  // 65h: AL 01h-07h, 20h-23h
DosOutcome codePage(Kernel&, Registers&);             // 66h: BX = DX = 437

}  // namespace rts86::host
