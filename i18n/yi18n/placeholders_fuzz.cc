// Placeholders are found in any text with any delimiters without a fault,
// and with delimiters drawn from a few characters (so that the process-wide
// table of compiled patterns stays small) they must be the matches of the
// regular expression they stand for: QuoteMeta(left) + "(.+?)" +
// QuoteMeta(right). The input is two length bytes, the left and the right
// delimiter, then the text; keys of even length are known.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "i18n/yi18n/placeholders.h"
#include "internal/rt/utf8.h"
#include "text/yregex/yregex.h"

namespace {

bool ValidUtf8(std::string_view s) {
  while (!s.empty()) {
    const rt::DecodedRune r = rt::DecodeRune(s);
    if (r.value == rt::kRuneError && r.width == 1) return false;
    s.remove_prefix(r.width);
  }
  return true;
}

// The delimiter with each byte that is none of a few characters (among
// them metacharacters and a line feed) replaced by one of them or by "é".
std::string Drawn(std::string_view delimiter) {
  static constexpr std::string_view kKept = "{}#().\n";
  std::string drawn;
  for (char c : delimiter) {
    const std::size_t at = kKept.find(c);
    if (at != std::string_view::npos) {
      drawn += c;
    } else {
      const std::size_t drawn_at = static_cast<std::uint8_t>(c) % (kKept.size() + 1);
      drawn += drawn_at < kKept.size() ? std::string(1, kKept[drawn_at]) : std::string("é");
    }
  }
  return drawn;
}

const std::string* Known(std::string_view key) {
  static thread_local std::string replacement;
  if (key.size() % 2 != 0) return nullptr;
  replacement = "<" + std::string(key) + ">";
  return &replacement;
}

// Aborts unless the placeholders found agree with the regular expression.
void Compare(std::string_view text, std::string_view left, std::string_view right) {
  const std::string found = yi18n::detail::ReplacePlaceholders(text, left, right, Known);
  const std::string pattern = yregex::Quote(left) + "(.+?)" + yregex::Quote(right);
  auto [matched, err] = yregex::ReplaceStringFunc(pattern, text, [&](const std::string& match) {
    const std::string_view key = std::string_view(match).substr(left.size(), match.size() - left.size() - right.size());
    const std::string* replacement = Known(key);
    return replacement == nullptr ? match : *replacement;
  });
  if (err || matched != found) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  if (input.size() < 2) return 0;
  const std::size_t left_size = static_cast<std::uint8_t>(input[0]) % 4;
  const std::size_t right_size = static_cast<std::uint8_t>(input[1]) % 4;
  input.remove_prefix(2);
  if (input.size() < left_size + right_size) return 0;
  const std::string_view left = input.substr(0, left_size);
  const std::string_view right = input.substr(left_size, right_size);
  const std::string_view text = input.substr(left_size + right_size);

  static_cast<void>(yi18n::detail::ReplacePlaceholders(text, left, right, Known));

  // The regular expression engine reads UTF-8 only.
  if (!ValidUtf8(text)) return 0;
  const std::string drawn_left = Drawn(left.substr(0, 2));
  const std::string drawn_right = Drawn(right.substr(0, 2));
  Compare(text, drawn_left, drawn_right);
  return 0;
}
