// Query strings into nested maps: a=1&b[]=2&c[d]=3.

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "encoding/yurl/yurl.h"
#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "text/ystr/ystr.h"

namespace ystr {
namespace {

// The names of the stored kinds as the error texts write them.
std::string KindText(const rt::Any& v) {
  // Build stores just texts, lists and maps, so whatever is neither list nor map is a text.
  if (v.Is<rt::AnyList>()) return "[]interface{}";
  if (v.Is<rt::AnyMap>()) return "map[string]interface{}";
  return "string";
}

rt::error ListError(const std::string& key, const rt::Any& got) {
  return yerror::NewCodef(ycode::CodeInvalidParameter, "expected type '[]interface{}' for key '%s', but got '%s'",
                          key, KindText(got));
}

rt::error MapError(const std::string& key, const rt::Any& got) {
  return yerror::NewCodef(ycode::CodeInvalidParameter,
                          "expected type 'map[string]interface{}' for key '%s', but got '%s'", key, KindText(got));
}

std::string TrimQuotes(std::string_view key) {
  // Quotes of both kinds go from both ends, so ['b'] and ["b"] name the same key as [b]; a key of
  // nothing but quotes becomes empty.
  const std::size_t first = key.find_first_not_of("'\"");
  if (first == std::string_view::npos) return "";
  return std::string(key.substr(first, key.find_last_not_of("'\"") - first + 1));
}

using Keys = std::vector<std::string_view>;

// Stores value under the key path keys (at least one key) in result.
rt::error Build(const rt::AnyMap& result, std::span<const std::string_view> keys, const std::string& value) {
  const std::string key = TrimQuotes(keys[0]);
  // The last key replaces whatever is stored, of any kind: a[b]=1&a=2 leaves a as "2".
  if (keys.size() == 1) {
    result.Set(key, value);
    return nullptr;
  }
  const rt::Any* stored = result.Find(key);
  if (keys[1].empty() && keys.size() == 2) {  // a[]=v
    if (key.empty()) return nullptr;
    if (stored == nullptr) {
      result.Set(key, rt::AnyList{value});
      return nullptr;
    }
    const rt::AnyList* list = stored->As<rt::AnyList>();
    if (list == nullptr) return ListError(key, *stored);
    // The append works on a local list, so the result has to be set back under the key.
    rt::AnyList grown = *list;
    grown.Append(value);
    result.Set(key, grown);
    return nullptr;
  }
  // keys[2] exists here: with an empty keys[1], a path of two keys has already returned above.
  if (keys[1].empty() && !keys[2].empty()) {  // a[][b]=v
    if (stored == nullptr) {
      result.Set(key, rt::AnyList::Make(0));
      stored = result.Find(key);
    }
    const rt::AnyList* list = stored->As<rt::AnyList>();
    if (list == nullptr) return ListError(key, *stored);
    if (!list->Empty()) {
      // The last map takes further fields until one repeats: a[][b]=1&a[][c]=2&a[][b]=3 gives two
      // maps, b with c and then b alone. Nothing is set back after the write, which relies on
      // copies of a map sharing their entries.
      const rt::Any last = (*list)[list->Len() - 1];
      const rt::AnyMap* children = last.As<rt::AnyMap>();
      if (children != nullptr && !children->Contains(std::string(keys[2]))) return Build(*children, keys.subspan(2), value);
    }
    const rt::AnyMap children = rt::AnyMap::Make();
    // Built before it is appended, so a failure leaves the list as it was.
    if (rt::error err = Build(children, keys.subspan(2), value)) return err;
    rt::AnyList grown = *list;
    grown.Append(children);
    result.Set(key, grown);
    return nullptr;
  }
  // Also reached by a[][]=1: a gets a map, and the next level, with an empty key and an empty
  // bracket, stores nothing, so a stays an empty map.
  if (stored == nullptr) {
    result.Set(key, rt::AnyMap::Make());
    stored = result.Find(key);
  }
  const rt::AnyMap* children = stored->As<rt::AnyMap>();
  if (children == nullptr) return MapError(key, *stored);
  return Build(*children, keys.subspan(1), value);
}

// The key split at its brackets: a[b][c] gives a, b, c; after a closing
// bracket anything but an opening one ends the split.
Keys SplitKey(std::string_view key) {
  Keys keys;
  // Zero means that no bracket is open, so a bracket at position 0 never counts; Parse drops such
  // keys beforehand.
  std::size_t left = 0;
  for (std::size_t i = 0; i < key.size(); ++i) {
    if (key[i] == '[' && left == 0) {
      left = i;
    } else if (key[i] == ']' && left > 0) {
      // The first key is added only once a bracket closes, so a[b stays one key, taken whole after
      // the loop.
      if (keys.empty()) keys.push_back(key.substr(0, left));
      keys.push_back(key.substr(left + 1, i - left - 1));
      left = 0;
      if (i + 1 < key.size() && key[i + 1] != '[') break;
    }
  }
  if (keys.empty()) keys.push_back(key);
  return keys;
}

// Blanks, dots and the first opening bracket of the first key become "_".
std::string FirstKeyName(std::string_view key) {
  std::string name(key);
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (c == ' ' || c == '.' || c == '[') name[i] = '_';
    if (c == '[') break;
  }
  return name;
}

rt::Result<std::string> Unescape(std::string_view raw) {
  auto [text, err] = yurl::Decode(raw);
  if (err) return {"", yerror::Wrapf(err, "url.QueryUnescape failed for string \"%s\"", raw)};
  return {std::move(text), nullptr};
}

}  // namespace

rt::Result<rt::AnyMap> Parse(std::string_view s) {
  if (s.empty()) return {nullptr, nullptr};
  const rt::AnyMap result = rt::AnyMap::Make();
  for (std::size_t start = 0; start <= s.size();) {
    const std::size_t amp = std::min(s.find('&', start), s.size());
    const std::string_view part = s.substr(start, amp - start);
    start = amp + 1;
    // The split comes before unescaping, so an encoded %3D stays part of the name or value.
    const std::size_t eq = part.find('=');
    if (eq == std::string_view::npos || eq == 0) continue;
    auto [key, key_err] = Unescape(part.substr(0, eq));
    if (key_err) return {nullptr, key_err};
    // A key of blanks alone gives npos here, which erases it whole and lets the next line skip it.
    key.erase(0, key.find_first_not_of(' '));
    if (key.empty() || key[0] == '[') continue;
    auto [value, value_err] = Unescape(part.substr(eq + 1));
    if (value_err) return {nullptr, value_err};
    Keys keys = SplitKey(key);
    const std::string first = FirstKeyName(keys[0]);
    // The keys are views into key and first, so both strings must outlive Build and stay
    // unchanged.
    keys[0] = first;
    if (rt::error err = Build(result, keys, value)) return {nullptr, err};
  }
  return {result, nullptr};
}

}  // namespace ystr
