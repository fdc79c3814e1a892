/*
 * Turns the text PostgreSQL sends for a result cell into a Value, and Values into the parallel
 * argument arrays libpq takes. PgDecode picks a decoder by type OID; a decoder that rejects its
 * text returns it unchanged as a string, so decoding reports no error and callers must expect a
 * string even under a number or time OID. PgParams::From works in two passes, first the texts,
 * then the pointers into them.
 */
#include "database/ysql/pg_value.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "internal/rt/format.h"
#include "internal/rt/typeof.h"

namespace ysql {

namespace {

// The OIDs that are decoded to something other than text. With PgOid as the underlying type they
// convert to it without a cast.
enum PgTypeOid : PgOid {
  kBool = 16,
  kBytea = 17,
  kInt8 = 20,
  kInt2 = 21,
  kInt4 = 23,
  kOid = 26,
  kFloat4 = 700,
  kFloat8 = 701,
  kDate = 1082,
  kTimestamp = 1114,
  kTimestamptz = 1184,
};

struct NamedType {
  PgOid oid;
  const char* name;
};

// Used for names only, so a row added here changes no decoding; the order does not matter.
constexpr NamedType kBuiltinTypes[] = {
    {16, "BOOL"},       {17, "BYTEA"},         {18, "CHAR"},          {19, "NAME"},        {20, "INT8"},
    {21, "INT2"},       {23, "INT4"},          {24, "REGPROC"},       {25, "TEXT"},        {26, "OID"},
    {114, "JSON"},      {142, "XML"},          {199, "_JSON"},        {650, "CIDR"},       {700, "FLOAT4"},
    {701, "FLOAT8"},    {705, "UNKNOWN"},      {790, "MONEY"},        {829, "MACADDR"},    {869, "INET"},
    {1000, "_BOOL"},    {1001, "_BYTEA"},      {1005, "_INT2"},       {1007, "_INT4"},     {1009, "_TEXT"},
    {1014, "_BPCHAR"},  {1015, "_VARCHAR"},    {1016, "_INT8"},       {1021, "_FLOAT4"},   {1022, "_FLOAT8"},
    {1042, "BPCHAR"},   {1043, "VARCHAR"},     {1082, "DATE"},        {1083, "TIME"},      {1114, "TIMESTAMP"},
    {1115, "_TIMESTAMP"}, {1182, "_DATE"},     {1184, "TIMESTAMPTZ"}, {1185, "_TIMESTAMPTZ"}, {1186, "INTERVAL"},
    {1231, "_NUMERIC"}, {1266, "TIMETZ"},      {1560, "BIT"},         {1562, "VARBIT"},    {1700, "NUMERIC"},
    {2249, "RECORD"},   {2278, "VOID"},        {2950, "UUID"},        {2951, "_UUID"},     {3802, "JSONB"},
    {3807, "_JSONB"},
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// bytea in the hex form ("\x0a1b") or the older escape form ("a\\\001").
Value DecodeBytea(std::string_view text) {
  std::vector<std::uint8_t> out;
  if (text.size() >= 2 && text[0] == '\\' && text[1] == 'x') {
    out.reserve((text.size() - 2) / 2);
    for (std::size_t i = 2; i + 1 < text.size(); i += 2) {
      const int hi = HexDigit(text[i]);
      const int lo = HexDigit(text[i + 1]);
      if (hi < 0 || lo < 0) return std::string(text);
      // For "0a" hi is 0 and lo is 10, giving 10; "1b" gives 1 * 16 + 11 = 27.
      out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
  } else {
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] != '\\') {
        out.push_back(static_cast<std::uint8_t>(text[i]));
      } else if (i + 1 < text.size() && text[i + 1] == '\\') {
        // The doubled backslash is tested before the octal form, which would otherwise take it as
        // the start of three digits.
        out.push_back('\\');
        ++i;
      } else if (i + 3 < text.size()) {
        // Three octal digits: \101 gives 1 * 64 + 0 * 8 + 1 = 65. Skipping 3 here and 1 in the
        // loop header passes all four characters.
        out.push_back(static_cast<std::uint8_t>((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0')));
        i += 3;
      } else {
        return std::string(text);
      }
    }
  }
  return out.empty() ? rt::Bytes::Make(0) : rt::Bytes(out.data(), out.data() + out.size());
}

// Reads digits into n; false when there are none.
bool Digits(std::string_view& s, std::size_t count, std::int64_t& n) {
  if (s.size() < count) return false;
  n = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    n = n * 10 + (s[i] - '0');
  }
  s.remove_prefix(count);
  return true;
}

bool Expect(std::string_view& s, char c) {
  if (s.empty() || s[0] != c) return false;
  s.remove_prefix(1);
  return true;
}

// A date or timestamp in the ISO style: "2024-01-02", "2024-01-02
// 03:04:05.123456", "... +05:30" or "... -08", with " BC" for years before
// 1. Text in any other form (infinity, another DateStyle) stays text.
Value DecodeTime(PgOid oid, std::string_view text) {
  std::string_view s = text;
  std::int64_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, nsec = 0;
  std::size_t year_digits = 0;
  while (year_digits < s.size() && s[year_digits] >= '0' && s[year_digits] <= '9') ++year_digits;
  // Digits and Expect consume what they match, so the order of these tests is the grammar. The
  // year's length is counted first because years past 9999 have more than four digits.
  if (year_digits < 4 || !Digits(s, year_digits, year) || !Expect(s, '-') || !Digits(s, 2, month) ||
      !Expect(s, '-') || !Digits(s, 2, day)) {
    return std::string(text);
  }
  int offset = 0;
  if (oid != kDate) {
    if (!Expect(s, ' ') || !Digits(s, 2, hour) || !Expect(s, ':') || !Digits(s, 2, minute) || !Expect(s, ':') ||
        !Digits(s, 2, second)) {
      return std::string(text);
    }
    if (Expect(s, '.')) {
      // The first digit is worth 100,000,000 ns, so .123456 adds up to 123,456,000. After nine
      // digits scale is 0 and further ones add nothing.
      std::int64_t scale = 100'000'000;
      std::size_t n = 0;
      for (; n < s.size() && s[n] >= '0' && s[n] <= '9'; ++n) {
        nsec += (s[n] - '0') * scale;
        scale /= 10;
      }
      if (n == 0) return std::string(text);
      s.remove_prefix(n);
    }
    // Only timestamptz reads an offset; on a plain timestamp it stays in s, and the leftover check
    // below returns the text as it is.
    if (oid == kTimestamptz && !s.empty() && (s[0] == '+' || s[0] == '-')) {
      const int sign = s[0] == '-' ? -1 : 1;
      s.remove_prefix(1);
      std::int64_t h = 0, m = 0, sec = 0;
      if (!Digits(s, 2, h)) return std::string(text);
      if (Expect(s, ':') && !Digits(s, 2, m)) return std::string(text);
      if (Expect(s, ':') && !Digits(s, 2, sec)) return std::string(text);
      // The sign covers the whole sum: +05:30 is 19800 seconds, -08 is -28800.
      offset = sign * static_cast<int>(h * 3600 + m * 60 + sec);
    }
  }
  if (s == " BC") {
    // The BC count has no year 0, so 1 BC becomes 0 and 44 BC becomes -43.
    year = 1 - year;
    s = {};
  }
  if (!s.empty()) return std::string(text);
  const ytime::Location loc = oid == kTimestamptz ? ytime::FixedZone("", offset) : ytime::UTCLocation();
  return ytime::StdTime::Date(year, month, day, hour, minute, second, nsec, loc);
}

Value DecodeFloat(std::string_view text) {
  if (text == "NaN") return std::nan("");
  if (text == "Infinity") return HUGE_VAL;
  if (text == "-Infinity") return -HUGE_VAL;
  double d = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
  // Numbers out of range, such as 1e400, and text with anything after the number stay text.
  if (ec != std::errc() || end != text.data() + text.size()) return std::string(text);
  return d;
}

Value DecodeInt(std::string_view text) {
  std::int64_t n = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc() || end != text.data() + text.size()) return std::string(text);
  return n;
}

std::string FloatText(double d) {
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
  // Without a precision, to_chars writes the shortest text that reads back as the same double, at
  // most 24 characters, so buf has room and ec needs no check.
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
  return std::string(buf, end);
}

std::string UuidText(const Uuid& id) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < id.Bytes.size(); ++i) {
    // Hyphens before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 grouping; a byte 0x1f is written as
    // 1, then f.
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += kHex[id.Bytes[i] >> 4];
    out += kHex[id.Bytes[i] & 15];
  }
  return out;
}

}  // namespace

