#include <array>
#include <utility>

#include "host/dos/DosFunctions.h"

namespace rts86::host {
namespace {

constexpr std::pair<uint8_t, DosFunction> kProvided[] = {
    {0x00, endProgram},        {0x01, readKeyWithEcho},  {0x02, writeCharacter},
    {0x06, directConsole},     {0x07, readKeyRaw},       {0x08, readKeyNoEcho},
    {0x09, writeDollarString}, {0x0A, readBufferedLine}, {0x0B, inputStatus},
    {0x19, currentDrive},      {0x25, setVector},        {0x2A, getDate},
    {0x2C, getTime},           {0x30, dosVersion},       {0x35, getVector},
    {0x3F, readHandle},        {0x40, writeHandle},      {0x48, allocateMemory},
    {0x49, freeMemory},        {0x4A, resizeMemory},     {0x4C, terminateProgram},
    {0x4D, returnCode},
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
