#pragma once
// A machine with the module installed and a client ready to call it, without a CPU:
// callService and statement do what the client's INT 60h and INT 61h would.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "machine/AddressSpace.h"
#include "machine/CallerContext.h"
#include "machine/Registers.h"
#include "resident/Resident.h"
#include "resident/ResidentImage.h"
#include "tests/support/ScriptedDos.h"

namespace rts86::testing {

class ModuleFixture : public ::testing::Test {
 protected:
  static constexpr uint16_t kPsp = 0x0100;
  static constexpr uint16_t kClientCs = 0x2000;
  static constexpr uint16_t kClientDs = 0x3000;
  static constexpr uint16_t kClientSs = 0x4000;
  static constexpr uint16_t kClientEs = 0x5000;
  static constexpr uint16_t kClientSp = 0x8000;
  static constexpr uint16_t kCallIp = 0x1234;  // the instruction after the client's INT

  ModuleFixture();

  // Lays and starts the module with its prefix at `psp` and an allocation ending
  // `paragraphs` past the prefix. Returns the installed view.
  Resident install(uint16_t psp = kPsp, uint16_t paragraphs = 0x1000);

  // INT 60h with AL = serviceId and the current registers. The return address is
  // kClientCs:kCallIp unless set otherwise.
  Leave callService(uint8_t serviceId);
  // INT 61h with the current registers.
  Leave statement();

  // The client's registers before a service call, marked so that a register the service
  // must leave alone shows if it changed; DS and SP are put back too, since a stop of an
  // earlier case may have left others.
  static constexpr uint16_t kMarkedBx = 0x0BB0, kMarkedCx = 0x0CC0, kMarkedSi = 0x0510,
                            kMarkedDi = 0x0D10, kMarkedBp = 0x0B90;
  void markClientRegisters(uint16_t flags);
  // What every service that returns leaves: SP back as before its operands were pushed,
  // DS, ES and SS the client's, and the client's return address.
  void expectOperandsRemovedAndSegmentsKept() const;

  CallerContext ctx() { return CallerContext{regs, memory}; }
  void pushWord(uint16_t w) { ctx().push(w); }
  // A REAL, LONG or DOUBLE pushed high word first, so it lies in memory order.
  void push32(uint32_t v);
  void push64(uint64_t v);
  // Bytes at segment:offset.
  void poke(uint16_t segment, uint16_t offset, const std::string& bytes);
  std::string peek(uint16_t segment, uint16_t offset, uint16_t length) const;

  AddressSpace memory;
  Registers regs;
  ScriptedDos dos{memory};
  Resident resident{memory, dos, residentCodeSegment(kPsp)};
  uint16_t returnIp = kCallIp;
  uint16_t returnCs = kClientCs;
};

}  // namespace rts86::testing
