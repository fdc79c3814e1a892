/*
 * Builds a file information value, taking over the given name.
 */
#include "internal/fileinfo/fileinfo.h"

namespace fileinfo {

Info New(std::string name, std::int64_t size, FileMode mode, ytime::StdTime modTime) {
  return Info(std::move(name), size, mode, modTime);
}

}  // namespace fileinfo
