// Prints, one per line: SelfDir, MainPkgPath, MainPkgPath again (the kept
// folder), and what Search finds of this file's name, which lies in no
// folder but the source folder when the program runs elsewhere.
#include <cstdio>

#include "os/yfile/yfile.h"

int main() {
  std::printf("%s\n", yfile::SelfDir().c_str());
  std::printf("%s\n", yfile::MainPkgPath().c_str());
  std::printf("%s\n", yfile::MainPkgPath().c_str());
  auto [found, err] = yfile::Search("main_pkg_path.cc");
  std::printf("%s\n", err ? err->Error().c_str() : found.c_str());
  return 0;
}