std::string PgTypeName(PgOid oid) {
  for (const NamedType& t : kBuiltinTypes) {
    if (t.oid == oid) return t.name;
  }
  return {};
}

// Keep these groups in step with PgDecode, or a column would announce one type and deliver
// another.
const rt::Type* PgScanType(PgOid oid) {
  switch (oid) {
    case kBool: return rt::TypeOf<bool>();
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid: return rt::TypeOf<std::int64_t>();
    case kFloat4:
    case kFloat8: return rt::TypeOf<double>();
    case kBytea: return rt::TypeOf<rt::Bytes>();
    case kDate:
    case kTimestamp:
    case kTimestamptz: return rt::TypeOf<ytime::StdTime>();
    default: return rt::TypeOf<std::string>();
  }
}

Value PgDecode(PgOid oid, std::string_view text) {
  switch (oid) {
    case kBool: return text == "t";
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid: return DecodeInt(text);
    case kFloat4:
    case kFloat8: return DecodeFloat(text);
    case kBytea: return DecodeBytea(text);
    case kDate:
    case kTimestamp:
    case kTimestamptz: return DecodeTime(oid, text);
    default: return std::string(text);
  }
}

rt::Result<PgParams> PgParams::From(const Values& args) {
  PgParams p;
  p.texts.reserve(args.size());
  // Format 0 is text, and type 0 leaves the type for the server to infer; only bytes override
  // both.
  p.formats.assign(args.size(), 0);
  p.types.assign(args.size(), 0);
  std::vector<bool> is_null(args.size(), false);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const Value& v = args[i];
    std::string text;
    if (const auto* s = std::get_if<std::string>(&v)) {
      if (s->find('\0') != std::string::npos) {
        // libpq reads a text argument as a C string and would cut it at the NUL. The message
        // counts arguments from 1, as $1 does.
        return {{}, rt::NewError(rt::Sprintf("postgres: argument %d: text with a NUL byte cannot be stored as "
                                             "PostgreSQL text (use bytes for binary data)",
                                             rt::Int(i + 1)))};
      }
      text = *s;
    } else if (const auto* b = std::get_if<rt::Bytes>(&v)) {
      text.assign(reinterpret_cast<const char*>(b->data()), b->Len());
      p.formats[i] = 1;
      p.types[i] = kBytea;
    } else if (const auto* x = std::get_if<std::int64_t>(&v)) {
      text = std::to_string(*x);
    } else if (const auto* u = std::get_if<std::uint64_t>(&v)) {
      text = std::to_string(*u);
    } else if (const auto* f = std::get_if<double>(&v)) {
      text = FloatText(*f);
    } else if (const auto* flag = std::get_if<bool>(&v)) {
      text = *flag ? "true" : "false";
    } else if (const auto* t = std::get_if<ytime::StdTime>(&v)) {
      text = t->Format("2006-01-02 15:04:05.999999999-07:00");
    } else if (const auto* d = std::get_if<Decimal>(&v)) {
      text = d->Text;
    } else if (const auto* id = std::get_if<Uuid>(&v)) {
      text = UuidText(*id);
    } else {
      // The empty text is still pushed below, so that index i means the same argument in every
      // array.
      is_null[i] = true;
    }
    p.texts.push_back(std::move(text));
  }
  // The texts are in place now: point at them.
  p.values.resize(args.size());
  p.lengths.resize(args.size());
  for (std::size_t i = 0; i < args.size(); ++i) {
    // libpq takes a null pointer as SQL NULL; an empty string keeps a valid pointer and length 0,
    // so the two stay distinct.
    p.values[i] = is_null[i] ? nullptr : p.texts[i].c_str();
    p.lengths[i] = static_cast<int>(p.texts[i].size());
  }
  // Moving p hands over the vector's buffer without moving the strings, so the pointers hold even
  // for short texts stored inside the string objects.
  return {std::move(p), nullptr};
}

}  // namespace ysql
