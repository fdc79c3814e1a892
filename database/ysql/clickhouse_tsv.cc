#include "database/ysql/clickhouse_tsv.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "internal/rt/format.h"
#include "internal/rt/typeof.h"

namespace ysql {

namespace {

// The type inside a wrapper "Name(...)", or the type itself.
std::string_view Inner(std::string_view type, std::string_view wrapper) {
  if (type.size() > wrapper.size() + 1 && type.substr(0, wrapper.size()) == wrapper && type[wrapper.size()] == '(' &&
      type.back() == ')') {
    return type.substr(wrapper.size() + 1, type.size() - wrapper.size() - 2);
  }
  return type;
}

std::string_view BaseType(std::string_view type) {
  for (;;) {
    std::string_view inner = Inner(Inner(type, "Nullable"), "LowCardinality");
    if (inner == type) return type;
    type = inner;
  }
}

bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

enum class Kind { kSigned, kUnsigned64, kFloat, kDecimal, kUuid, kDate, kDateTime, kNothing, kText };

Kind KindOf(std::string_view base) {
  if (base == "Int8" || base == "Int16" || base == "Int32" || base == "Int64" || base == "UInt8" ||
      base == "UInt16" || base == "UInt32") {
    return Kind::kSigned;
  }
  if (base == "UInt64") return Kind::kUnsigned64;
  if (base == "Float32" || base == "Float64") return Kind::kFloat;
  if (StartsWith(base, "Decimal")) return Kind::kDecimal;
  if (base == "UUID") return Kind::kUuid;
  if (base == "Date") return Kind::kDate;
  if (base == "DateTime" || StartsWith(base, "DateTime(")) return Kind::kDateTime;
  if (base == "Nothing") return Kind::kNothing;
  return Kind::kText;
}

const rt::Type* ScanTypeOf(Kind kind) {
  switch (kind) {
    case Kind::kSigned: return rt::TypeOf<std::int64_t>();
    case Kind::kUnsigned64: return rt::TypeOf<std::uint64_t>();
    case Kind::kFloat: return rt::TypeOf<double>();
    case Kind::kDecimal: return rt::TypeOf<Decimal>();
    case Kind::kUuid: return rt::TypeOf<Uuid>();
    case Kind::kDate:
    case Kind::kDateTime: return rt::TypeOf<ytime::StdTime>();
    case Kind::kNothing:
    case Kind::kText: return rt::TypeOf<std::string>();
  }
  return rt::TypeOf<std::string>();
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ParseUuid(std::string_view s, Uuid& out) {
  if (s.size() != 36) return false;
  std::size_t b = 0;
  for (std::size_t i = 0; i < s.size();) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (s[i++] != '-') return false;
      continue;
    }
    const int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out.Bytes[b++] = static_cast<std::uint8_t>(hi << 4 | lo);
    i += 2;
  }
  return true;
}

bool Digits(std::string_view s, std::size_t at, std::size_t n, int& v) {
  v = 0;
  if (at + n > s.size()) return false;
  for (std::size_t k = at; k < at + n; ++k) {
    if (s[k] < '0' || s[k] > '9') return false;
    v = v * 10 + (s[k] - '0');
  }
  return true;
}

// "YYYY-MM-DD" or "YYYY-MM-DD hh:mm:ss" in UTC; the zero date is the zero time.
bool ParseTime(std::string_view s, bool with_clock, ytime::StdTime& out) {
  int f[6] = {0, 0, 0, 0, 0, 0};
  if (s.size() != (with_clock ? 19u : 10u) || s[4] != '-' || s[7] != '-') return false;
  if (!Digits(s, 0, 4, f[0]) || !Digits(s, 5, 2, f[1]) || !Digits(s, 8, 2, f[2])) return false;
  if (with_clock && (s[10] != ' ' || s[13] != ':' || s[16] != ':' || !Digits(s, 11, 2, f[3]) ||
                     !Digits(s, 14, 2, f[4]) || !Digits(s, 17, 2, f[5]))) {
    return false;
  }
  if (f[0] == 0 && f[1] == 0 && f[2] == 0) {
    out = ytime::StdTime();
    return true;
  }
  out = ytime::StdTime::Date(f[0], f[1], f[2], f[3], f[4], f[5], 0, ytime::UTCLocation());
  return true;
}

bool ParseDouble(const std::string& s, double& out) {
  if (s == "inf" || s == "+inf") {
    out = HUGE_VAL;
    return true;
  }
  if (s == "-inf") {
    out = -HUGE_VAL;
    return true;
  }
  if (s == "nan" || s == "-nan") {
    out = s[0] == '-' ? -std::nan("") : std::nan("");
    return true;
  }
  char* end = nullptr;
  errno = 0;
  out = std::strtod(s.c_str(), &end);
  return !s.empty() && end == s.c_str() + s.size();
}

template <class T, class F>
bool ParseInteger(const std::string& s, F parse, T& out) {
  if (s.empty() || std::isspace(static_cast<unsigned char>(s[0]))) return false;
  char* end = nullptr;
  errno = 0;
  out = static_cast<T>(parse(s.c_str(), &end, 10));
  return errno == 0 && end == s.c_str() + s.size();
}

rt::error DecodeError(std::size_t line, std::size_t column, std::string_view what) {
  return rt::NewError(rt::Sprintf("clickhouse: result line %d, column %d: %s", rt::Int(line), rt::Int(column),
                                  std::string(what)));
}

// The fields of one line (without its newline), unescaped.
bool SplitLine(std::string_view line, std::vector<std::string>& fields, std::vector<bool>& nulls) {
  fields.clear();
  nulls.clear();
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    const std::string_view raw = line.substr(start, tab == std::string_view::npos ? line.size() - start : tab - start);
    nulls.push_back(raw == "\\N");
    fields.emplace_back();
    if (!nulls.back() && !UnescapeClickhouseTsv(raw, fields.back())) return false;
    if (tab == std::string_view::npos) return true;
    start = tab + 1;
  }
}

}  // namespace

