/*
 * Translates between MySQL's column metadata and cell formats and the adapter's Value, in both
 * directions. MysqlColumn describes a result column; MysqlTextValue reads a cell sent as text, and
 * MysqlTimeValue one held in a MYSQL_TIME. They share the type tests at the top and the parse_time
 * and loc settings of the source, so a column's description and its values agree. MysqlParams goes
 * the other way and lays arguments out as binds for a prepared statement, without copying strings
 * and blobs.
 */
#include "database/ysql/mysql_values.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "internal/rt/typeof.h"

namespace ysql {

namespace {

constexpr unsigned kBinaryCharset = 63;

// Not enough to call a column bytes: MySQL reports this character set for numbers and dates as
// well, which is why IsBytesColumn excludes those types.
bool IsBinary(const MYSQL_FIELD& f) { return f.charsetnr == kBinaryCharset; }

// YEAR counts as an integer here, so it is read as a number and not as a date.
bool IsIntegerType(enum_field_types t) {
  return t == MYSQL_TYPE_TINY || t == MYSQL_TYPE_SHORT || t == MYSQL_TYPE_INT24 || t == MYSQL_TYPE_LONG ||
         t == MYSQL_TYPE_LONGLONG || t == MYSQL_TYPE_YEAR;
}

bool IsNumericType(enum_field_types t) {
  return IsIntegerType(t) || t == MYSQL_TYPE_FLOAT || t == MYSQL_TYPE_DOUBLE || t == MYSQL_TYPE_DECIMAL ||
         t == MYSQL_TYPE_NEWDECIMAL;
}

// Tells the blob sizes apart by the column's maximum length, with inclusive limits: a binary
// column of 65535 is a BLOB, one of 65536 a MEDIUMBLOB.
const char* BlobName(const MYSQL_FIELD& f) {
  const bool bin = IsBinary(f);
  if (f.length <= 255) return bin ? "TINYBLOB" : "TINYTEXT";
  if (f.length <= 65535) return bin ? "BLOB" : "TEXT";
  if (f.length <= 16777215) return bin ? "MEDIUMBLOB" : "MEDIUMTEXT";
  return bin ? "LONGBLOB" : "LONGTEXT";
}

// The name without any sign suffix, which MysqlColumn adds; a type not listed gives an empty name.
const char* TypeName(const MYSQL_FIELD& f) {
  switch (f.type) {
    case MYSQL_TYPE_TINY: return "TINYINT";
    case MYSQL_TYPE_SHORT: return "SMALLINT";
    case MYSQL_TYPE_INT24: return "MEDIUMINT";
    case MYSQL_TYPE_LONG: return "INT";
    case MYSQL_TYPE_LONGLONG: return "BIGINT";
    case MYSQL_TYPE_FLOAT: return "FLOAT";
    case MYSQL_TYPE_DOUBLE: return "DOUBLE";
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL: return "DECIMAL";
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE: return "DATE";
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_DATETIME2: return "DATETIME";
    case MYSQL_TYPE_TIMESTAMP:
    case MYSQL_TYPE_TIMESTAMP2: return "TIMESTAMP";
    case MYSQL_TYPE_TIME:
    case MYSQL_TYPE_TIME2: return "TIME";
    case MYSQL_TYPE_YEAR: return "YEAR";
    case MYSQL_TYPE_BIT: return "BIT";
    case MYSQL_TYPE_JSON: return "JSON";
    case MYSQL_TYPE_ENUM: return "ENUM";
    case MYSQL_TYPE_SET: return "SET";
    case MYSQL_TYPE_GEOMETRY: return "GEOMETRY";
    case MYSQL_TYPE_NULL: return "NULL";
    case MYSQL_TYPE_VARCHAR:
    case MYSQL_TYPE_VAR_STRING: return IsBinary(f) ? "VARBINARY" : "VARCHAR";
    case MYSQL_TYPE_STRING:
      // ENUM and SET columns can arrive as plain strings marked by a flag, so the flags are tested
      // before the character set chooses between BINARY and CHAR.
      if (f.flags & ENUM_FLAG) return "ENUM";
      if (f.flags & SET_FLAG) return "SET";
      return IsBinary(f) ? "BINARY" : "CHAR";
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB: return BlobName(f);
    default: return "";
  }
}

// The three-byte MEDIUMINT shares the 32-bit types with INT. YEAR is unsigned whatever the flag
// says, and the default serves BIGINT.
const rt::Type* IntegerScanType(enum_field_types t, bool is_unsigned) {
  switch (t) {
    case MYSQL_TYPE_TINY: return is_unsigned ? rt::TypeOf<unsigned char>() : rt::TypeOf<signed char>();
    case MYSQL_TYPE_SHORT: return is_unsigned ? rt::TypeOf<unsigned short>() : rt::TypeOf<short>();
    case MYSQL_TYPE_YEAR: return rt::TypeOf<unsigned short>();
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONG: return is_unsigned ? rt::TypeOf<rt::Uint32>() : rt::TypeOf<rt::Int32>();
    default: return is_unsigned ? rt::TypeOf<std::uint64_t>() : rt::TypeOf<std::int64_t>();
  }
}

// Text and other values of a column whose bytes are kept as they come.
bool IsBytesColumn(const MYSQL_FIELD& f) {
  // BIT and GEOMETRY are bytes whatever their character set. The rest needs the binary set and a
  // type that is not a number, date, time or NULL.
  return f.type == MYSQL_TYPE_BIT || f.type == MYSQL_TYPE_GEOMETRY ||
         (IsBinary(f) && !IsNumericType(f.type) && !MysqlIsDateType(f.type) && f.type != MYSQL_TYPE_TIME &&
          f.type != MYSQL_TYPE_TIME2 && f.type != MYSQL_TYPE_NULL);
}

// Reads exactly n digits and moves i past them. A short text or another character gives -1, which
// no run of digits can produce; i then stays at the place that failed.
int Digits(std::string_view s, std::size_t& i, std::size_t n) {
  int v = 0;
  for (std::size_t k = 0; k < n; ++k, ++i) {
    if (i >= s.size() || s[i] < '0' || s[i] > '9') return -1;
    v = v * 10 + (s[i] - '0');
  }
  return v;
}

// "YYYY-MM-DD[ HH:MM:SS[.ffffff]]" as a time point in loc; false when the
// text has another form.
bool ParseDateText(std::string_view s, ytime::Location loc, ytime::StdTime& out) {
  std::size_t i = 0;
  int f[6] = {0, 0, 0, 0, 0, 0};
  const std::size_t widths[6] = {4, 2, 2, 2, 2, 2};
  const char seps[6] = {0, '-', '-', ' ', ':', ':'};
  int nsec = 0;
  // One pass for each field from year to second: its separator, if any, then its fixed number of
  // digits. Ranges are not checked, only the form.
  for (int k = 0; k < 6; ++k) {
    // The text may end after the day but not later: "2024-02-29" passes with a zero time, while
    // "2024-02-29 23" fails for want of the ":".
    if (k == 3 && i == s.size()) break;
    if (k > 0) {
      if (i >= s.size() || s[i] != seps[k]) return false;
      ++i;
    }
    if ((f[k] = Digits(s, i, widths[k])) < 0) return false;
  }
  if (i < s.size() && s[i] == '.') {
    ++i;
    // The first digit counts 100000000 nanoseconds and each next one a tenth of that: ".678" gives
    // 600000000 + 70000000 + 8000000 = 678000000. After nine digits the scale is 0, so further
    // digits add nothing.
    int scale = 100000000;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, scale /= 10) nsec += (s[i] - '0') * scale;
  }
  // Anything left over makes the whole text fail, so trailing characters are not silently dropped.
  if (i != s.size()) return false;
  if (f[0] == 0 && f[1] == 0 && f[2] == 0) {
    out = ytime::StdTime();  // the zero date
    return true;
  }
  out = ytime::StdTime::Date(f[0], f[1], f[2], f[3], f[4], f[5], nsec, loc);
  return true;
}

// Cuts the microseconds to the column's number of decimals without rounding: 123456 with 3 gives
// ".123". Padding to six digits first keeps leading zeros, so 5000 with 3 gives ".005". MySQL uses
// decimals above 6 to say that the number is not fixed, and these give no fraction.
std::string Fraction(unsigned long microseconds, unsigned decimals) {
  if (decimals == 0 || decimals > 6) return "";
  char buf[8];
  std::snprintf(buf, sizeof buf, "%06lu", microseconds % 1000000);
  return "." + std::string(buf, decimals);
}

}  // namespace

