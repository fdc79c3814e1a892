/*
 * Turns byte counts into short texts and back, in steps of 1024, and reads a path's size and
 * modification time. Each reader answers a fixed value instead of an error when the path cannot be
 * read.
 */
#include <sys/stat.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "internal/utils/text.h"
#include "os/yfile/internal.h"

namespace yfile {
namespace {

struct Unit {
  std::string_view name;
  int power;  // of 1024
};

// Names are in lower case because StrToSize lowers the unit before comparing; a name with a
// capital would never match.
constexpr std::array<Unit, 44> kUnits = {{
    {"b", 0},         {"bytes", 0},     {"k", 1},         {"kb", 1},         {"ki", 1},
    {"kib", 1},       {"kilobyte", 1},  {"m", 2},         {"mb", 2},         {"mi", 2},
    {"mib", 2},       {"mebibyte", 2},  {"g", 3},         {"gb", 3},         {"gi", 3},
    {"gib", 3},       {"gigabyte", 3},  {"t", 4},         {"tb", 4},         {"ti", 4},
    {"tib", 4},       {"terabyte", 4},  {"p", 5},         {"pb", 5},         {"pi", 5},
    {"pib", 5},       {"petabyte", 5},  {"e", 6},         {"eb", 6},         {"ei", 6},
    {"eib", 6},       {"exabyte", 6},   {"z", 7},         {"zb", 7},         {"zi", 7},
    {"zib", 7},       {"zettabyte", 7}, {"y", 8},         {"yb", 8},         {"yi", 8},
    {"yib", 8},       {"yottabyte", 8}, {"bb", 9},        {"brontobyte", 9},
}};

// x truncated toward zero, held within the 64-bit range.
std::int64_t Truncate(double x) {
  // The bound is 2^63, as the largest 64-bit integer has no exact double. Casting a value outside
  // the range is undefined, so it is clamped first: "8e" is exactly 2^63 and gives the maximum.
  // The negated test sends NaN there too.
  if (!(x < 9223372036854775808.0)) return std::numeric_limits<std::int64_t>::max();
  if (x < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(x);
}

}  // namespace

std::int64_t Size(std::string_view path) {
  struct ::stat st;
  return detail::StatPath(path, st) ? st.st_size : 0;
}

std::string SizeFormat(std::string_view path) { return FormatSize(Size(path)); }

std::string FormatSize(std::int64_t count) {
  constexpr std::string_view kSuffixes = "BKMGTPE";
  double value = static_cast<double>(count);
  std::size_t i = 0;
  // Stops at the last suffix, however large the value; 1536 is divided once and gives "1.50K".
  // Negative counts are not divided.
  for (; i + 1 < kSuffixes.size() && value >= 1024; ++i) value /= 1024;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f%c", value, kSuffixes[i]);
  return buf;
}

std::int64_t StrToSize(std::string_view text) {
  const std::size_t run = std::min(text.find_first_not_of("0123456789."), text.size());
  double number = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + run, number, std::chars_format::fixed);
  // A run that is not one whole number counts as 0: "1.2.3" gives 0, and so does "kb", whose run
  // is empty.
  if (ec != std::errc() || end != text.data() + run) number = 0;
  if (run == text.size()) return Truncate(number);
  const std::string unit = utils::ToLower(text.substr(run));
  for (const Unit& u : kUnits) {
    if (u.name == unit) return Truncate(number * std::pow(1024.0, u.power));
  }
  return -1;
}

ytime::StdTime MTime(std::string_view path) {
  auto [info, err] = Stat(path);
  return err ? ytime::StdTime() : info.ModTime();
}

std::int64_t MTimestampMilli(std::string_view path) {
  struct ::stat st;
  if (!detail::StatPath(path, st)) return -1;
  // Nanoseconds are cut, not rounded: 1 s and 999999999 ns give 1999.
  return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
}

}  // namespace yfile
