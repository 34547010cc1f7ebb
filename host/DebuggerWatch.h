#pragma once
// What rts86 notes of the module's debugger, beside the module: the Dos that the
// installed copies call, passing every call on to the machine's DOS. It remembers the
// run-time error whose banner was printed last, so that an error stop that finds no key
// to answer can be reported with its error and location; it follows every location line
// with the text of that source line when a source is given; and it says once a program,
// on the diagnostics stream, when a location's procedure record cannot be one. The
// console bytes of the module are unchanged unless a source is given.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "host/console/ConsoleDevice.h"
#include "machine/AddressSpace.h"
#include "resident/Dos.h"

namespace rts86::host {

class DebuggerWatch final : public Dos {
 public:
  DebuggerWatch(Dos& dos, AddressSpace& memory, ConsoleDevice& console, std::ostream& diagnostics)
      : dos_(dos), memory_(memory), console_(console), diagnostics_(diagnostics) {}

  // The source lines, as DOS bytes without their line ends: line N of the debug tables
  // is lines[N - 1]. Empty: no source lines are shown.
  void setSourceLines(std::vector<std::string> lines) { sourceLines_ = std::move(lines); }

  // A new program starts: what was noted of the one before is forgotten.
  void beginProgram(std::string programName);

  // The error and the location of the error stop whose key read found no key, as
  // "run-time error "TEXT" in NAME at line N"; nullopt if none did.
  const std::optional<std::string>& unansweredErrorStop() const { return unanswered_; }

  std::optional<uint8_t> readKeyWithEcho() override;
  void writeChar(uint8_t c) override { dos_.writeChar(c); }
  std::optional<uint8_t> pollKey() override { return dos_.pollKey(); }
  void writeDollarText(uint16_t segment, uint16_t offset) override;
  void terminate(uint8_t status) override { dos_.terminate(status); }
  void keepResident(uint16_t pspSegment, uint16_t bytes) override {
    dos_.keepResident(pspSegment, bytes);
  }
  void locationShown(uint16_t segment, uint16_t anchor, uint16_t returnOffset) override;

 private:
  struct Banner {
    uint16_t codeSegment;
    std::string text;
  };

  Dos& dos_;
  AddressSpace& memory_;
  ConsoleDevice& console_;
  std::ostream& diagnostics_;
  std::vector<std::string> sourceLines_;
  std::string programName_;
  std::optional<Banner> lastBanner_;
  std::optional<std::string> unanswered_;
  bool badRecordReported_ = false;
};

}  // namespace rts86::host
