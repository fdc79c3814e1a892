// Finding a configuration file by name: the packed resource tree first,
// then the disk, with the supported extensions tried for a name without
// one.
#include <algorithm>
#include <array>
#include <mutex>

#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/rt/format.h"
#include "internal/utils/text.h"
#include "os/ycfg/internal.h"
#include "os/ycfg/main_source_folder.h"
#include "os/yfile/yfile.h"
#include "os/yres/yres.h"
#include "os/yspath/yspath.h"
#include "util/ymode/ymode.h"

namespace ycfg::detail {
namespace {

// Turns a configuration name into the path of one file. FindFile runs LookUp on the name as given
// and, if that fails and the extension is not in this list, once more for each type here. Each
// LookUp goes through the resource tree, then the disk, before the next type is tried, so
// config.toml on disk wins over config.yaml in the resources. The search paths belong to the
// FileState and are touched only under searchMu, which each helper takes and releases by itself. A
// complete miss ends in NotFound, whose code callers test for.
constexpr std::array<std::string_view, 7> supportedFileTypes = {"toml", "yaml", "yml", "json",
                                                                "ini",  "xml",  "properties"};
// Folder and name are joined as plain text, hence the variants with and without slashes: root
// "/srv" needs "/config/" to reach "/srv/config/app.toml", while root "/srv/" needs "config/".
constexpr std::array<std::string_view, 10> resourceTryFolders = {
    "",          "/", "config/", "config", "/config", "/config/", "manifest/config/", "manifest/config",
    "/manifest/config", "/manifest/config/"};
constexpr std::array<std::string_view, 3> localSystemTryFolders = {"", "config/", "manifest/config"};

constexpr std::string_view kSeparators = "/\\";

bool IsSupported(std::string_view ext) {
  return std::find(supportedFileTypes.begin(), supportedFileTypes.end(), ext) != supportedFileTypes.end();
}

// The name of the resource entry at path when it is a file, else "".
std::string ResourceFile(const std::string& path) {
  rt::Ptr<yres::File> entry = yres::Get(path);
  // The entry's own name is returned, and Read in document.cc passes it to yres::Get again to
  // fetch the content.
  return entry && !entry->FileInfo().IsDir() ? entry->Name() : std::string();
}

std::string InResource(const FileState& state, std::string_view name) {
  if (yres::IsEmpty()) return "";
  for (std::string_view folder : resourceTryFolders) {
    if (std::string found = ResourceFile(std::string(folder) + std::string(name)); !found.empty()) return found;
  }
  // Only the search below needs the roots. The lock ends with this function, before
  // AddMainSourceFolder asks for the same mutex exclusively.
  std::shared_lock lock(state.searchMu);
  for (const std::string& root : state.searchPaths) {
    for (std::string_view folder : resourceTryFolders) {
      if (std::string found = ResourceFile(root + std::string(folder) + std::string(name)); !found.empty()) {
        return found;
      }
    }
  }
  return "";
}

// In develop mode the main source folder is searched too.
void AddMainSourceFolder(FileState& state) {
  if (!ymode::IsDevelop()) return;
  const std::string main = MainSourceFolder();
  if (main.empty()) return;
  std::unique_lock lock(state.searchMu);
  // LookUp can run eight times for one name, so the folder is added only when absent. Check and
  // insertion share one exclusive lock, which keeps two tasks from both adding it.
  if (std::find(state.searchPaths.begin(), state.searchPaths.end(), main) == state.searchPaths.end()) {
    state.searchPaths.push_back(main);
  }
}

std::string OnDisk(const FileState& state, std::string_view name) {
  // The name is first tried as a path in its own right. A folder does not count: with the name
  // "config", a config folder in the working directory is passed over.
  if (std::string path = yfile::RealPath(name); !path.empty() && !yfile::IsDir(path)) return path;
  std::shared_lock lock(state.searchMu);
  for (const std::string& root : state.searchPaths) {
    const std::string folder = utils::TrimRight(root, kSeparators);
    for (std::string_view tryFolder : localSystemTryFolders) {
      const std::string rel = utils::TrimRight(yfile::Join(tryFolder, name), kSeparators);
      auto [found, isDir] = yspath::Search(folder, rel);
      if (!found.empty() && !isDir) return found;
    }
  }
  return "";
}

std::string LookUp(FileState& state, std::string_view name) {
  if (std::string found = InResource(state, name); !found.empty()) return found;
  AddMainSourceFolder(state);
  return OnDisk(state, name);
}

rt::error NotFound(const FileState& state, std::string_view name, bool supported) {
  std::shared_lock lock(state.searchMu);
  // Both branches carry CodeNotFound, which lets GetWithEnv and GetWithCmd go on to their
  // fallbacks instead of failing.
  if (state.searchPaths.empty()) {
    return yerror::NewCodef(ycode::CodeNotFound, "cannot find config file \"%s\" with no path configured", name);
  }
  std::string text;
  if (supported) {
    text = rt::Sprintf("specified config file \"%s\" not found in resource manager or following system searching paths:",
                       name);
  } else {
    // For "app" this lists "app.toml/yaml/yml/json/ini/xml/properties", in the order tried.
    std::string all = std::string(name) + ".";
    for (std::size_t i = 0; i < supportedFileTypes.size(); ++i) {
      if (i > 0) all += "/";
      all += supportedFileTypes[i];
    }
    text = rt::Sprintf(
        "possible config files \"%s\" or \"%s\" not found in resource manager or following system searching paths:",
        name, all);
  }
  int n = 0;
  for (const std::string& root : state.searchPaths) {
    const std::string folder = utils::TrimRight(root, kSeparators);
    for (std::string_view tryFolder : localSystemTryFolders) {
      text += rt::Sprintf("\n%d. %s", ++n, yfile::Join(folder, tryFolder));
    }
  }
  return yerror::NewCodef(ycode::CodeNotFound, "%s", text);
}

}  // namespace

rt::Result<std::string> FindFile(FileState& state, std::string_view name) {
  // A name such as "app.prod" has an extension but no supported one, so "app.prod.toml" and the
  // rest are tried after it; "app.toml" is looked up only as it stands.
  const bool supported = IsSupported(yfile::ExtName(name));
  std::string found = LookUp(state, name);
  for (std::size_t i = 0; found.empty() && !supported && i < supportedFileTypes.size(); ++i) {
    found = LookUp(state, std::string(name) + "." + std::string(supportedFileTypes[i]));
  }
  if (!found.empty()) return {found, nullptr};
  return {"", NotFound(state, name, supported)};
}

}  // namespace ycfg::detail
