#include "examples/EmbeddedPrograms.h"

#include <algorithm>

namespace rts86 {

const EmbeddedProgram* findEmbeddedProgram(std::string_view name) {
  const auto programs = embeddedPrograms();
  const auto found = std::find_if(programs.begin(), programs.end(),
                                  [name](const EmbeddedProgram& p) { return p.name == name; });
  return found == programs.end() ? nullptr : &*found;
}

}  // namespace rts86
