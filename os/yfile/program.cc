/*
 * Finds the file of a program. A name with a separator is taken as a path; any other is tried in
 * the PATH folders in order, and the first match wins. An empty result means nothing was found.
 */
#ifndef _WIN32
#include <unistd.h>
#endif

#include "internal/platform/platform.h"
#include "internal/rt/env.h"
#include "internal/utils/text.h"
#include "os/yfile/yfile.h"

namespace yfile {
namespace {

bool HasSeparator(std::string_view name) {
#ifdef _WIN32
  return name.find_first_of("\\/:") != std::string_view::npos;
#else
  return name.find('/') != std::string_view::npos;
#endif
}

std::vector<std::string> SearchFolders() {
  std::optional<std::string> path = rt::LookupEnv("PATH");
  // This spelling is used when PATH is unset, not when it is set but empty.
  if (!path) path = rt::LookupEnv("Path");
  const std::string text = path.value_or("");
#ifdef _WIN32
  // The semicolon goes first because drive letters contain colons: C:\a;D:\b must split into two
  // folders.
  if (text.find(';') != std::string::npos) return utils::SplitAndTrim(text, ";");
  if (text.find(':') != std::string::npos) return utils::SplitAndTrim(text, ":");
  return {};
#else
  return utils::SplitAndTrim(text, std::string_view(&platform::kPathListSeparator, 1));
#endif
}

bool IsProgram(const std::string& candidate) {
#ifdef _WIN32
  return IsFile(candidate);
#else
  // Folders can carry the execute bit too, so IsFile is needed as well.
  return IsFile(candidate) && ::access(candidate.c_str(), X_OK) == 0;
#endif
}

}  // namespace

std::string SearchProgram(std::string_view name) {
  if (HasSeparator(name)) return Exists(name) ? std::string(name) : "";
  return SearchProgramInPath(name);
}

std::string SearchProgramInPath(std::string_view name) {
  std::string file(name);
  if (!platform::kExeExtension.empty() && Ext(file) != platform::kExeExtension) {
    file += platform::kExeExtension;
  }
  for (const std::string& folder : SearchFolders()) {
    std::string candidate = folder + platform::kPathSeparator + file;
    if (IsProgram(candidate)) return candidate;
  }
  return "";
}

}  // namespace yfile
