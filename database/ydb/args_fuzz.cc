// Any statement text with any arguments must expand without a crash. When
// the text has as many placeholders (outside quotes) as arguments, the
// result has as many placeholders as arguments again, or is the false
// statement without arguments.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "database/ydb/args.h"
#include "database/ydb/args_fuzz_input.h"
#include "internal/rt/slice.h"

namespace {

std::size_t Placeholders(std::string_view sql) {
  std::size_t n = 0;
  char quote = 0;
  for (char c : sql) {
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"' || c == '`') {
      quote = c;
    } else {
      n += c == '?';
    }
  }
  return n;
}

// The argument of shape s: a number, a list of 0 to 7 numbers, bytes or a
// text.
rt::Any Argument(std::uint8_t s) {
  switch (s % 4) {
    case 0:
      return rt::Any(rt::Int(s));
    case 1: {
      rt::Slice<rt::Int> list;
      for (int i = 0; i < s / 4 % 8; ++i) list.Append(rt::Int(i));
      return rt::Any(list);
    }
    case 2:
      return rt::Any(rt::Bytes{s, 0, '?'});
    default:
      return rt::Any(std::string("it's?"));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ydbfuzz::Input in;
  if (!ydbfuzz::ReadInput(data, size, Argument, in)) return 0;
  const ydb::HandledArguments out = ydb::handleArguments(in.sql, in.args);
  if (Placeholders(in.sql) != in.args.Len()) return 0;
  const bool false_statement = out.args.Empty() && std::string_view(out.sql).ends_with("0=1");
  if (!false_statement && Placeholders(out.sql) != out.args.Len()) std::abort();
  return 0;
}
