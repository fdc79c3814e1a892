#include "os/ytime/date_pattern.h"

#include <cstddef>

namespace ytime::detail {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsDateSeparator(char c) { return c == '-' || c == '/' || c == '.'; }
// \s of RE2: [\t\n\f\r ].
bool IsSpace(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

class Scanner {
 public:
  explicit Scanner(std::string_view text, std::size_t at) : s_(text), at_(at) {}
  std::size_t at() const { return at_; }
  bool Has(bool (*test)(char)) const { return at_ < s_.size() && test(s_[at_]); }
  // Up to max characters that pass test; how many.
  std::size_t Take(bool (*test)(char), std::size_t max) {
    std::size_t n = 0;
    while (n < max && Has(test)) ++at_, ++n;
    return n;
  }
  std::string_view From(std::size_t start) const { return s_.substr(start, at_ - start); }

 private:
  std::string_view s_;
  std::size_t at_;
};

constexpr std::size_t kAll = std::string_view::npos;

// The date group at start: four digits, a separator, one or two digits (as
// many as are there: a separator must follow), a separator, one or two
// digits.
bool DateAt(Scanner& sc) {
  if (sc.Take(IsDigit, 4) != 4 || sc.Take(IsDateSeparator, 1) != 1) return false;
  if (sc.Take(IsDigit, 2) == 0 || sc.Take(IsDateSeparator, 1) != 1) return false;
  return sc.Take(IsDigit, 2) > 0;
}

}  // namespace

bool MatchYearFirst(std::string_view text, DateGroups& g) {
  for (std::size_t start = 0; start < text.size(); ++start) {
    Scanner sc(text, start);
    if (!DateAt(sc)) continue;
    // Each later part may match nothing, so each takes greedily what it can.
    g[1] = sc.From(start);
    sc.Take([](char c) { return c == ':' || c == 'T' || c == '-' || IsSpace(c); }, kAll);
    std::size_t from = sc.at();
    sc.Take(IsDigit, 2);
    sc.Take([](char c) { return c == ':'; }, 1);
    sc.Take(IsDigit, 2);
    sc.Take([](char c) { return c == ':'; }, 1);
    sc.Take(IsDigit, 2);
    g[2] = sc.From(from);
    sc.Take([](char c) { return c == '.'; }, 1);
    from = sc.at();
    sc.Take(IsDigit, 9);
    g[3] = sc.From(from);
    from = sc.at();
    sc.Take([](char c) { return c == 'Z' || IsSpace(c); }, 1);
    g[4] = sc.From(from);
    from = sc.at();
    sc.Take([](char c) { return c == '+' || c == '-'; }, 1);
    g[5] = sc.From(from);
    from = sc.at();
    sc.Take([](char c) { return c == ':' || IsDigit(c); }, kAll);
    g[6] = sc.From(from);
    g[0] = sc.From(start);
    return true;
  }
  return false;
}

}  // namespace ytime::detail