bool UnescapeClickhouseTsv(std::string_view field, std::string& out) {
  out.clear();
  out.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    const char c = field[i];
    if (c != '\\') {
      out += c;
      continue;
    }
    if (++i >= field.size()) return false;
    switch (const char e = field[i]) {
      case 't': out += '\t'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case '0': out += '\0'; break;
      case 'a': out += '\a'; break;
      case 'v': out += '\v'; break;
      case 'e': out += '\x1b'; break;
      case 'x': {
        if (i + 2 >= field.size()) return false;
        const int hi = HexDigit(field[i + 1]), lo = HexDigit(field[i + 2]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi << 4 | lo);
        i += 2;
        break;
      }
      default: out += e;
    }
  }
  return true;
}

bool DecodeClickhouseValue(std::string_view type, std::string text, Value& out) {
  switch (KindOf(BaseType(type))) {
    case Kind::kSigned: {
      std::int64_t v = 0;
      if (!ParseInteger(text, std::strtoll, v)) return false;
      out = v;
      return true;
    }
    case Kind::kUnsigned64: {
      std::uint64_t v = 0;
      if (text.empty() || text[0] == '-' || !ParseInteger(text, std::strtoull, v)) return false;
      out = v;
      return true;
    }
    case Kind::kFloat: {
      double v = 0;
      if (!ParseDouble(text, v)) return false;
      out = v;
      return true;
    }
    case Kind::kDecimal: out = Decimal{std::move(text)}; return true;
    case Kind::kUuid: {
      Uuid u{};
      if (!ParseUuid(text, u)) return false;
      out = u;
      return true;
    }
    case Kind::kDate:
    case Kind::kDateTime: {
      ytime::StdTime t;
      if (!ParseTime(text, KindOf(BaseType(type)) == Kind::kDateTime, t)) return false;
      out = t;
      return true;
    }
    case Kind::kNothing: out = Null{}; return true;
    case Kind::kText: out = std::move(text); return true;
  }
  return false;
}

rt::Result<ClickhouseTable> DecodeClickhouseTsv(std::string_view body) {
  ClickhouseTable table;
  if (body.empty()) return {std::move(table), nullptr};
  std::vector<std::string> fields;
  std::vector<bool> nulls;
  std::size_t line_no = 0;
  std::size_t at = 0;
  while (at < body.size()) {
    const std::size_t nl = body.find('\n', at);
    if (nl == std::string_view::npos) return {{}, DecodeError(line_no + 1, 0, "the line has no end")};
    const std::string_view line = body.substr(at, nl - at);
    at = nl + 1;
    ++line_no;
    if (!SplitLine(line, fields, nulls)) return {{}, DecodeError(line_no, 0, "an escape is cut short")};
    if (line_no == 1) {
      table.columns.resize(fields.size());
      for (std::size_t i = 0; i < fields.size(); ++i) table.columns[i].name = std::move(fields[i]);
      continue;
    }
    if (fields.size() != table.columns.size()) {
      return {{}, DecodeError(line_no, fields.size(), rt::Sprintf("%d fields for %d columns", rt::Int(fields.size()),
                                                                  rt::Int(table.columns.size())))};
    }
    if (line_no == 2) {
      for (std::size_t i = 0; i < fields.size(); ++i) {
        ColumnInfo& c = table.columns[i];
        c.database_type = std::move(fields[i]);
        c.nullable = Inner(c.database_type, "Nullable") != std::string_view(c.database_type);
        c.nullable_known = true;
        c.scan_type = ScanTypeOf(KindOf(BaseType(c.database_type)));
      }
      continue;
    }
    Values row(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (nulls[i]) continue;
      if (!DecodeClickhouseValue(table.columns[i].database_type, std::move(fields[i]), row[i])) {
        return {{}, DecodeError(line_no, i + 1, "no value of type " + table.columns[i].database_type)};
      }
    }
    table.rows.push_back(std::move(row));
  }
  if (line_no < 2) return {{}, DecodeError(line_no, 0, "the types line is missing")};
  return {std::move(table), nullptr};
}

}  // namespace ysql
