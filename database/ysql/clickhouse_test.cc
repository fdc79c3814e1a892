// The ClickHouse adapter's parts that need no server: literals and their
// binding, the TabSeparated decoder, the error parser, the source and the
// batch.
#include <gtest/gtest.h>

#include <cmath>

#include "database/ysql/clickhouse_batch.h"
#include "database/ysql/clickhouse_error.h"
#include "database/ysql/clickhouse_literal.h"
#include "database/ysql/clickhouse_source.h"
#include "database/ysql/clickhouse_tsv.h"
#include "database/ysql/errors.h"
#include "internal/testutil/testutil.h"

namespace {

using testutil::ErrorText;

TEST(ClickhouseLiteral, EachKindOfValue) {
  ysql::Uuid u{};
  for (std::size_t i = 0; i < 16; ++i) u.Bytes[i] = static_cast<std::uint8_t>(i * 17);
  const ytime::StdTime t = ytime::StdTime::Date(2020, 1, 2, 3, 4, 5, 6, ytime::UTCLocation());
  const struct {
    ysql::Value v;
    std::string want;
  } cases[] = {
      {ysql::Null{}, "NULL"},
      {true, "1"},
      {false, "0"},
      {std::int64_t(-42), "-42"},
      {std::uint64_t(18446744073709551615ull), "18446744073709551615"},
      {0.5, "0.5"},
      {HUGE_VAL, "inf"},
      {std::string("it's a\\b\tc\nd\r\b\f"), R"('it\'s a\\b\tc\nd\r\b\f')"},
      {std::string("a\0b", 3), R"('a\0b')"},
      {std::string("é€"), "'é€'"},
      {rt::BytesOf("x'y"), R"('x\'y')"},
      {t, "'2020-01-02 03:04:05'"},
      {ytime::StdTime(), "'0000-00-00 00:00:00'"},
      {ysql::Decimal{"12.50"}, "'12.50'"},
      {u, "'00112233-4455-6677-8899-aabbccddeeff'"},
  };
  for (const auto& c : cases) EXPECT_EQ(ysql::ClickhouseLiteral(c.v), c.want) << c.want;
}

TEST(ClickhouseBind, PlaceholdersOutsideQuotesOnly) {
  const ysql::Values args = {std::int64_t(1), std::string("x'); DROP TABLE t; --")};
  const struct {
    std::string sql;
    std::string want;
  } cases[] = {
      {"SELECT $1, $2", R"(SELECT 1, 'x\'); DROP TABLE t; --')"},
      {"SELECT ?, ?", R"(SELECT 1, 'x\'); DROP TABLE t; --')"},
      {"SELECT $2, $1", R"(SELECT 'x\'); DROP TABLE t; --', 1)"},
      {"SELECT '$1 ?', `a?`, \"$2\", $1 -- ? $2\n, $2", "SELECT '$1 ?', `a?`, \"$2\", 1 -- ? $2\n, 'x\\'); DROP TABLE t; --'"},
      {"SELECT 'it\\'s ?', $1 /* ? */, $2", "SELECT 'it\\'s ?', 1 /* ? */, 'x\\'); DROP TABLE t; --'"},
  };
  for (const auto& c : cases) {
    auto [sql, err] = ysql::ClickhouseBind(c.sql, args);
    ASSERT_EQ(err, nullptr) << c.sql << ": " << ErrorText(err);
    EXPECT_EQ(sql, c.want) << c.sql;
  }
}

TEST(ClickhouseBind, MismatchedArgumentsAreErrors) {
  const struct {
    std::string sql;
    std::size_t args;
    std::string want;
  } cases[] = {
      {"SELECT $3", 2, "clickhouse: placeholder $3 has no argument (2 given)"},
      {"SELECT $0", 2, "clickhouse: placeholder $0 has no argument (2 given)"},
      {"SELECT $99999999999999999999", 1, "clickhouse: placeholder $99999999999999999999 has no argument (1 given)"},
      {"SELECT ?, ?, ?", 2, "clickhouse: placeholder 3 has no argument (2 given)"},
      {"SELECT $1", 2, "clickhouse: argument 2 is taken by no placeholder"},
      {"SELECT '?'", 1, "clickhouse: argument 1 is taken by no placeholder"},
  };
  for (const auto& c : cases) {
    auto [sql, err] = ysql::ClickhouseBind(c.sql, ysql::Values(c.args, std::int64_t(7)));
    EXPECT_EQ(ErrorText(err), c.want) << c.sql;
  }
}

TEST(ClickhouseTsv, TypesNullsAndEscapes) {
  const std::string body =
      "id\tname\td\tts\tday\tu\tbig\tf\tn\tarr\n"
      "UInt32\tNullable(String)\tNullable(Decimal(10, 2))\tDateTime\tDate\tUUID\tUInt64\tFloat64\tNullable(Nothing)\t"
      "Array(UInt8)\n"
      "1\ta\\tb\\\\c\\'d\\ne\\0\\x41\t1.50\t2020-01-02 03:04:05\t2020-01-02\t00112233-4455-6677-8899-aabbccddeeff\t"
      "18446744073709551615\t-inf\t\\N\t[1,2]\n"
      "2\t\\N\t\\N\t0000-00-00 00:00:00\t0000-00-00\t00000000-0000-0000-0000-000000000000\t0\tnan\t\\N\t[]\n";
  auto [t, err] = ysql::DecodeClickhouseTsv(body);
  ASSERT_EQ(err, nullptr) << ErrorText(err);
  ASSERT_EQ(t.columns.size(), 10u);
  EXPECT_EQ(t.columns[1].database_type, "Nullable(String)");
  EXPECT_TRUE(t.columns[1].nullable);
  EXPECT_FALSE(t.columns[0].nullable);
  EXPECT_EQ(t.columns[0].scan_type, rt::TypeOf<std::int64_t>());
  EXPECT_EQ(t.columns[6].scan_type, rt::TypeOf<std::uint64_t>());
  EXPECT_EQ(t.columns[2].scan_type, rt::TypeOf<ysql::Decimal>());
  ASSERT_EQ(t.rows.size(), 2u);
  const ysql::Values& a = t.rows[0];
  EXPECT_EQ(a[0], ysql::Value(std::int64_t(1)));
  EXPECT_EQ(a[1], ysql::Value(std::string("a\tb\\c'd\ne\0A", 11)));
  EXPECT_EQ(a[2], ysql::Value(ysql::Decimal{"1.50"}));
  EXPECT_EQ(a[3], ysql::Value(ytime::StdTime::Date(2020, 1, 2, 3, 4, 5, 0, ytime::UTCLocation())));
  EXPECT_EQ(a[4], ysql::Value(ytime::StdTime::Date(2020, 1, 2, 0, 0, 0, 0, ytime::UTCLocation())));
  ysql::Uuid u{};
  for (std::size_t i = 0; i < 16; ++i) u.Bytes[i] = static_cast<std::uint8_t>(i * 17);
  EXPECT_EQ(a[5], ysql::Value(u));
  EXPECT_EQ(a[6], ysql::Value(std::uint64_t(18446744073709551615ull)));
  EXPECT_EQ(a[7], ysql::Value(-HUGE_VAL));
  EXPECT_TRUE(ysql::IsNull(a[8]));
  EXPECT_EQ(a[9], ysql::Value(std::string("[1,2]")));
  const ysql::Values& b = t.rows[1];
  EXPECT_TRUE(ysql::IsNull(b[1]));
  EXPECT_TRUE(ysql::IsNull(b[2]));
  EXPECT_EQ(b[3], ysql::Value(ytime::StdTime()));
  EXPECT_TRUE(std::isnan(std::get<double>(b[7])));
}

TEST(ClickhouseTsv, BrokenBodiesAreErrors) {
  const struct {
    std::string body;
    std::string want;
  } cases[] = {
      {"a\nUInt8\n1", "clickhouse: result line 3, column 0: the line has no end"},
      {"a\n", "clickhouse: result line 1, column 0: the types line is missing"},
      {"a\tb\nUInt8\n", "clickhouse: result line 2, column 1: 1 fields for 2 columns"},
      {"a\nUInt8\nx\n", "clickhouse: result line 3, column 1: no value of type UInt8"},
      {"a\nUInt64\n-1\n", "clickhouse: result line 3, column 1: no value of type UInt64"},
      {"a\nInt8\n99999999999999999999\n", "clickhouse: result line 3, column 1: no value of type Int8"},
      {"a\nString\nx\\\n", "clickhouse: result line 3, column 0: an escape is cut short"},
      {"a\nString\n\\x4\n", "clickhouse: result line 3, column 0: an escape is cut short"},
      {"a\nUUID\n0011\n", "clickhouse: result line 3, column 1: no value of type UUID"},
      {"a\nDateTime\n2020-01-02\n", "clickhouse: result line 3, column 1: no value of type DateTime"},
  };
  for (const auto& c : cases) {
    auto [t, err] = ysql::DecodeClickhouseTsv(c.body);
    EXPECT_EQ(ErrorText(err), c.want) << c.body;
  }
  auto [empty, eerr] = ysql::DecodeClickhouseTsv("");
  EXPECT_EQ(eerr, nullptr);
  EXPECT_TRUE(empty.columns.empty());
}

TEST(ClickhouseError, CodeAndMessageOfTheServerBody) {
  const struct {
    std::string body;
    bool parsed;
    std::int64_t code;
    std::string message;
  } cases[] = {
      {"Code: 193, e.displayText() = DB::Exception: Wrong password for user yx, e.what() = DB::Exception\n", true,
       193, "Wrong password for user yx"},
      {"Code: 62, e.displayText() = DB::Exception: Syntax error: failed at position 1 (line 1, col 1): UPDATE t, "
       "e.what() = DB::Exception\n",
       true, 62, "Syntax error: failed at position 1 (line 1, col 1): UPDATE t"},
      {"Code: 47, DB::Exception: Unknown identifier: position", true, 47, "Unknown identifier: position"},
      {"Code: x", false, 0, ""},
      {"Code: 99999999999999999999999, e.displayText() = DB::Exception: x", false, 0, ""},
      {"Internal Server Error", false, 0, ""},
      {"", false, 0, ""},
  };
  for (const auto& c : cases) {
    auto e = ysql::ParseClickhouseError(c.body);
    ASSERT_EQ(e.has_value(), c.parsed) << c.body;
    if (!e) continue;
    EXPECT_EQ(e->code, c.code) << c.body;
    EXPECT_EQ(e->message, c.message) << c.body;
  }
  rt::error err = ysql::ClickhouseResponseError(401, cases[0].body);
  const auto* server = err.As<ysql::ServerError>();
  ASSERT_NE(server, nullptr);
  EXPECT_EQ(server->Code(), 193);
  EXPECT_EQ(err->Error(), "clickhouse: code 193: Wrong password for user yx");
  EXPECT_EQ(ErrorText(ysql::ClickhouseResponseError(502, "Bad Gateway\n")), "clickhouse: HTTP status 502: Bad Gateway");
}

TEST(ClickhouseSource, PartsAndTheUrl) {
  auto [s, err] = ysql::ParseClickhouseSource("clickhouse://y%3Ax:p%2F@ss@127.0.0.1:18123/sh%3Fop?debug=true&max_threads=2");
  ASSERT_EQ(err, nullptr) << ErrorText(err);
  EXPECT_EQ(s.user, "y:x");
  EXPECT_EQ(s.password, "p/@ss");
  EXPECT_EQ(s.host, "127.0.0.1");
  EXPECT_EQ(s.port, "18123");
  EXPECT_EQ(s.database, "sh?op");
  EXPECT_TRUE(s.debug);
  EXPECT_EQ(s.Url(), "http://127.0.0.1:18123/?database=sh%3Fop&max_threads=2");
  auto [again, aerr] = ysql::ParseClickhouseSource(s.String());
  ASSERT_EQ(aerr, nullptr) << s.String();
  EXPECT_EQ(again.String(), s.String());
  EXPECT_EQ(again.password, s.password);

  auto [plain, perr] = ysql::ParseClickhouseSource("clickhouse://[::1]/db");
  ASSERT_EQ(perr, nullptr) << ErrorText(perr);
  EXPECT_EQ(plain.Url(), "http://[::1]:8123/?database=db");
  EXPECT_EQ(plain.user, "");
}

TEST(ClickhouseSource, UnusableSourcesAreErrors) {
  const struct {
    std::string source;
    std::string want;
  } cases[] = {
      {"http://a/b", "clickhouse: source: the scheme is not \"clickhouse://\""},
      {"clickhouse://u@:1/db", "clickhouse: source: the host is empty"},
      {"clickhouse://u@h:x/db", "clickhouse: source: the port \"x\" is no number"},
      {"clickhouse://u@h#x:1/db", "clickhouse: source: the host \"h#x\" is no host name or address"},
      {"clickhouse://u:%zz@h/db", "clickhouse: source: bad escape in \"%zz\""},
      {"clickhouse://u@h/db?debug=yes", "clickhouse: source: debug is \"yes\", not true or false"},
  };
  for (const auto& c : cases) {
    auto [s, err] = ysql::ParseClickhouseSource(c.source);
    EXPECT_EQ(ErrorText(err), c.want) << c.source;
  }
  EXPECT_EQ(ysql::ClickhousePathEscape("a b/c?d:e@f"), "a%20b%2Fc%3Fd:e@f");
}

TEST(ClickhouseBatch, RowsOfOneHeadGoInOneStatement) {
  ysql::ClickhouseBatch b;
  EXPECT_TRUE(b.Add("INSERT INTO t(a,b) VALUES (1,'x')"));
  EXPECT_TRUE(b.Add("INSERT INTO t(a,b) VALUES (3,'y')"));
  EXPECT_TRUE(b.Add("  insert into t(a,b) values (2,'VALUES (')"));
  EXPECT_TRUE(b.Add("INSERT INTO u(a) VALUES (4)"));
  EXPECT_FALSE(b.Add("ALTER TABLE t DELETE WHERE a=1"));
  EXPECT_FALSE(b.Add("INSERT INTO t SELECT * FROM u"));
  EXPECT_FALSE(b.Add("INSERT INTO `VALUES`(a) FORMAT TSV"));
  EXPECT_EQ(b.Statements(), (std::vector<std::string>{"INSERT INTO t(a,b) VALUES (1,'x'),(3,'y')",
                                                      "insert into t(a,b) values (2,'VALUES (')",
                                                      "INSERT INTO u(a) VALUES (4)"}));
  b.Clear();
  EXPECT_TRUE(b.Statements().empty());
}

}  // namespace
