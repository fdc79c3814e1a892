/*
 * Compares the main package's folder with the framework's root by whole path components and gives
 * an empty string when it lies there.
 */
#include "os/ycfg/main_source_folder.h"

#include <string_view>

#include "os/yfile/yfile.h"

namespace ycfg::detail {
namespace {

bool Within(std::string_view path, std::string_view root) {
  // The next character must be a slash: with root /src/yx, /src/yx/cmd is inside but /src/yx2 is
  // not.
  return path.starts_with(root) && (path.size() == root.size() || path[root.size()] == '/');
}

}  // namespace

std::string MainSourceFolder() {
  std::string folder = yfile::MainPkgPath();
  return Within(folder, YX_SOURCE_ROOT) ? std::string() : folder;
}

}  // namespace ycfg::detail