// TIME is left out on purpose: it is a signed span that may exceed a day, so it cannot become a
// time point.
bool MysqlIsDateType(enum_field_types t) {
  return t == MYSQL_TYPE_DATE || t == MYSQL_TYPE_NEWDATE || t == MYSQL_TYPE_DATETIME || t == MYSQL_TYPE_DATETIME2 ||
         t == MYSQL_TYPE_TIMESTAMP || t == MYSQL_TYPE_TIMESTAMP2;
}

ColumnInfo MysqlColumn(const MYSQL_FIELD& f, const MysqlSource& source) {
  ColumnInfo c;
  c.name = std::string(f.name, f.name_length);
  c.database_type = TypeName(f);
  const bool is_unsigned = (f.flags & UNSIGNED_FLAG) != 0;
  // The suffix applies to every numeric type except YEAR, which may carry the unsigned flag but is
  // named plainly.
  if (is_unsigned && IsNumericType(f.type) && f.type != MYSQL_TYPE_YEAR) c.database_type += " UNSIGNED";
  if (IsIntegerType(f.type)) {
    c.scan_type = IntegerScanType(f.type, is_unsigned);
  } else if (f.type == MYSQL_TYPE_FLOAT) {
    c.scan_type = rt::TypeOf<float>();
  } else if (f.type == MYSQL_TYPE_DOUBLE) {
    c.scan_type = rt::TypeOf<double>();
  } else if (MysqlIsDateType(f.type) && source.parse_time) {
    c.scan_type = rt::TypeOf<ytime::StdTime>();
  } else if (IsBytesColumn(f)) {
    c.scan_type = rt::TypeOf<rt::Bytes>();
  } else {
    // DECIMAL ends up here, so its digits stay exact, and so do dates when parse_time is off.
    c.scan_type = rt::TypeOf<std::string>();
  }
  c.nullable = (f.flags & NOT_NULL_FLAG) == 0;
  c.nullable_known = true;
  return c;
}

