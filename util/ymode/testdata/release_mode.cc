// Prints the run mode.
#include <cstdio>

#include "util/ymode/ymode.h"

int main() {
  std::printf("%s\n", ymode::Mode().c_str());
  return 0;
}
