// Positions of texts inside texts.

#include "text/ystr/ystr.h"

namespace ystr {

namespace {

// The offset as a position from the start, or nothing when it lies outside
// a non-empty haystack.
std::optional<std::size_t> StartOf(std::string_view haystack, int start_offset) {
  const auto length = static_cast<long long>(haystack.size());
  if (length == 0 || start_offset > length || start_offset < -length) return std::nullopt;
  return static_cast<std::size_t>(start_offset < 0 ? start_offset + length : start_offset);
}

int Found(std::size_t at, std::size_t base = 0) {
  return at == std::string_view::npos ? NotFoundIndex : static_cast<int>(at + base);
}

}  // namespace

int Pos(std::string_view haystack, std::string_view needle, int start_offset) {
  const auto start = StartOf(haystack, start_offset);
  if (!start) return NotFoundIndex;
  return Found(haystack.substr(*start).find(needle), *start);
}

int PosI(std::string_view haystack, std::string_view needle, int start_offset) {
  const auto start = StartOf(haystack, start_offset);
  if (!start) return NotFoundIndex;
  return Found(ToLower(haystack.substr(*start)).find(ToLower(needle)), *start);
}

int PosR(std::string_view haystack, std::string_view needle, int start_offset) {
  const auto start = StartOf(haystack, start_offset);
  if (!start) return NotFoundIndex;
  if (start_offset >= 0) return Found(haystack.substr(*start).rfind(needle), *start);
  // A negative offset keeps the bytes up to and including the one it names.
  return Found(haystack.substr(0, *start + 1).rfind(needle));
}

}  // namespace ystr
