#pragma once
// One installed copy of the module, seen from C++: a view of its image in the emulated
// memory. All of the module's state lives in that image; this object holds only where
// the image is and whom to call for DOS, so a second installation is simply a second
// view of another image.

#include <bit>
#include <cstdint>
#include <cstring>

#include "machine/AddressSpace.h"
#include "machine/CallerContext.h"
#include "resident/Dos.h"
#include "resident/Leave.h"
#include "resident/ResidentLayout.h"
#include "resident/ServiceTable.h"

namespace rts86 {

class Resident {
 public:
  Resident(AddressSpace& memory, Dos& dos, uint16_t codeSegment)
      : memory_(&memory),
        dos_(&dos),
        codeSegment_(codeSegment),
        interruptWords_(memory.data() + AddressSpace::linear(codeSegment, 0)),
        interruptWordMarks_(memory.codeMap() + AddressSpace::linear(codeSegment, 0)) {}

  AddressSpace& memory() const { return *memory_; }
  Dos& dos() const { return *dos_; }
  uint16_t codeSegment() const { return codeSegment_; }
  uint16_t dataSegment() const { return entryWord(layout::RESIDENT_DS); }

  // Words of the code segment and of the data segment.
  uint16_t code16(uint16_t offset) const { return memory_->read16(codeSegment_, offset); }
  void setCode16(uint16_t offset, uint16_t value) const {
    memory_->write16(codeSegment_, offset, value);
  }
  uint8_t code8(uint16_t offset) const { return memory_->read8(codeSegment_, offset); }
  void setCode8(uint16_t offset, uint8_t value) const {
    memory_->write8(codeSegment_, offset, value);
  }
  uint16_t data16(uint16_t offset) const { return memory_->read16(dataSegment(), offset); }
  void setData16(uint16_t offset, uint16_t value) const {
    memory_->write16(dataSegment(), offset, value);
  }
  uint8_t data8(uint16_t offset) const { return memory_->read8(dataSegment(), offset); }
  void setData8(uint16_t offset, uint8_t value) const {
    memory_->write8(dataSegment(), offset, value);
  }

  // The interrupt-time words.
  uint16_t clientDs() const { return entryWord(layout::CLIENT_DS); }
  uint16_t returnTargetOffset() const { return entryWord(layout::RETURN_TARGET); }
  uint16_t returnTargetSegment() const { return entryWord(layout::RETURN_TARGET + 2); }

  // Interrupt 60h. Stores the client's DS and return address, hands the client's SI
  // over in AX and SI = 2 x ServiceId, and runs the handler of the ServiceTable.
  Leave serviceEntry(CallerContext& ctx) const {
    // The registers first: the stores into the image could otherwise be taken to change
    // them.
    Registers& regs = ctx.regs;
    const uint16_t clientDs = regs.ds();
    const uint16_t returnIp = regs.ip;
    const uint16_t returnCs = regs.cs();
    // AL alone: a client has most often just set it as a byte, and a word read of AX
    // would wait for that store to reach the cache.
    uint8_t serviceId;
    std::memcpy(&serviceId, &regs.ax(), 1);
    regs.ds() = dataSegment();
    regs.ax() = regs.si();
    regs.si() = static_cast<uint16_t>(2 * serviceId);
    storeInterruptWords(clientDs, returnIp, returnCs);
    // A number past the table is outside the interface: it returns at once.
    if (serviceId >= SERVICE_COUNT) [[unlikely]] {
      return returnToClient(ctx);
    }
    return serviceHandler(serviceId)(*this, ctx);
  }

  // Interrupt 61h, before every statement. The fast path decrements the countdown and
  // returns; nothing else changes.
  Leave statementEntry(CallerContext& ctx) const;

  // The two return paths of every service: DS = clientDs (returnToClient) or DS as the
  // handler left it (returnKeepingDs), then continue at returnTarget.
  Leave returnToClient(CallerContext& ctx) const {
    ctx.regs.ds() = clientDs();
    return returnKeepingDs(ctx);
  }
  Leave returnKeepingDs(CallerContext& ctx) const {
    ctx.returnIp() = returnTargetOffset();
    ctx.returnCs() = returnTargetSegment();
    return Leave::toClient;
  }

 private:
  // The code segment's first 16 bytes, the interrupt-time words among them, lie at its
  // linear address on whatever the segment, up to FFFFFh at most: they wrap nowhere, so
  // they are read and written in place, a store with one look at the code map.
  static_assert(std::endian::native == std::endian::little);
  static_assert(layout::RESIDENT_DS < layout::CLIENT_DS &&
                layout::RETURN_TARGET == layout::CLIENT_DS + 2 && layout::RETURN_TARGET + 4 <= 16);
  static uint16_t wordAt(const uint8_t* at) {
    uint16_t word;
    std::memcpy(&word, at, 2);
    return word;
  }
  uint16_t entryWord(uint16_t offset) const { return wordAt(interruptWords_ + offset); }
  // The client's DS and return address, stored at CLIENT_DS and RETURN_TARGET.
  void storeInterruptWords(uint16_t ds, uint16_t ip, uint16_t cs) const {
    uint8_t* const at = interruptWords_ + layout::CLIENT_DS;
    const uint8_t* const marks = interruptWordMarks_ + layout::CLIENT_DS;
    const uint32_t dsIp = ds | uint32_t{ip} << 16;
    std::memcpy(at, &dsIp, 4);
    std::memcpy(at + 4, &cs, 2);
    uint32_t marksLow;
    uint16_t marksHigh;
    std::memcpy(&marksLow, marks, 4);
    std::memcpy(&marksHigh, marks + 4, 2);
    if ((marksLow | marksHigh) != 0) [[unlikely]] {
      memory_->wrote(AddressSpace::linear(codeSegment_, layout::CLIENT_DS), 6);
    }
  }

  AddressSpace* memory_;
  Dos* dos_;
  uint16_t codeSegment_;
  // Where the code segment's first bytes lie in the address space, and their code map.
  uint8_t* interruptWords_;
  const uint8_t* interruptWordMarks_;
};

}  // namespace rts86
