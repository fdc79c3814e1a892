/*
 * Resolves dotted patterns against the document tree, reading only. Find cuts the pattern from
 * left to right and hands one segment at a time to Child, which looks into a map or a list.
 * FindViolently hands Child the longest remaining run first, so that keys may contain the split
 * character. Both return a pointer into the tree itself, or null when a step finds nothing.
 */
#include <charconv>
#include <shared_mutex>
#include <string>

#include "encoding/yjson/tree.h"
#include "encoding/yjson/yjson.h"
#include "internal/utils/text.h"

namespace yjson {
namespace detail {

std::vector<std::string_view> Segments(std::string_view pattern, char split) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = pattern.find(split, start);
    // Empty pieces are kept: "a..b" gives "a", "" and "b", and an empty pattern gives one empty
    // segment, so the result has at least one element.
    if (at == std::string_view::npos) {
      out.push_back(pattern.substr(start));
      return out;
    }
    out.push_back(pattern.substr(start, at - start));
    start = at + 1;
  }
}

bool ListIndex(std::string_view segment, std::int64_t* index) {
  // from_chars reads a minus but no plus and reports overflow in ec; comparing end rejects a
  // partly read segment such as "1x".
  const auto [end, ec] = std::from_chars(segment.data(), segment.data() + segment.size(), *index);
  return ec == std::errc() && end == segment.data() + segment.size();
}

const rt::Any* Child(const rt::Any& value, std::string_view segment) {
  // The map is asked first, so "0" is a plain key there and an index only in a list.
  if (const rt::AnyMap* m = value.As<rt::AnyMap>()) return m->Find(segment);
  const rt::AnyList* list = value.As<rt::AnyList>();
  std::int64_t index = 0;
  if (!list || !utils::IsNumeric(segment) || !ListIndex(segment, &index)) return nullptr;
  // The sign is tested before the cast, which would turn -1 into a huge unsigned number.
  if (index < 0 || static_cast<std::uint64_t>(index) >= list->Len()) return nullptr;
  return &(*list)[static_cast<std::size_t>(index)];
}

}  // namespace detail

// Every segment applied in turn.
const rt::Any* Json::Find(std::string_view pattern) const {
  if (pattern.empty()) return nullptr;
  if (pattern == ".") return &root_;
  const rt::Any* current = &root_;
  for (std::size_t start = 0;;) {
    const std::size_t end = pattern.find(split_, start);
    current = detail::Child(*current, pattern.substr(start, end == std::string_view::npos ? end : end - start));
    if (!current || end == std::string_view::npos) return current;
    start = end + 1;
  }
}

// Keys may hold the split character: the longest run of segments that
// names something wins at each step.
const rt::Any* Json::FindViolently(std::string_view pattern) const {
  if (pattern.empty()) return nullptr;
  if (pattern == ".") return &root_;
  const rt::Any* current = &root_;
  std::string_view rest = pattern;
  for (;;) {
    // A run that matches is final, with no going back to a shorter one. With {"a.b":{"c":1}},
    // "a.b.c" misses, "a.b" matches, and "c" is looked up below it.
    std::string_view candidate = rest;
    const rt::Any* found = nullptr;
    for (;;) {
      found = detail::Child(*current, candidate);
      if (found) break;
      const std::size_t cut = candidate.rfind(split_);
      if (cut == std::string_view::npos) return nullptr;
      candidate = candidate.substr(0, cut);
    }
    if (candidate.size() == rest.size()) return found;
    rest.remove_prefix(candidate.size() + 1);
    // A trailing split character leaves nothing to look up: "x.y." matches "x.y" and then ends
    // here as not found.
    if (rest.empty()) return nullptr;
    current = found;
  }
}

}  // namespace yjson
