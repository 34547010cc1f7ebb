#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kUsage =
    "usage: rts86 [options] PROGRAM [ARGS...]\n"
    "       rts86 --help | --version\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("rts86 %s\n", RTS86_VERSION);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  std::fputs(kUsage, stderr);
  return 125;
}
