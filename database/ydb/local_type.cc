#include "database/ydb/local_type.h"

#include <array>
#include <span>

#include "text/ystr/ystr.h"
#include "util/yconv/yconv.h"

namespace ydb {

namespace {

// The kinds of the exact-name table.
enum class Exact { Bytes, Int, Int64, Float32, String, Float64, Bit, Bool, Date, Datetime, Json, Jsonb };

struct ExactName {
  std::string_view name;
  Exact kind;
};

// The exact names by length: one switch on the length, then a few compares.
constexpr std::array<ExactName, 2> kLen3{{{"int", Exact::Int}, {"bit", Exact::Bit}}};
constexpr std::array<ExactName, 5> kLen4{
    {{"blob", Exact::Bytes}, {"real", Exact::Float32}, {"bool", Exact::Bool}, {"date", Exact::Date}, {"json", Exact::Json}}};
constexpr std::array<ExactName, 3> kLen5{{{"money", Exact::String}, {"float", Exact::Float64}, {"jsonb", Exact::Jsonb}}};
constexpr std::array<ExactName, 4> kLen6{
    {{"binary", Exact::Bytes}, {"serial", Exact::Int}, {"bigint", Exact::Int64}, {"double", Exact::Float64}}};
constexpr std::array<ExactName, 4> kLen7{
    {{"tinyint", Exact::Int}, {"big_int", Exact::Int64}, {"decimal", Exact::String}, {"numeric", Exact::String}}};
constexpr std::array<ExactName, 4> kLen8{
    {{"tinyblob", Exact::Bytes}, {"longblob", Exact::Bytes}, {"smallint", Exact::Int}, {"datetime", Exact::Datetime}}};
constexpr std::array<ExactName, 5> kLen9{{{"varbinary", Exact::Bytes},
                                          {"small_int", Exact::Int},
                                          {"mediumint", Exact::Int},
                                          {"bigserial", Exact::Int64},
                                          {"timestamp", Exact::Datetime}}};
constexpr std::array<ExactName, 3> kLen10{
    {{"mediumblob", Exact::Bytes}, {"medium_int", Exact::Int}, {"smallmoney", Exact::String}}};
constexpr std::array<ExactName, 1> kLen11{{{"timestamptz", Exact::Datetime}}};

std::span<const ExactName> NamesOfLength(std::size_t n) {
  switch (n) {
    case 3: return kLen3;
    case 4: return kLen4;
    case 5: return kLen5;
    case 6: return kLen6;
    case 7: return kLen7;
    case 8: return kLen8;
    case 9: return kLen9;
    case 10: return kLen10;
    case 11: return kLen11;
    default: return {};
  }
}

const Exact* FindExact(std::string_view name) {
  for (const ExactName& entry : NamesOfLength(name.size())) {
    if (entry.name == name) return &entry.kind;
  }
  return nullptr;
}

bool IsAscii(std::string_view s) {
  for (unsigned char c : s) {
    if (c >= 0x80) return false;
  }
  return true;
}

std::string Lowered(std::string_view s) {
  if (!IsAscii(s)) return ystr::ToLower(s);
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool Contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

bool IsFlagText(const rt::Any& value) {
  const std::string text = yconv::String(value);
  return ystr::Equal(text, "true") || ystr::Equal(text, "false");
}

std::string_view ByExactName(Exact kind, const FieldTypeParts& parts, bool isUnsigned, const rt::Any& value) {
  switch (kind) {
    case Exact::Bytes: return "[]byte";
    case Exact::Int: return isUnsigned ? "uint" : "int";
    case Exact::Int64: return isUnsigned ? "uint64" : "int64";
    case Exact::Float32: return "float32";
    case Exact::String: return "string";
    case Exact::Float64: return "float64";
    case Exact::Bit:
      if (parts.pattern == "1" || IsFlagText(value)) return "bool";
      return isUnsigned ? "uint64-bytes" : "int64-bytes";
    case Exact::Bool: return "bool";
    case Exact::Date: return "date";
    case Exact::Datetime: return "datetime";
    case Exact::Json: return "json";
    case Exact::Jsonb: return "jsonb";
  }
  return "string";
}

std::string_view BySubstring(std::string_view name, bool isUnsigned) {
  if (Contains(name, "text") || Contains(name, "char")) return "string";  // "character" holds "char"
  if (Contains(name, "float") || Contains(name, "double") || Contains(name, "numeric")) return "float64";
  if (Contains(name, "bool")) return "bool";
  if (Contains(name, "binary") || Contains(name, "blob")) return "[]byte";
  if (Contains(name, "int")) return isUnsigned ? "uint" : "int";
  if (Contains(name, "time") || Contains(name, "date")) return "datetime";
  return "string";
}

}  // namespace

// The first match of (.+?)\((.+)\): "." takes no line break, so a match
// lies within one line; the name runs from the line's start to its first
// "(" after the first character, the pattern from there to the line's last
// ")", which must leave the pattern at least one character.
FieldTypeParts splitFieldType(std::string_view fieldType) {
  std::size_t start = 0;
  while (start < fieldType.size()) {
    std::size_t end = fieldType.find('\n', start);
    if (end == std::string_view::npos) end = fieldType.size();
    const std::string_view line = fieldType.substr(start, end - start);
    const std::size_t open = line.size() > 1 ? line.find('(', 1) : std::string_view::npos;
    const std::size_t close = line.rfind(')');
    if (open != std::string_view::npos && close != std::string_view::npos && close >= open + 2) {
      return {ystr::Trim(line.substr(0, open)), ystr::Trim(line.substr(open + 1, close - open - 1))};
    }
    start = end + 1;
  }
  return {std::string(fieldType.substr(0, fieldType.find(' '))), {}};
}

std::string_view LocalTypeForField(std::string_view fieldType, const rt::Any& fieldValue) {
  FieldTypeParts parts = splitFieldType(fieldType);
  parts.name = Lowered(parts.name);
  const bool isUnsigned = ystr::PosI(fieldType, "unsigned") != -1;
  if (const Exact* kind = FindExact(parts.name)) return ByExactName(*kind, parts, isUnsigned, fieldValue);
  return BySubstring(parts.name, isUnsigned);
}

}  // namespace ydb
