// Version comparison: dotted release numbers, and Go module versions with
// pseudo-versions and the "+incompatible" mark.

#include <charconv>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "internal/rt/float_to_int.h"
#include "internal/utils/text.h"
#include "text/ystr/ystr.h"

namespace ystr {
namespace {

template <class T, class... Base>
bool ParseWhole(std::string_view s, T& out, Base... base) {
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out, base...);
  return ec == std::errc() && end == s.data() + s.size() && !s.empty();
}

// A version element as a number: an optional sign, then hexadecimal after
// "0x" or decimal, else a float truncated toward zero; 0 for anything else.
std::int64_t ElementNumber(std::string_view s) {
  std::string_view digits = s;
  const bool negative = !digits.empty() && digits[0] == '-';
  if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) digits.remove_prefix(1);
  std::uint64_t n = 0;
  const bool hex = digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X');
  if ((hex ? ParseWhole(digits.substr(2), n, 16) : ParseWhole(digits, n)) &&
      n <= static_cast<std::uint64_t>(INT64_MAX)) {
    return negative ? -static_cast<std::int64_t>(n) : static_cast<std::int64_t>(n);
  }
  double f = 0;
  if (!ParseWhole(s.starts_with('+') ? s.substr(1) : s, f) || std::isnan(f)) return 0;
  return static_cast<std::int64_t>(rt::FloatToInteger(f, rt::Kind::Int64));
}

// The text trimmed, without one leading "v".
std::string Bare(std::string_view version) {
  std::string bare = utils::Trim(version);
  if (bare.starts_with('v')) bare.erase(0, 1);
  return bare;
}

std::vector<std::string> Elements(std::string_view version) { return utils::Split(version, "."); }

void PadToSameLength(std::vector<std::string>& a, std::vector<std::string>& b) {
  while (a.size() < b.size()) a.push_back("0");
  while (b.size() < a.size()) b.push_back("0");
}

// The release part of a module version: without the commit hash of a
// pseudo-version and without a "+" suffix, "-" read as ".".
std::string ReleasePart(std::string version) {
  if (std::count(version.begin(), version.end(), '-') > 1) {
    const std::size_t last = version.rfind('-');
    if (last > 0) version.resize(last);
  }
  const std::size_t plus = version.find('+');
  if (plus != std::string::npos && plus > 0) version.resize(plus);
  std::replace(version.begin(), version.end(), '-', '.');
  return version;
}

int Sign(std::int64_t a, std::int64_t b) { return a > b ? 1 : -1; }

}  // namespace

int CompareVersion(std::string_view a, std::string_view b) {
  std::vector<std::string> as = Elements(Bare(a)), bs = Elements(Bare(b));
  PadToSameLength(as, bs);
  for (std::size_t i = 0; i < as.size(); ++i) {
    const std::int64_t x = ElementNumber(as[i]), y = ElementNumber(bs[i]);
    if (x != y) return Sign(x, y);
  }
  return 0;
}

int CompareVersionGo(std::string_view a, std::string_view b) {
  const std::string raw_a = Bare(a), raw_b = Bare(b);
  std::vector<std::string> as = Elements(ReleasePart(raw_a)), bs = Elements(ReleasePart(raw_b));
  PadToSameLength(as, bs);
  for (std::size_t i = 0; i < as.size(); ++i) {
    const std::int64_t x = ElementNumber(as[i]), y = ElementNumber(bs[i]);
    if (x == y) continue;
    // A pseudo-version's time stamp against a release's missing one: the
    // pseudo-version comes before the release it is based on.
    if (i == 4 && (x == 0 || y == 0)) return -Sign(x, y);
    return Sign(x, y);
  }
  const bool incompatible_a = raw_a.find("+incompatible") != std::string::npos;
  const bool incompatible_b = raw_b.find("+incompatible") != std::string::npos;
  if (incompatible_a != incompatible_b) return incompatible_a ? -1 : 1;
  return 0;
}

}  // namespace ystr
