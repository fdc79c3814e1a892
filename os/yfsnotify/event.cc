#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "internal/rt/format.h"
#include "os/yfsnotify/yfsnotify.h"

namespace yfsnotify {
namespace {

// Go's quoted form of a path: most paths are printable ASCII without
// quotes or backslashes, which stand in it as they are.
std::string QuotedPath(std::string_view path) {
  const bool plain = std::all_of(path.begin(), path.end(), [](unsigned char c) {
    return c >= 0x20 && c < 0x7f && c != '"' && c != '\\';
  });
  if (!plain) return rt::Quote(path);
  std::string text;
  text.reserve(path.size() + 2 + 32);
  text += '"';
  text += path;
  text += '"';
  return text;
}

}  // namespace

std::string Event::String() const {
  static constexpr std::array<std::pair<Op, std::string_view>, 5> kNames{{
      {CREATE, "CREATE"},
      {REMOVE, "REMOVE"},
      {WRITE, "WRITE"},
      {RENAME, "RENAME"},
      {CHMOD, "CHMOD"},
  }};
  std::string text = QuotedPath(raw.Name);
  text += ": ";
  bool first = true;
  for (const auto& [op, name] : kNames) {
    if ((raw.Ops & op) == 0) continue;
    if (!first) text += '|';
    text += name;
    first = false;
  }
  return text;
}

}  // namespace yfsnotify
