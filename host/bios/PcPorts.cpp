#include "host/bios/PcPorts.h"

#include <cstdio>

namespace rts86::host {
namespace {

constexpr uint16_t PIC_COMMAND = 0x20;
constexpr uint16_t PIC_MASK = 0x21;
constexpr uint16_t PIT_COUNTER0 = 0x40;
constexpr uint16_t PIT_COUNTER2 = 0x42;
constexpr uint16_t PIT_CONTROL = 0x43;
constexpr uint16_t KEYBOARD_DATA = 0x60;
constexpr uint16_t PORT_B = 0x61;
constexpr uint16_t MONO_CRTC_INDEX = 0x3B4;
constexpr uint16_t MONO_CRTC_DATA = 0x3B5;
constexpr uint16_t MONO_STATUS = 0x3BA;
constexpr uint16_t COLOUR_CRTC_INDEX = 0x3D4;
constexpr uint16_t COLOUR_CRTC_DATA = 0x3D5;
constexpr uint16_t COLOUR_STATUS = 0x3DA;

constexpr uint8_t SPEAKER_GATE = 0x01;
constexpr uint8_t SPEAKER_DATA = 0x02;
constexpr uint8_t REFRESH_TOGGLE = 0x10;
constexpr uint8_t TIMER2_OUTPUT = 0x20;
constexpr uint8_t BEL = 0x07;

constexpr uint64_t FRAME_COUNTS = PcClock::PIT_HZ / 70;
constexpr uint64_t LINES = 449;
constexpr uint64_t LINE_COUNTS = FRAME_COUNTS / LINES;
constexpr uint64_t VISIBLE_LINES = 400;
constexpr uint64_t VISIBLE_LINE_COUNTS = LINE_COUNTS * 4 / 5;
constexpr uint8_t STATUS_NOT_DRAWING = 0x01;
constexpr uint8_t STATUS_VERTICAL_RETRACE = 0x08;
// Port 61h's refresh bit toggles every 15 us.
constexpr uint64_t REFRESH_COUNTS = 18;

}  // namespace

uint8_t Pc::Ports::displayStatus(uint64_t counts) {
  const uint64_t inFrame = counts % FRAME_COUNTS;
  const uint64_t line = inFrame / LINE_COUNTS;
  if (line >= VISIBLE_LINES) return STATUS_NOT_DRAWING | STATUS_VERTICAL_RETRACE;
  return inFrame % LINE_COUNTS >= VISIBLE_LINE_COUNTS ? STATUS_NOT_DRAWING : 0;
}

uint8_t Pc::Ports::in8(uint16_t port) {
  PcTimer& timer = pc_.timer();
  switch (port) {
    case PIC_COMMAND:
      return timer.readPicCommand();
    case PIC_MASK:
      return timer.readPicMask();
    case PIT_COUNTER0:
    case PIT_COUNTER0 + 1:
    case PIT_COUNTER2:
      return timer.readCounter(static_cast<uint8_t>(port - PIT_COUNTER0));
    case PIT_CONTROL:
      return 0xFF;  // write-only
    case KEYBOARD_DATA:
      return pc_.keyboard().lastScanCode();
    case PORT_B: {
      pc_.clock().notePoll();
      uint8_t value = portB_ & static_cast<uint8_t>(~(REFRESH_TOGGLE | TIMER2_OUTPUT));
      if ((pc_.clock().now() / REFRESH_COUNTS) & 1) value |= REFRESH_TOGGLE;
      if (timer.speakerOutput()) value |= TIMER2_OUTPUT;
      return value;
    }
    case COLOUR_STATUS:
    case MONO_STATUS:
      pc_.clock().notePoll();
      return displayStatus(pc_.clock().now());
    case COLOUR_CRTC_INDEX:
    case MONO_CRTC_INDEX:
      return crtcIndex_;
    case COLOUR_CRTC_DATA:
    case MONO_CRTC_DATA:
      return crtc_[crtcIndex_ % crtc_.size()];
    default:
      unknown(port);
      return 0xFF;
  }
}

void Pc::Ports::out8(uint16_t port, uint8_t value) {
  PcTimer& timer = pc_.timer();
  switch (port) {
    case PIC_COMMAND:
      timer.writePicCommand(value);
      return;
    case PIC_MASK:
      timer.writePicMask(value);
      return;
    case PIT_COUNTER0:
    case PIT_COUNTER0 + 1:
    case PIT_COUNTER2:
      timer.writeCounter(static_cast<uint8_t>(port - PIT_COUNTER0), value);
      return;
    case PIT_CONTROL:
      timer.writeControl(value);
      return;
    case KEYBOARD_DATA:
      return;  // commands to the keyboard: nothing to do
    case PORT_B: {
      const uint8_t on = SPEAKER_GATE | SPEAKER_DATA;
      const bool beep = (value & on) == on && (portB_ & on) != on;
      portB_ = value;
      if (beep && pc_.options_.displayIsTerminal) pc_.inner_.write(BEL);
      return;
    }
    case COLOUR_CRTC_INDEX:
    case MONO_CRTC_INDEX:
      crtcIndex_ = value;
      return;
    case COLOUR_CRTC_DATA:
    case MONO_CRTC_DATA:
      crtc_[crtcIndex_ % crtc_.size()] = value;
      return;
    case COLOUR_STATUS:
    case MONO_STATUS:
      return;  // the feature control register
    default:
      unknown(port);
  }
}

void Pc::Ports::unknown(uint16_t port) {
  char key[16];
  std::snprintf(key, sizeof key, "port %04X", port);
  char line[80];
  std::snprintf(line, sizeof line,
                "rts86: I/O port %04Xh is not provided (it reads FFh, writes are dropped)\n", port);
  pc_.reportOnce(key, line);
}

}  // namespace rts86::host