// No branch yields Null, so a NULL cell must be told apart before the call; as empty text it would
// read as 0 in an integer column.
Value MysqlTextValue(const MYSQL_FIELD& f, const char* data, unsigned long length, const MysqlSource& source) {
  const std::string_view text(data, length);
  if (IsIntegerType(f.type)) {
    const bool is_unsigned = (f.flags & UNSIGNED_FLAG) != 0 || f.type == MYSQL_TYPE_YEAR;
    if (is_unsigned) {
      std::uint64_t u = 0;
      // from_chars works on a pointer range and needs no terminating NUL. Leading zeros do no
      // harm: "00042" reads as 42.
      std::from_chars(text.data(), text.data() + text.size(), u);
      return u;
    }
    std::int64_t i = 0;
    std::from_chars(text.data(), text.data() + text.size(), i);
    return i;
  }
  if (f.type == MYSQL_TYPE_FLOAT || f.type == MYSQL_TYPE_DOUBLE) {
    // strtof and strtod read up to a NUL, while the cell is given by pointer and length, hence the
    // copy.
    const std::string copy(text);
    // A FLOAT reads as the float32 the binary protocol gives.
    if (f.type == MYSQL_TYPE_FLOAT) return static_cast<double>(std::strtof(copy.c_str(), nullptr));
    return std::strtod(copy.c_str(), nullptr);
  }
  if (MysqlIsDateType(f.type) && source.parse_time) {
    ytime::StdTime t;
    // A date text of another form is not an error; it falls through and is returned as the string
    // it was.
    if (ParseDateText(text, source.loc, t)) return t;
  }
  if (IsBytesColumn(f)) {
    return length == 0 ? rt::Bytes::Make(0) : rt::Bytes(reinterpret_cast<const std::uint8_t*>(data),
                                                         reinterpret_cast<const std::uint8_t*>(data) + length);
  }
  return std::string(text);
}

Value MysqlTimeValue(const MYSQL_FIELD& f, const MYSQL_TIME& t, const MysqlSource& source) {
  char buf[64];
  if (f.type == MYSQL_TYPE_TIME || f.type == MYSQL_TYPE_TIME2) {
    // A TIME may be split into days and hours: 34 days and 22 hours give 34 * 24 + 22 = 838, the
    // largest hour MySQL allows. The sign is kept apart in neg.
    std::snprintf(buf, sizeof buf, "%s%02u:%02u:%02u", t.neg ? "-" : "", t.day * 24 + t.hour, t.minute, t.second);
    return std::string(buf) + Fraction(t.second_part, f.decimals);
  }
  // Placed after the TIME branch, so parse_time does not affect TIME values. The zero date gives
  // the zero StdTime, as it does in ParseDateText.
  if (source.parse_time) {
    if (t.year == 0 && t.month == 0 && t.day == 0) return ytime::StdTime();
    // second_part holds microseconds, and Date takes nanoseconds.
    return ytime::StdTime::Date(t.year, t.month, t.day, t.hour, t.minute, t.second,
                                static_cast<std::int64_t>(t.second_part) * 1000, source.loc);
  }
  if (f.type == MYSQL_TYPE_DATE || f.type == MYSQL_TYPE_NEWDATE) {
    std::snprintf(buf, sizeof buf, "%04u-%02u-%02u", t.year, t.month, t.day);
    return std::string(buf);
  }
  std::snprintf(buf, sizeof buf, "%04u-%02u-%02u %02u:%02u:%02u", t.year, t.month, t.day, t.hour, t.minute, t.second);
  return std::string(buf) + Fraction(t.second_part, f.decimals);
}

