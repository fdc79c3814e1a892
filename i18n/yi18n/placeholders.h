// Finding placeholders: the left delimiter, the shortest run of one or more
// characters other than a line feed, the right delimiter. This is what the
// regular expression QuoteMeta(left) + "(.+?)" + QuoteMeta(right) finds,
// leftmost first, found here by plain text searches whose answers are kept
// while they lie ahead, so a text is read about three times (left
// delimiters, right delimiters, line feeds) whatever it holds.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "internal/rt/utf8.h"

namespace yi18n::detail {

// The first place of needle at or after a position. The positions asked
// for mostly grow, so the last answer is kept while it still lies ahead of
// them.
class ForwardFind {
 public:
  ForwardFind(std::string_view text, std::string_view needle) : text_(text), needle_(needle) {}

  std::size_t From(std::size_t from) {
    const bool kept = searched_ && from >= searched_from_ && (at_ == std::string_view::npos || at_ >= from);
    if (!kept) {
      at_ = text_.find(needle_, from);
      searched_from_ = from;
      searched_ = true;
    }
    return at_;
  }

 private:
  std::string_view text_;
  std::string_view needle_;
  std::size_t at_ = std::string_view::npos;
  std::size_t searched_from_ = 0;
  bool searched_ = false;
};

// text with each placeholder replaced by *replacement(key) when that is not
// null; other placeholders stay as written.
template <class Lookup>
std::string ReplacePlaceholders(std::string_view text, std::string_view left, std::string_view right,
                                const Lookup& replacement) {
  constexpr std::size_t npos = std::string_view::npos;
  std::string out;
  ForwardFind rights(text, right);
  ForwardFind newlines(text, "\n");
  std::size_t copied = 0;  // text before this is in out
  std::size_t from = 0;    // where the next left delimiter may begin
  while (from <= text.size()) {
    const std::size_t start = text.find(left, from);
    if (start == npos) break;
    const std::size_t key = start + left.size();
    if (key >= text.size() || text[key] == '\n') {
      from = start + 1;
      continue;
    }
    const std::size_t end = rights.From(key + rt::DecodeRune(text.substr(key)).width);
    if (end == npos || newlines.From(key) < end) {
      from = start + 1;
      continue;
    }
    const std::size_t after = end + right.size();
    if (out.empty()) out.reserve(text.size() + text.size() / 4);
    out.append(text, copied, start - copied);
    if (const std::string* found = replacement(text.substr(key, end - key))) {
      out.append(*found);
    } else {
      out.append(text, start, after - start);
    }
    copied = after;
    from = after;
  }
  if (copied == 0) return std::string(text);
  out.append(text, copied, npos);
  return out;
}

}  // namespace yi18n::detail
