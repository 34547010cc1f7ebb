# cmake -DOUTPUT=file.cpp -DPROGRAMS="name|file|name|file..." -P EmbedPrograms.cmake
# Writes a C++ source that defines rts86::embeddedPrograms() over the files' bytes.

string(REPLACE "|" ";" pairs "${PROGRAMS}")
list(LENGTH pairs count)
math(EXPR last "${count} - 1")

set(arrays "")
set(entries "")
set(index 0)
foreach(i RANGE 0 ${last} 2)
  math(EXPR j "${i} + 1")
  list(GET pairs ${i} name)
  list(GET pairs ${j} file)
  file(READ ${file} hex HEX)
  string(LENGTH "${hex}" digits)
  if(digits EQUAL 0)
    message(FATAL_ERROR "${file} is empty")
  endif()
  # 0xNN, sixteen bytes (32 digits) a line.
  set(bytes "")
  foreach(start RANGE 0 ${digits} 32)
    string(SUBSTRING "${hex}" ${start} 32 line)
    if(NOT line STREQUAL "")
      string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1, " line "${line}")
      string(STRIP "${line}" line)
      string(APPEND bytes "    ${line}\n")
    endif()
  endforeach()
  string(APPEND arrays "const uint8_t kProgram${index}[] = {\n${bytes}};\n\n")
  string(APPEND entries "    {\"${name}\", kProgram${index}},\n")
  math(EXPR index "${index} + 1")
endforeach()

file(WRITE ${OUTPUT}
"// Generated at build time from the assembled example programs; do not edit.
#include <cstdint>
#include <span>

#include \"examples/EmbeddedPrograms.h\"

namespace rts86 {
namespace {

${arrays}const EmbeddedProgram kPrograms[] = {
${entries}};

}  // namespace

std::span<const EmbeddedProgram> embeddedPrograms() { return kPrograms; }

}  // namespace rts86
")
