/*
 * Maps PostgreSQL column types to local type names and converts values read from such columns.
 * Both methods cut the declared type down to a lower-case name without its bracketed part, settle
 * the integer types and their arrays themselves, and pass other names to Core. Their integer
 * branches pair up: where one answers "[]int64", the other builds the value with yconv::Int64s.
 */
#include <cctype>

#include "contrib/drivers/pgsql/pgsql.h"
#include "internal/utils/text.h"
#include "text/yregex/yregex.h"
#include "util/yconv/yconv.h"

namespace pgsql {

namespace {

std::string Lower(std::string s) {
  // The cast matters because std::tolower is undefined for a negative char other than EOF.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// "{1,2,3}" as "[1,2,3]", the list form the list conversions read.
rt::Any ArrayAsList(const rt::Any& value) {
  std::string text = yconv::String(value);
  // Braces are swapped wherever they stand, so a nested "{{1,2},{3,4}}" becomes "[[1,2],[3,4]]".
  for (char& c : text) {
    if (c == '{') c = '[';
    if (c == '}') c = ']';
  }
  return rt::Any(text);
}

}  // namespace

rt::Result<std::string> Driver::CheckLocalTypeForField(const rt::Context& ctx, std::string_view fieldType,
                                                       const rt::Any& fieldValue) {
  std::string name(fieldType);
  // "numeric(10,2)" gives "numeric" as match[1]; a type without brackets does not match and keeps
  // its whole name.
  auto [match, err] = yregex::MatchString(R"((.+?)\((.+)\))", fieldType);
  if (!err && match.Len() > 1) name = utils::Trim(match[1]);
  name = Lower(name);
  if (name == "int2" || name == "int4") return {"int", nullptr};
  if (name == "int8") return {"int64", nullptr};
  if (name == "_int2" || name == "_int4") return {"[]int", nullptr};
  if (name == "_int8") return {"[]int64", nullptr};
  return Core::CheckLocalTypeForField(ctx, fieldType, fieldValue);
}

rt::Result<rt::Any> Driver::ConvertValueForLocal(const rt::Context& ctx, std::string_view fieldType,
                                                 const rt::Any& fieldValue) {
  auto [bare, err] = yregex::ReplaceString(R"(\(.+\))", "", fieldType);
  const std::string name = Lower(err ? std::string(fieldType) : bare);
  if (name == "int2" || name == "int4") return {rt::Any(yconv::Int(yconv::String(fieldValue))), nullptr};
  if (name == "int8") return {rt::Any(yconv::Int64(yconv::String(fieldValue))), nullptr};
  if (name == "_int2" || name == "_int4") return {rt::Any(yconv::Ints(ArrayAsList(fieldValue))), nullptr};
  if (name == "_int8") return {rt::Any(yconv::Int64s(ArrayAsList(fieldValue))), nullptr};
  // The core reads an interval's kind as "int", which would make "1 day" 1:
  // its value stays the server's text.
  if (name == "interval") return {rt::Any(yconv::String(fieldValue)), nullptr};
  // Core gets the type as declared, with its brackets and case, not the shortened name.
  return Core::ConvertValueForLocal(ctx, fieldType, fieldValue);
}

}  // namespace pgsql
