// Any statement text with any arguments must be filled in without a crash,
// and the text after the placeholder of the last argument stays as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "database/ydb/args_fuzz_input.h"
#include "database/ydb/format.h"
#include "database/ydb/quote.h"
#include "internal/rt/slice.h"
#include "os/ytime/std_time.h"

namespace {

bool Digit(char c) { return c >= '0' && c <= '9'; }

// The end of the n-th placeholder ("?", ":v1", "$1", "@p1"), or npos.
std::size_t EndOfPlaceholder(std::string_view sql, std::size_t n) {
  for (std::size_t i = 0; i < sql.size(); ++i) {
    std::size_t end = i;
    if (sql[i] == '?') {
      end = i + 1;
    } else if (sql[i] == '$' || ((sql[i] == ':' || sql[i] == '@') && i + 1 < sql.size() &&
                                 sql[i + 1] == (sql[i] == ':' ? 'v' : 'p'))) {
      std::size_t d = sql[i] == '$' ? i + 1 : i + 2;
      const std::size_t start = d;
      while (d < sql.size() && Digit(sql[d])) ++d;
      if (d > start) end = d;
    }
    if (end == i) continue;
    if (--n == 0) return end;
    i = end - 1;
  }
  return std::string_view::npos;
}

rt::Any Argument(std::uint8_t s) {
  switch (s % 6) {
    case 0:
      return rt::Any(rt::Int(s));
    case 1:
      return rt::Any(std::string("O'Hara?$1"));
    case 2:
      return rt::Any();
    case 3:
      return rt::Any(ydb::Raw("?"));
    case 4:
      return rt::Any(rt::Slice<rt::Int>{s, 2});
    default:
      return rt::Any(ytime::StdTime::Date(2024, s, 1, 0, 0, 0, 0, ytime::UTCLocation()));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ydbfuzz::Input in;
  if (!ydbfuzz::ReadInput(data, size, Argument, in)) return 0;
  const std::string out = ydb::FormatSqlWithArgs(in.sql, in.args);
  const std::size_t rest = in.args.Empty() ? 0 : EndOfPlaceholder(in.sql, in.args.Len());
  if (rest != std::string_view::npos && !std::string_view(out).ends_with(in.sql.substr(rest))) std::abort();
  return 0;
}
