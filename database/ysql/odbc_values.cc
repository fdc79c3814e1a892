#include "database/ysql/odbc_values.h"

#include <sqlext.h>

#include <cctype>

#include "database/ysql/odbc_diag.h"
#include "internal/rt/format.h"

namespace ysql::odbc {

namespace {

// Parameters longer than this go as their long types.
constexpr std::size_t kLongFrom = 4000;

bool IsInteger(SQLSMALLINT t) { return t == SQL_TINYINT || t == SQL_SMALLINT || t == SQL_INTEGER || t == SQL_BIGINT; }
bool IsReal(SQLSMALLINT t) { return t == SQL_REAL || t == SQL_FLOAT || t == SQL_DOUBLE; }
bool IsBinary(SQLSMALLINT t) { return t == SQL_BINARY || t == SQL_VARBINARY || t == SQL_LONGVARBINARY; }
bool IsDateTime(SQLSMALLINT t) {
  return t == SQL_TYPE_DATE || t == SQL_TYPE_TIMESTAMP || t == SQL_DATE || t == SQL_TIMESTAMP;
}

const rt::Type* ScanType(SQLSMALLINT t) {
  if (t == SQL_BIT) return rt::TypeOf<bool>();
  if (IsInteger(t)) return rt::TypeOf<std::int64_t>();
  if (IsReal(t)) return rt::TypeOf<double>();
  if (IsBinary(t)) return rt::TypeOf<rt::Bytes>();
  if (IsDateTime(t)) return rt::TypeOf<ytime::StdTime>();
  return rt::TypeOf<std::string>();
}

// Reads a text or binary column in pieces until the driver has no more.
SQLRETURN ReadLong(SQLHSTMT stmt, SQLUSMALLINT column, SQLSMALLINT c_type, std::string& out, bool& null) {
  // A text piece ends with the terminating zero the driver adds.
  const std::size_t terminator = c_type == SQL_C_CHAR ? 1 : 0;
  char piece[1024];
  out.clear();
  null = false;
  for (;;) {
    SQLLEN length = 0;
    const SQLRETURN rc = SQLGetData(stmt, column, c_type, piece, sizeof piece, &length);
    if (rc == SQL_NO_DATA) return SQL_SUCCESS;
    if (!Succeeded(rc)) return rc;
    if (length == SQL_NULL_DATA) {
      null = true;
      return SQL_SUCCESS;
    }
    const std::size_t room = sizeof piece - terminator;
    const bool more = length == SQL_NO_TOTAL || static_cast<std::size_t>(length) > room;
    out.append(piece, more ? room : static_cast<std::size_t>(length));
    if (!more) return SQL_SUCCESS;
  }
}

}  // namespace

SQLRETURN BoundArgs::Bind(SQLHSTMT stmt, std::size_t& bound, const Values& args) {
  // A binding beyond args left from an earlier run would point at its
  // freed buffers; the others are bound again below.
  if (bound > args.size()) {
    if (SQLRETURN rc = SQLFreeStmt(stmt, SQL_RESET_PARAMS); !Succeeded(rc)) return rc;
  }
  bound = args.size();
  slots_.assign(args.size(), Slot{});
  for (std::size_t i = 0; i < args.size(); ++i) {
    Slot& s = slots_[i];
    const Value& v = args[i];
    SQLSMALLINT c_type = SQL_C_CHAR;
    SQLSMALLINT sql_type = SQL_VARCHAR;
    SQLULEN size = 1;
    SQLSMALLINT digits = 0;
    void* data = nullptr;
    SQLLEN buffer = 0;
    auto text = [&](std::string t, SQLSMALLINT short_type, SQLSMALLINT long_type, SQLSMALLINT c) {
      s.text = std::move(t);
      c_type = c;
      sql_type = s.text.size() > kLongFrom ? long_type : short_type;
      size = std::max<SQLULEN>(s.text.size(), 1);
      data = s.text.data();
      buffer = static_cast<SQLLEN>(s.text.size());
      s.indicator = buffer;
    };
    if (IsNull(v)) {
      s.indicator = SQL_NULL_DATA;
    } else if (const auto* b = std::get_if<bool>(&v)) {
      s.flag = *b ? 1 : 0;
      c_type = SQL_C_BIT, sql_type = SQL_BIT, data = &s.flag;
    } else if (const auto* n = std::get_if<std::int64_t>(&v)) {
      s.integer = *n;
      c_type = SQL_C_SBIGINT, sql_type = SQL_BIGINT, size = 19, data = &s.integer;
    } else if (const auto* u = std::get_if<std::uint64_t>(&v)) {
      s.unsigned_integer = *u;
      c_type = SQL_C_UBIGINT, sql_type = SQL_BIGINT, size = 20, data = &s.unsigned_integer;
    } else if (const auto* d = std::get_if<double>(&v)) {
      s.real = *d;
      c_type = SQL_C_DOUBLE, sql_type = SQL_DOUBLE, size = 15, data = &s.real;
    } else if (const auto* str = std::get_if<std::string>(&v)) {
      text(*str, SQL_VARCHAR, SQL_LONGVARCHAR, SQL_C_CHAR);
    } else if (const auto* bytes = std::get_if<rt::Bytes>(&v)) {
      text(std::string(bytes->begin(), bytes->end()), SQL_VARBINARY, SQL_LONGVARBINARY, SQL_C_BINARY);
    } else if (const auto* t = std::get_if<ytime::StdTime>(&v)) {
      const ytime::Fields c = t->UTC().Civil();
      s.time = {static_cast<SQLSMALLINT>(c.year),      static_cast<SQLUSMALLINT>(c.month),
                static_cast<SQLUSMALLINT>(c.day),      static_cast<SQLUSMALLINT>(c.hour),
                static_cast<SQLUSMALLINT>(c.minute),   static_cast<SQLUSMALLINT>(c.second),
                static_cast<SQLUINTEGER>(c.nanosecond)};
      c_type = SQL_C_TYPE_TIMESTAMP, sql_type = SQL_TYPE_TIMESTAMP, size = 29, digits = 9, data = &s.time;
    } else if (const auto* dec = std::get_if<Decimal>(&v)) {
      text(dec->Text, SQL_VARCHAR, SQL_LONGVARCHAR, SQL_C_CHAR);
    } else if (const auto* id = std::get_if<Uuid>(&v)) {
      std::string t;
      for (std::size_t k = 0; k < id->Bytes.size(); ++k) {
        if (k == 4 || k == 6 || k == 8 || k == 10) t += '-';
        t += rt::Sprintf("%02x", rt::Int(id->Bytes[k]));
      }
      text(std::move(t), SQL_VARCHAR, SQL_LONGVARCHAR, SQL_C_CHAR);
    }
    const SQLRETURN rc = SQLBindParameter(stmt, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, c_type, sql_type,
                                          size, digits, data, buffer, &s.indicator);
    if (!Succeeded(rc)) return rc;
  }
  return SQL_SUCCESS;
}

SQLRETURN DescribeColumns(SQLHSTMT stmt, std::vector<ColumnInfo>& columns, std::vector<SQLSMALLINT>& sql_types) {
  SQLSMALLINT count = 0;
  columns.clear();
  sql_types.clear();
  if (SQLRETURN rc = SQLNumResultCols(stmt, &count); !Succeeded(rc)) return rc;
  for (SQLUSMALLINT i = 1; i <= static_cast<SQLUSMALLINT>(count); ++i) {
    SQLCHAR name[256] = {0};
    SQLSMALLINT name_length = 0, type = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    if (SQLRETURN rc = SQLDescribeCol(stmt, i, name, sizeof name, &name_length, &type, &size, &digits, &nullable);
        !Succeeded(rc)) {
      return rc;
    }
    SQLCHAR type_name[128] = {0};
    SQLSMALLINT type_length = 0;
    if (!Succeeded(SQLColAttribute(stmt, i, SQL_DESC_TYPE_NAME, type_name, sizeof type_name, &type_length, nullptr))) {
      type_name[0] = 0;
    }
    ColumnInfo c;
    c.name.assign(reinterpret_cast<const char*>(name), std::min<std::size_t>(name_length, sizeof name - 1));
    c.database_type = reinterpret_cast<const char*>(type_name);
    for (char& ch : c.database_type) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    c.scan_type = ScanType(type);
    c.nullable = nullable == SQL_NULLABLE;
    c.nullable_known = nullable != SQL_NULLABLE_UNKNOWN;
    columns.push_back(std::move(c));
    sql_types.push_back(type);
  }
  return SQL_SUCCESS;
}

SQLRETURN ReadColumn(SQLHSTMT stmt, SQLUSMALLINT column, SQLSMALLINT sql_type, Value& out) {
  SQLLEN length = 0;
  SQLRETURN rc = SQL_SUCCESS;
  if (sql_type == SQL_BIT) {
    unsigned char flag = 0;
    rc = SQLGetData(stmt, column, SQL_C_BIT, &flag, sizeof flag, &length);
    if (Succeeded(rc)) out = length == SQL_NULL_DATA ? Value{} : Value{flag != 0};
  } else if (IsInteger(sql_type)) {
    std::int64_t n = 0;
    rc = SQLGetData(stmt, column, SQL_C_SBIGINT, &n, sizeof n, &length);
    if (Succeeded(rc)) out = length == SQL_NULL_DATA ? Value{} : Value{n};
  } else if (IsReal(sql_type)) {
    double d = 0;
    rc = SQLGetData(stmt, column, SQL_C_DOUBLE, &d, sizeof d, &length);
    if (Succeeded(rc)) out = length == SQL_NULL_DATA ? Value{} : Value{d};
  } else if (IsDateTime(sql_type)) {
    SQL_TIMESTAMP_STRUCT t{};
    rc = SQLGetData(stmt, column, SQL_C_TYPE_TIMESTAMP, &t, sizeof t, &length);
    if (Succeeded(rc)) {
      out = length == SQL_NULL_DATA ? Value{}
                                    : Value{ytime::StdTime::Date(t.year, t.month, t.day, t.hour, t.minute, t.second,
                                                                 t.fraction, ytime::UTCLocation())};
    }
  } else {
    const bool binary = IsBinary(sql_type);
    std::string text;
    bool null = false;
    rc = ReadLong(stmt, column, binary ? SQL_C_BINARY : SQL_C_CHAR, text, null);
    if (Succeeded(rc)) {
      if (null) {
        out = Value{};
      } else if (binary) {
        rt::Bytes bytes = rt::Bytes::Make(text.size());
        std::copy(text.begin(), text.end(), bytes.data());
        out = std::move(bytes);
      } else {
        out = std::move(text);
      }
    }
  }
  return rc;
}

}  // namespace ysql::odbc
