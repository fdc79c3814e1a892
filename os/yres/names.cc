/*
 * Turns source paths and prefixes into entry names, and look-up paths into the form those names
 * have. Packing first asks NamePrefix for the start shared by a source's entries, then MemberName
 * for each member, and ParentName to climb from the prefix to the folders above it. The functions
 * work on text alone and do not touch the file system.
 */
#include "os/yres/names.h"

#include <algorithm>
#include <vector>

#include "internal/utils/text.h"
#include "os/yfile/yfile.h"

namespace yres::detail {

namespace {

// An ASCII letter and a colon are enough; no separator has to follow, so "C:x" counts as well.
bool HasDrive(std::string_view path) {
  return path.size() >= 2 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
         path[1] == ':';
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The parts of path between "/" and "\" (empty ones included).
std::vector<std::string_view> Parts(std::string_view path) {
  // The parts are views into path's storage and must not outlive it. "a//b" gives "a", "" and "b",
  // and an empty path gives one empty part.
  std::vector<std::string_view> parts;
  for (;;) {
    const auto at = std::find_if(path.begin(), path.end(), IsSeparator);
    parts.push_back(path.substr(0, static_cast<std::size_t>(at - path.begin())));
    if (at == path.end()) return parts;
    path.remove_prefix(static_cast<std::size_t>(at - path.begin()) + 1);
  }
}

std::string WithoutLastPart(std::string_view name) {
  const std::size_t at = name.rfind('/');
  return at == std::string_view::npos ? std::string() : std::string(name.substr(0, at));
}

// One pass halves longer runs instead of collapsing them: "a////b" becomes "a//b".
std::string SingleSlashes(std::string_view name) { return utils::Replace(name, "//", "/"); }

}  // namespace

std::string KeepPathName(std::string_view given) {
  // Removed before splitting, as "C:" would otherwise be kept as a part of its own.
  if (HasDrive(given)) given.remove_prefix(2);
  std::vector<std::string_view> kept;
  for (std::string_view part : Parts(given)) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // With nothing kept, the ".." is simply dropped, so "res/../../outside" ends as "outside".
      if (!kept.empty()) kept.pop_back();
      continue;
    }
    kept.push_back(part);
  }
  std::string name;
  for (std::string_view part : kept) {
    if (!name.empty()) name += '/';
    name += part;
  }
  return name;
}

std::string NamePrefix(std::string_view prefix, bool keepPath, std::string_view given, std::string_view absolute,
                       bool isDir) {
  while (!prefix.empty() && IsSeparator(prefix.back())) prefix.remove_suffix(1);
  // "\" separates folders in a prefix as it does in the members' names.
  std::string name(prefix);
  std::replace(name.begin(), name.end(), '\\', '/');
  if (!name.empty()) {
    // This "/" makes the prefix "web/static/" differ from "web/static"; packing writes a folder
    // entry for both.
    if (isDir) name += '/';
  } else if (!isDir) {
    if (keepPath) name = WithoutLastPart(KeepPathName(given));
  } else {
    if (keepPath) name = KeepPathName(given);
    // Sources such as "." or "/" leave no part to keep, so the base name stands in.
    if (name.empty()) name = yfile::Basename(absolute);
  }
  return SingleSlashes(name);
}

std::string MemberName(std::string_view namePrefix, std::string_view sourcePath, std::string_view memberPath,
                       std::string_view baseName) {
  // For the source "/t/resource" and its member "/t/resource/sub/b.txt" this leaves "/sub/b.txt",
  // and the folder part below is "/sub". The min keeps substr from throwing when the member path
  // is the shorter one.
  std::string relative(memberPath.substr(std::min(sourcePath.size(), memberPath.size())));
  if (!relative.empty()) relative = yfile::Dir(relative);
  const std::string folder = SingleSlashes(std::string(namePrefix) + relative);
  // A single file without a prefix must not get a leading "/".
  if (folder.empty()) return std::string(baseName);
  std::string name = folder + "/" + std::string(baseName);
  std::replace(name.begin(), name.end(), '\\', '/');
  // Runs after the "\" are turned, so mixed runs merge too. A direct member arrives here as
  // "resource//a.txt" and leaves as "resource/a.txt".
  name.erase(std::unique(name.begin(), name.end(), [](char a, char b) { return a == '/' && b == '/'; }), name.end());
  return name;
}

std::string ParentName(std::string_view name) {
  if (name.ends_with('/')) return std::string(name.substr(0, name.size() - 1));
  const std::size_t at = name.rfind('/');
  // The cut below would give an empty name for "/x". A name without any "/" comes back whole, so a
  // caller climbing upwards has to stop there by itself.
  if (at == 0) return "/";
  return std::string(name.substr(0, at));
}

std::string NormalizePath(std::string_view path) {
  std::string normal(path);
  std::replace(normal.begin(), normal.end(), '\\', '/');
  normal = SingleSlashes(normal);
  if (normal != "/") {
    while (!normal.empty() && normal.back() == '/') normal.pop_back();
  }
  return normal;
}

bool StaysInside(std::string_view name) {
  if (HasDrive(name)) return false;
  const std::vector<std::string_view> parts = Parts(name);
  // Compares whole parts, so names like "a..b" pass; Parts also splits at "\", so "a\..\b" does
  // not.
  return std::find(parts.begin(), parts.end(), "..") == parts.end();
}

}  // namespace yres::detail