// The binds hold addresses inside args and slots_, so args must stay alive and unchanged until the
// statement has run. Both lists get their full size at once, since a slot that moved later would
// leave its bind pointing at old memory.
MysqlParams::MysqlParams(const Values& args, const MysqlSource& source) : binds_(args.size()), slots_(args.size()) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    MYSQL_BIND& b = binds_[i];
    Slot& s = slots_[i];
    const Value& v = args[i];
    // MYSQL_BIND serves for output too, so its buffer is not const; for a parameter the library
    // only reads it, which makes the const_cast acceptable.
    const auto bytes = [&b](const void* data, std::size_t n, enum_field_types type) {
      b.buffer_type = type;
      b.buffer = const_cast<void*>(data);
      b.buffer_length = static_cast<unsigned long>(n);
    };
    if (const auto* str = std::get_if<std::string>(&v)) {
      bytes(str->data(), str->size(), MYSQL_TYPE_STRING);
    } else if (const auto* blob = std::get_if<rt::Bytes>(&v)) {
      bytes(blob->data(), blob->Len(), MYSQL_TYPE_BLOB);
    } else if (const auto* x = std::get_if<std::int64_t>(&v)) {
      s.integer = *x;
      bytes(&s.integer, sizeof s.integer, MYSQL_TYPE_LONGLONG);
    } else if (const auto* u = std::get_if<std::uint64_t>(&v)) {
      // The cast keeps the 64 bits and is_unsigned gives them back their meaning:
      // 18446744073709551615 is stored as -1 but sent as the large number.
      s.integer = static_cast<long long>(*u);
      bytes(&s.integer, sizeof s.integer, MYSQL_TYPE_LONGLONG);
      b.is_unsigned = 1;
    } else if (const auto* d = std::get_if<double>(&v)) {
      s.real = *d;
      bytes(&s.real, sizeof s.real, MYSQL_TYPE_DOUBLE);
    } else if (const auto* flag = std::get_if<bool>(&v)) {
      s.flag = *flag ? 1 : 0;
      bytes(&s.flag, sizeof s.flag, MYSQL_TYPE_TINY);
    } else if (const auto* t = std::get_if<ytime::StdTime>(&v)) {
      // A DATETIME carries no zone, so the argument is written as its wall clock in loc, the same
      // zone in which results are read back. This holds with parse_time off as well.
      const ytime::Fields c = t->In(source.loc).Civil();
      s.time.year = static_cast<unsigned>(c.year);
      s.time.month = static_cast<unsigned>(c.month);
      s.time.day = static_cast<unsigned>(c.day);
      s.time.hour = static_cast<unsigned>(c.hour);
      s.time.minute = static_cast<unsigned>(c.minute);
      s.time.second = static_cast<unsigned>(c.second);
      // Nanoseconds are cut to whole microseconds: 678000999 becomes 678000.
      s.time.second_part = static_cast<unsigned long>(c.nanosecond / 1000);
      s.time.time_type = MYSQL_TIMESTAMP_DATETIME;
      bytes(&s.time, sizeof s.time, MYSQL_TYPE_DATETIME);
    } else if (const auto* dec = std::get_if<Decimal>(&v)) {
      // Sent as its decimal text, so the value does not pass through a double and lose digits.
      bytes(dec->Text.data(), dec->Text.size(), MYSQL_TYPE_NEWDECIMAL);
    } else if (const auto* id = std::get_if<Uuid>(&v)) {
      // A Uuid goes out as its raw bytes, not in its written form, so the column has to be a
      // binary one.
      bytes(id->Bytes.data(), id->Bytes.size(), MYSQL_TYPE_BLOB);
    } else {
      // Null ends here, as does any alternative not handled above; no buffer is set for it.
      b.buffer_type = MYSQL_TYPE_NULL;
    }
  }
}

}  // namespace ysql
