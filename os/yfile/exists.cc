/*
 * Tells whether stat can reach a path; a dangling link counts as absent.
 */
#include <sys/stat.h>

#include <string>

#include "os/yfile/yfile.h"

namespace yfile {

bool Exists(std::string_view path) {
  if (path.empty()) return false;
  const std::string p(path);
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}

}  // namespace yfile
