// Sub-strings by position, by needle and by character count.

#include <algorithm>

#include "internal/utils/text.h"
#include "text/ystr/ystr.h"

namespace ystr {

namespace {

// The start and length that SubStr takes from a sequence of size items, or
// nothing when start lies beyond the end.
struct Span {
  std::size_t start;
  std::size_t length;
};
std::optional<Span> SubSpan(std::size_t size, int start, std::optional<int> length) {
  // Wide signed arithmetic: negating the smallest int, or adding a negative start to the size,
  // would go wrong in int or std::size_t.
  const auto total = static_cast<long long>(size);
  long long from = start;
  // Of 5 items, start -3 becomes 2, while -10 reaches past the front and becomes 0.
  if (from < 0) from = -from > total ? 0 : total + from;
  // A start equal to the size passes and yields an empty span.
  if (from > total) return std::nullopt;
  const long long available = total - from;
  long long take = available;
  // From 1 of 5 items 4 are available: length 100 is cut to 4, -1 takes 3, and -100 is held at 0.
  if (length) take = *length >= 0 ? std::min<long long>(*length, available) : std::max(0LL, available + *length);
  return Span{static_cast<std::size_t>(from), static_cast<std::size_t>(take)};
}

}  // namespace

std::string Str(std::string_view haystack, std::string_view needle) {
  if (needle.empty()) return "";
  const std::size_t at = haystack.find(needle);
  if (at == std::string_view::npos) return "";
  // The needle is not empty here, so the subtraction cannot wrap.
  return std::string(haystack.substr(at + needle.size() - 1));
}

std::string StrEx(std::string_view haystack, std::string_view needle) {
  const std::string rest = Str(haystack, needle);
  // A found needle leaves its last byte in front, which is dropped here; substr(1) on an empty
  // string would throw.
  return rest.empty() ? rest : rest.substr(1);
}

std::string SubStr(std::string_view str, int start, std::optional<int> length) {
  const auto span = SubSpan(str.size(), start, length);
  if (!span) return "";
  return std::string(str.substr(span->start, span->length));
}

std::string SubStrRune(std::string_view str, int start, std::optional<int> length) {
  const std::u32string runes = rt::DecodeRunes(str);
  const auto span = SubSpan(runes.size(), start, length);
  if (!span) return "";
  // The whole text goes back byte for byte; encoding it again would turn undecodable bytes into
  // U+FFFD.
  if (span->length == runes.size()) return std::string(str);
  return rt::EncodeRunes(std::u32string_view(runes).substr(span->start, span->length));
}

std::string SubStrFromR(std::string_view str, std::string_view need) {
  const int at = PosR(str, need);
  // Tested before the cast, since -1 as std::size_t would make substr throw.
  if (at == NotFoundIndex) return "";
  return std::string(str.substr(static_cast<std::size_t>(at)));
}

std::string StrLimitRune(std::string_view str, int length, std::string_view suffix) {
  const std::u32string runes = rt::DecodeRunes(str);
  const std::size_t limit = static_cast<std::size_t>(std::max(length, 0));
  // A text of exactly limit characters still gets the suffix.
  if (runes.size() < limit) return std::string(str);
  return rt::EncodeRunes(std::u32string_view(runes).substr(0, limit)) + std::string(suffix);
}

}  // namespace ystr
