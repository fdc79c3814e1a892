// Replacement of every match: by a template with group references or by
// what a function returns.

#include <unicode/uchar.h>

#include <algorithm>

#include "text/yregex/cache.h"
#include "text/yregex/matches.h"
#include "text/yregex/yregex.h"

namespace yregex {

namespace {

// The bytes of the longest run of letters, digits and underscores that
// starts text; letters and digits outside ASCII count too.
std::size_t NameLength(std::string_view text) {
  std::size_t used = 0;
  while (used < text.size()) {
    const rt::DecodedRune r = rt::DecodeRune(text.substr(used));
    const auto c = static_cast<UChar32>(r.value);
    if (c != '_' && !u_isalpha(c) && !u_isdigit(c)) break;
    used += r.width;
  }
  return used;
}

// The group a reference names: ASCII digits without a leading zero ("0"
// itself included) are a group number, anything else a group name, so "01"
// names the group called "01"; -1 when there is no such group.
int GroupIndex(const re2::RE2& re, std::string_view name) {
  const bool number = std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
                      (name.size() == 1 || name.front() != '0');
  if (number) {
    long long index = 0;
    for (const char c : name) {
      index = index * 10 + (c - '0');
      if (index > re.NumberOfCapturingGroups()) return -1;
    }
    return static_cast<int>(index);
  }
  const auto& named = re.NamedCapturingGroups();
  const auto it = named.find(std::string(name));
  return it == named.end() ? -1 : it->second;
}

// Appends the template with its group references filled from groups.
void Expand(std::string& out, std::string_view tmpl, const re2::RE2& re, const re2::StringPiece* groups) {
  while (!tmpl.empty()) {
    const std::size_t dollar = tmpl.find('$');
    out.append(tmpl.substr(0, dollar));
    if (dollar == std::string_view::npos) return;
    tmpl.remove_prefix(dollar + 1);
    if (tmpl.starts_with('$')) {
      out.push_back('$');
      tmpl.remove_prefix(1);
      continue;
    }
    std::string_view name;
    std::size_t used = 0;
    if (tmpl.starts_with('{')) {
      const std::size_t length = NameLength(tmpl.substr(1));
      if (length > 0 && tmpl.size() > length + 1 && tmpl[length + 1] == '}') {
        name = tmpl.substr(1, length);
        used = length + 2;
      }
    } else {
      used = NameLength(tmpl);
      name = tmpl.substr(0, used);
    }
    if (name.empty()) {
      // Not a reference: the dollar sign stands for itself.
      out.push_back('$');
      continue;
    }
    tmpl.remove_prefix(used);
    const int index = GroupIndex(re, name);
    if (index >= 0 && groups[index].data()) out.append(groups[index].data(), groups[index].size());
  }
}

// src with every match replaced by what replacement appends for it.
template <class Replacement>
std::string ReplaceAll(const re2::RE2& re, std::string_view src, Replacement replacement) {
  std::string out;
  out.reserve(src.size());
  std::size_t copied = 0;
  detail::ForEachMatch(re, src, [&](const re2::StringPiece* groups, std::size_t begin) {
    out.append(src.substr(copied, begin - copied));
    replacement(out, groups);
    copied = begin + groups[0].size();
  });
  out.append(src.substr(copied));
  return out;
}

}  // namespace

rt::Result<rt::Bytes> Replace(std::string_view pattern, const rt::Bytes& replace, const rt::Bytes& src) {
  auto [out, err] = ReplaceString(pattern, rt::View(replace), rt::View(src));
  if (err) return {nullptr, err};
  return {rt::BytesOf(out), nullptr};
}

rt::Result<std::string> ReplaceString(std::string_view pattern, std::string_view replace, std::string_view src) {
  const auto [re, err] = getRegexp(pattern);
  if (err) return {"", err};
  return {ReplaceAll(*re, src,
                     [&, &re = re](std::string& out, const re2::StringPiece* groups) { Expand(out, replace, *re, groups); }),
          nullptr};
}

rt::Result<rt::Bytes> ReplaceFunc(std::string_view pattern, const rt::Bytes& src,
                                  const std::function<rt::Bytes(const rt::Bytes&)>& replace_func) {
  auto [out, err] = ReplaceStringFunc(pattern, rt::View(src), [&](const std::string& match) {
    return rt::ToString(replace_func(rt::BytesOf(match)));
  });
  if (err) return {nullptr, err};
  return {rt::BytesOf(out), nullptr};
}

rt::Result<std::string> ReplaceStringFunc(std::string_view pattern, std::string_view src,
                                          const std::function<std::string(const std::string&)>& replace_func) {
  const auto [re, err] = getRegexp(pattern);
  if (err) return {"", err};
  return {ReplaceAll(*re, src,
                     [&](std::string& out, const re2::StringPiece* groups) {
                       out.append(replace_func(std::string(groups[0].data(), groups[0].size())));
                     }),
          nullptr};
}

rt::Result<std::string> ReplaceStringFuncMatch(
    std::string_view pattern, std::string_view src,
    const std::function<std::string(const rt::Strings&)>& replace_func) {
  const auto [re, err] = getRegexp(pattern);
  if (err) return {"", err};
  return {ReplaceAll(*re, src,
                     [&, &re = re](std::string& out, const re2::StringPiece* groups) {
                       const std::string_view matched(groups[0].data(), groups[0].size());
                       out.append(replace_func(detail::FirstMatch(*re, matched)));
                     }),
          nullptr};
}

}  // namespace yregex
