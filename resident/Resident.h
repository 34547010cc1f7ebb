#pragma once
// One installed copy of the module, seen from C++: a view of its image in the emulated
// memory. All of the module's state lives in that image; this object holds only where
// the image is and whom to call for DOS, so a second installation is simply a second
// view of another image.

#include <cstdint>

#include "machine/AddressSpace.h"
#include "machine/CallerContext.h"
#include "resident/Dos.h"
#include "resident/Leave.h"
#include "resident/ResidentLayout.h"

namespace rts86 {

class Resident {
 public:
  Resident(AddressSpace& memory, Dos& dos, uint16_t codeSegment)
      : memory_(&memory), dos_(&dos), codeSegment_(codeSegment) {}

  AddressSpace& memory() const { return *memory_; }
  Dos& dos() const { return *dos_; }
  uint16_t codeSegment() const { return codeSegment_; }
  uint16_t dataSegment() const { return code16(layout::RESIDENT_DS); }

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
  uint16_t clientDs() const { return code16(layout::CLIENT_DS); }
  uint16_t returnTargetOffset() const { return code16(layout::RETURN_TARGET); }
  uint16_t returnTargetSegment() const { return code16(layout::RETURN_TARGET + 2); }

  // Interrupt 60h. Stores the client's DS and return address, hands the client's SI
  // over in AX and SI = 2 x ServiceId, and runs the handler of the ServiceTable.
  Leave serviceEntry(CallerContext& ctx) const;

  // Interrupt 61h, before every statement. The fast path decrements the countdown and
  // returns; nothing else changes.
  Leave statementEntry(CallerContext& ctx) const;

  // The two return paths of every service: DS = clientDs (returnToClient) or DS as the
  // handler left it (returnKeepingDs), then continue at returnTarget.
  Leave returnToClient(CallerContext& ctx) const;
  Leave returnKeepingDs(CallerContext& ctx) const;

 private:
  AddressSpace* memory_;
  Dos* dos_;
  uint16_t codeSegment_;
};

}  // namespace rts86
