// Path texts: Go's lexical cleaning and the absolute form.
#include "internal/platform/platform.h"

#ifdef _WIN32
#include <direct.h>
// Lets WorkingFolder call ::getcwd under one name on both platforms.
#define getcwd _getcwd
#else
#include <unistd.h>
#endif

#include <cerrno>

namespace platform {
namespace {

constexpr char kSep = kPathSeparator;

}  // namespace

std::string CleanPath(std::string_view path) {
  if (path.empty()) return ".";
  const bool rooted = path[0] == kSep;
  const std::size_t n = path.size();
  std::string out;
  std::size_t r = 0;
  // For a/../../b the first .. removes a, the second finds nothing to remove and is kept, and
  // dotdot becomes 2, so the result is ../b.
  std::size_t dotdot = 0;  // out[:dotdot] cannot be taken back by ".."
  if (rooted) {
    out = kSep;
    r = 1;
    dotdot = 1;
  }
  while (r < n) {
    if (path[r] == kSep) {
      ++r;
    } else if (path[r] == '.' && (r + 1 == n || path[r + 1] == kSep)) {
      ++r;
    } else if (path[r] == '.' && path[r + 1] == '.' && (r + 2 == n || path[r + 2] == kSep)) {
      // Reading path[r + 1] in the test above is in range, because the branch before it takes a
      // dot that ends the path.
      r += 2;
      if (out.size() > dotdot) {
        std::size_t w = out.size() - 1;
        while (w > dotdot && out[w] != kSep) --w;
        // Cuts the last element with its separator: a/b becomes a. For /a the scan stops at
        // dotdot, which leaves the root separator.
        out.resize(w);
      } else if (!rooted) {
        if (!out.empty()) out += kSep;
        out += "..";
        dotdot = out.size();
      }
    } else {
      // A rooted result starts out as the separator itself, so the first element adds none.
      if (out.size() > (rooted ? 1u : 0u)) out += kSep;
      for (; r < n && path[r] != kSep; ++r) out += path[r];
    }
  }
  return out.empty() ? "." : out;
}

std::string WorkingFolder() {
  std::string buf(256, '\0');
  while (::getcwd(buf.data(), buf.size()) == nullptr) {
    if (errno != ERANGE) return "";
    buf.resize(buf.size() * 2);
  }
  // Drops the unused rest of the buffer after the NUL that getcwd wrote.
  buf.resize(buf.find('\0'));
  return buf;
}

std::string AbsPath(std::string_view path) {
  if (!path.empty() && path[0] == kSep) return CleanPath(path);
  const std::string cwd = WorkingFolder();
  if (cwd.empty()) return "";
  return CleanPath(cwd + kSep + std::string(path));
}

}  // namespace platform
