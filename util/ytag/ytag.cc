#include "util/ytag/ytag.h"

#include <re2/re2.h>

#include <unordered_map>

#include "errors/yerror/yerror.h"
#include "internal/rt/panic.h"

namespace ytag {

namespace {

using Registry = std::unordered_map<std::string, std::string>;

// Placeholder name to text.
Registry& Data() {
  static Registry* data = new Registry();
  return *data;
}

// An opening brace, at least one character other than a line break, as few
// as possible, and a closing brace. Bytes are matched one by one, so text
// that is no valid UTF-8 is scanned too.
const RE2& Placeholder() {
  static const RE2* re = [] {
    RE2::Options options;
    options.set_encoding(RE2::Options::EncodingLatin1);
    return new RE2(R"(\{(.+?)\})", options);
  }();
  return *re;
}

}  // namespace

void Set(const std::string& name, const std::string& value) {
  auto [it, inserted] = Data().emplace(name, value);
  if (!inserted) rt::Throw(yerror::Newf("value for tag name \"%s\" already exists", name));
}

void Sets(const rt::Map<std::string, std::string>& values) {
  for (const auto& [name, value] : values) Set(name, value);
}

std::string Parse(std::string_view value) {
  const Registry& data = Data();
  if (data.empty() || value.find('{') == std::string_view::npos) return std::string(value);
  std::string out;
  out.reserve(value.size());
  re2::StringPiece text(value.data(), value.size());
  re2::StringPiece match[2];
  std::size_t pos = 0;
  while (pos < value.size() && Placeholder().Match(text, pos, value.size(), RE2::UNANCHORED, match, 2)) {
    const std::size_t start = match[0].data() - value.data();
    out.append(value.substr(pos, start - pos));
    auto it = data.find(std::string(match[1].data(), match[1].size()));
    if (it != data.end()) {
      out.append(it->second);
    } else {
      out.append(match[0].data(), match[0].size());
    }
    pos = start + match[0].size();
  }
  out.append(value.substr(pos));
  return out;
}

}  // namespace ytag
