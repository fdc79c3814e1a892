// Any column type text with any read value: the kind is always one of the
// layer's kinds, the split agrees with the regular expression it stands
// for, and converting the value to the kind never crashes. Input: the type
// text, a NUL byte, then the value's bytes (no NUL: an absent value).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "database/ydb/convert.h"
#include "database/ydb/local_type.h"
#include "text/yregex/yregex.h"
#include "text/ystr/ystr.h"

namespace {

bool IsAscii(std::string_view s) {
  for (unsigned char c : s) {
    if (c >= 0x80) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::set<std::string_view> kinds{"int",    "uint",   "int64",  "uint64", "int64-bytes",
                                                "uint64-bytes", "float32", "float64", "bool", "string",
                                                "[]byte", "date",   "datetime", "json", "jsonb"};
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = input.find('\0');
  const std::string_view type = input.substr(0, nul);
  rt::Any value;
  if (nul != std::string_view::npos) {
    value = rt::Any(rt::BytesOf(input.substr(nul + 1)));
  }
  const std::string_view kind = ydb::LocalTypeForField(type, value);
  if (!kinds.contains(kind)) std::abort();
  if (IsAscii(type)) {
    const ydb::FieldTypeParts parts = ydb::splitFieldType(type);
    const rt::Strings match = yregex::MatchString(R"((.+?)\((.+)\))", type).value;
    if (match.Len() == 3) {
      if (parts.name != ystr::Trim(match[1]) || parts.pattern != ystr::Trim(match[2])) std::abort();
    } else if (!parts.pattern.empty() || parts.name != type.substr(0, type.find(' '))) {
      std::abort();
    }
  }
  (void)ydb::ConvertLocalValue(kind, value);
  return 0;
}
