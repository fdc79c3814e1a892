#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "internal/rt/format.h"
#include "os/yfsnotify/yfsnotify.h"

namespace yfsnotify {

std::string Event::String() const {
  static constexpr std::array<std::pair<Op, std::string_view>, 5> kNames{{
      {CREATE, "CREATE"},
      {REMOVE, "REMOVE"},
      {WRITE, "WRITE"},
      {RENAME, "RENAME"},
      {CHMOD, "CHMOD"},
  }};
  std::string text = rt::Quote(raw.Name);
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
