#include "internal/fileinfo/fileinfo.h"

namespace fileinfo {

Info New(std::string name, std::int64_t size, FileMode mode, std::chrono::system_clock::time_point modTime) {
  return Info(std::move(name), size, mode, modTime);
}

}  // namespace fileinfo
