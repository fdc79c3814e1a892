#include <unistd.h>

#include <algorithm>
#include <cerrno>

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

std::string Clean(std::string_view path) {
  if (path.empty()) return ".";
  const bool rooted = path[0] == kSep;
  const std::size_t n = path.size();
  std::string out;
  std::size_t r = 0;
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
      r += 2;
      if (out.size() > dotdot) {
        std::size_t w = out.size() - 1;
        while (w > dotdot && out[w] != kSep) --w;
        out.resize(w);
      } else if (!rooted) {
        if (!out.empty()) out += kSep;
        out += "..";
        dotdot = out.size();
      }
    } else {
      if (out.size() > (rooted ? 1u : 0u)) out += kSep;
      for (; r < n && path[r] != kSep; ++r) out += path[r];
    }
  }
  return out.empty() ? "." : out;
}

std::string Abs(std::string_view path) {
  if (!path.empty() && path[0] == kSep) return Clean(path);
  const std::string cwd = Pwd();
  if (cwd.empty()) return "";
  return Clean(cwd + kSep + std::string(path));
}

std::string RealPath(std::string_view path) {
  std::string abs = Abs(path);
  if (abs.empty() || !Exists(abs)) return "";
  return abs;
}

std::string Dir(std::string_view path) {
  if (path == ".") {
    const std::string real = RealPath(path);
    return real.empty() ? "." : Dir(real);
  }
  const std::size_t slash = path.rfind(kSep);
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
  return std::string(ext.substr(0, ext.find('?')));
}

std::string ExtName(std::string_view path) {
  const std::string ext = Ext(path);
  return ext.substr(std::min(ext.find_first_not_of('.'), ext.size()));
}

std::string Pwd() {
  std::string buf(256, '\0');
  while (::getcwd(buf.data(), buf.size()) == nullptr) {
    if (errno != ERANGE) return "";
    buf.resize(buf.size() * 2);
  }
  buf.resize(buf.find('\0'));
  return buf;
}

}  // namespace yfile
