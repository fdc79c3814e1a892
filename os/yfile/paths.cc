/*
 * Splits, joins and normalises paths, leaving cleaning, absolute paths and the working folder to
 * the platform layer. RealPath is the one that tests for existence, and Dir turns to it just for
 * ".", so other paths need not exist.
 */
#include <algorithm>

#include "internal/platform/platform.h"
#include "os/yfile/internal.h"

namespace yfile {
namespace {

constexpr char kSep = platform::kPathSeparator;

}  // namespace

std::string detail::JoinParts(std::initializer_list<std::string_view> parts) {
  std::string joined;
  for (std::string_view part : parts) AppendPart(joined, part);
  return joined;
}

std::string Clean(std::string_view path) { return platform::CleanPath(path); }

std::string Abs(std::string_view path) { return platform::AbsPath(path); }

std::string RealPath(std::string_view path) {
  std::string abs = Abs(path);
  if (abs.empty() || !Exists(abs)) return "";
  return abs;
}

std::string Dir(std::string_view path) {
  if (path == ".") {
    // The text "." names no parent, so the parent is taken from the absolute path.
    const std::string real = RealPath(path);
    return real.empty() ? "." : Dir(real);
  }
  const std::size_t slash = path.rfind(kSep);
  // The slash stays in the part, so for /a Clean receives / and not an empty text.
  return Clean(slash == std::string_view::npos ? "" : path.substr(0, slash + 1));
}

std::string Basename(std::string_view path) {
  if (path.empty()) return ".";
  while (!path.empty() && path.back() == kSep) path.remove_suffix(1);
  if (path.empty()) return std::string(1, kSep);
  const std::size_t slash = path.rfind(kSep);
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string Name(std::string_view path) {
  std::string base = Basename(path);
  const std::size_t dot = base.rfind('.');
  // The last dot counts: a.tar.gz gives a.tar, and .profile gives an empty name.
  if (dot != std::string::npos) base.resize(dot);
  return base;
}

std::string Ext(std::string_view path) {
  std::string_view ext;
  for (std::size_t i = path.size(); i > 0 && path[i - 1] != '/' && path[i - 1] != '\\'; --i) {
    if (path[i - 1] == '.') {
      ext = path.substr(i - 1);
      break;
    }
  }
  // Cuts off a query as in a URL: a.png?x gives .png.
  return std::string(ext.substr(0, ext.find('?')));
}

std::string ExtName(std::string_view path) {
  const std::string ext = Ext(path);
  // An empty ext makes the search return npos; min turns that into the size, which keeps substr in
  // range.
  return ext.substr(std::min(ext.find_first_not_of('.'), ext.size()));
}

std::string Pwd() { return platform::WorkingFolder(); }

}  // namespace yfile
