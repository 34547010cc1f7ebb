// IN and OUT: every form reaches the CPU's devices with the right port, width and value;
// without devices a read gives all ones.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/cpu/CpuFixture.h"

namespace rts86::host::test {
namespace {

// Records every access; reads answer with the low byte of the port plus one.
class RecordingPorts : public IoPorts {
 public:
  uint8_t in8(uint16_t port) override {
    log.push_back("in " + hex(port));
    return static_cast<uint8_t>(port + 1);
  }
  void out8(uint16_t port, uint8_t value) override {
    log.push_back("out " + hex(port) + "=" + hex(value));
  }
  std::vector<std::string> log;

 private:
  static std::string hex(unsigned v) {
    char text[8];
    std::snprintf(text, sizeof text, "%X", v);
    return text;
  }
};

class PortTest : public CpuFixture {
 protected:
  RecordingPorts ports;
};

TEST_F(PortTest, WithoutDevicesReadsAreAllOnes) {
  load({0xE4, 0x60, 0x89, 0xC3, 0xED, 0xF4});  // in al,60h; mov bx,ax; in ax,dx; hlt
  regs.ax() = 0x1234;
  runToHalt();
  EXPECT_EQ(regs.bx(), 0x12FF);
  EXPECT_EQ(regs.ax(), 0xFFFF);
}

TEST_F(PortTest, EveryFormReachesTheDevices) {
  cpu.setIoPorts(&ports);
  // in al,61h; out 43h,al; mov dx,3DAh; in al,dx; out dx,al; in ax,dx; out dx,ax; hlt
  load({0xE4, 0x61, 0xE6, 0x43, 0xBA, 0xDA, 0x03, 0xEC, 0xEE, 0xED, 0xEF, 0xF4});
  regs.ax() = 0xAB00;
  runToHalt();
  const std::vector<std::string> expected = {"in 61",  "out 43=62", "in 3DA",     "out 3DA=DB",
                                             "in 3DA", "in 3DB",    "out 3DA=DB", "out 3DB=DC"};
  EXPECT_EQ(ports.log, expected);
  EXPECT_EQ(regs.ax(), 0xDCDB);
}

TEST_F(PortTest, DevicesSeeTheInstructionAfterTheAccess) {
  struct WherePorts : IoPorts {
    explicit WherePorts(Cpu& owner) : cpu(owner) {}
    uint8_t in8(uint16_t) override {
      ip = cpu.regs().ip;
      return 0;
    }
    void out8(uint16_t, uint8_t) override {}
    Cpu& cpu;
    uint16_t ip = 0;
  } where{cpu};
  cpu.setIoPorts(&where);
  load({0x90, 0xE4, 0x20, 0xF4});
  runToHalt();
  EXPECT_EQ(where.ip, kCodeStart + 3);
}

}  // namespace
}  // namespace rts86::host::test
