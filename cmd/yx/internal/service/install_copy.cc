#include "cmd/yx/internal/service/service.h"
#include "internal/platform/platform.h"
#include "os/yfile/yfile.h"

namespace service {

std::string BinaryFileName() { return "yx" + std::string(platform::kExeExtension); }

rt::error InstallCopy(const std::string& path) {
  // CopyFile writes a new file beside the target and renames it over it.
  return yfile::CopyFile(yfile::SelfPath(), path, 0755);
}

}  // namespace service
