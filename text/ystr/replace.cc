// Replacement, splitting and joining.

#include <iterator>
#include <vector>

#include "internal/utils/text.h"
#include "text/ystr/ystr.h"
#include "util/yconv/yconv.h"

namespace ystr {

namespace {

rt::Strings MoveToSlice(std::vector<std::string> pieces) {
  // The vector is this function's own, so its strings can be moved out instead of copied again.
  return rt::Strings(std::make_move_iterator(pieces.begin()), std::make_move_iterator(pieces.end()));
}

}  // namespace

std::string Replace(std::string_view origin, std::string_view search, std::string_view replace, int count) {
  return utils::Replace(origin, search, replace, count);
}

std::string ReplaceByArray(std::string_view origin, const rt::Strings& array) {
  std::string out(origin);
  // Items are read as search and replacement pairs, each applied to the result of the one before:
  // the list a, b, b, c turns "a" into "c". An odd item at the end is ignored.
  for (std::size_t i = 0; i + 1 < array.Len(); i += 2) out = utils::Replace(out, array[i], array[i + 1]);
  return out;
}

std::string ReplaceByMap(std::string_view origin, const rt::Map<std::string, std::string>& replaces) {
  return utils::ReplaceByMap(origin, replaces);
}

rt::Strings Split(std::string_view str, std::string_view delimiter) {
  return MoveToSlice(utils::Split(str, delimiter));
}

rt::Strings SplitAndTrim(std::string_view str, std::string_view delimiter, std::string_view character_mask) {
  return MoveToSlice(utils::SplitAndTrim(str, delimiter, character_mask));
}

std::string Join(const rt::Strings& array, std::string_view sep) {
  std::string out;
  for (std::size_t i = 0; i < array.Len(); ++i) {
    // Empty items still get their separators: "a", "" and "b" joined by "," give "a,,b".
    if (i > 0) out.append(sep);
    out.append(array[i]);
  }
  return out;
}

std::string JoinAny(const rt::Any& array, std::string_view sep) { return Join(yconv::Strings(array), sep); }

}  // namespace ystr
