// The PostgreSQL rewrite of any statement: its literals come back byte for
// byte and in order, and the "$n" placeholders it writes are numbered 1, 2,
// ... as many as the "?" outside literals that are no jsonb operators.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "contrib/drivers/pgsql/placeholders.h"

namespace {

std::vector<std::string_view> Literals(std::string_view sql) {
  std::vector<std::string_view> out;
  for (const pgsql::SqlPiece& p : pgsql::SplitSql(sql)) {
    if (p.literal) out.push_back(p.text);
  }
  return out;
}

// The "$n" of the code pieces in order, and the "?" there.
void Count(std::string_view sql, std::vector<long>& numbers, std::size_t& marks) {
  for (const pgsql::SqlPiece& p : pgsql::SplitSql(sql)) {
    if (p.literal) continue;
    for (std::size_t i = 0; i < p.text.size(); ++i) {
      if (p.text[i] == '?') ++marks;
      if (p.text[i] != '$' || i + 1 >= p.text.size() || p.text[i + 1] < '0' || p.text[i + 1] > '9') continue;
      long n = 0;
      std::size_t j = i + 1;
      for (; j < p.text.size() && p.text[j] >= '0' && p.text[j] <= '9' && n < 1'000'000; ++j) {
        n = n * 10 + (p.text[j] - '0');
      }
      numbers.push_back(n);
      i = j - 1;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string joined;
  for (const pgsql::SqlPiece& p : pgsql::SplitSql(input)) joined += p.text;
  if (joined != input) __builtin_trap();
  // A "$" in the code (a placeholder already there, or a "$tag" that a
  // number after it would turn into a dollar quote) or a "?" glued to a
  // word or a quote after it (its number would run on into it) blurs the
  // count; no statement has them. Dollar quotes themselves are literals and
  // stay in.
  const auto glued = [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '$' || c >= 0x80; };
  for (const pgsql::SqlPiece& p : pgsql::SplitSql(input)) {
    if (p.literal) continue;
    if (p.text.find('$') != std::string_view::npos) return 0;
  }
  for (std::size_t i = 0; i + 1 < input.size(); ++i) {
    if (input[i] == '?' && glued(static_cast<unsigned char>(input[i + 1]))) return 0;
  }
  const std::string out = pgsql::FilterSql(input);
  if (Literals(out) != Literals(input)) __builtin_trap();
  std::vector<long> before_numbers, numbers;
  std::size_t before_marks = 0, marks = 0;
  Count(input, before_numbers, before_marks);
  Count(out, numbers, marks);
  // Each "?" became a "$n" or stayed as an operator.
  if (numbers.size() + marks != before_marks) __builtin_trap();
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    if (numbers[i] != static_cast<long>(i + 1)) __builtin_trap();
  }
  return 0;
}
