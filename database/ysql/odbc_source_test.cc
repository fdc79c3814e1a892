#include "database/ysql/odbc_source.h"

#include <gtest/gtest.h>

#include "internal/testutil/testutil.h"

namespace ysql {
namespace {

TEST(OdbcSource, SqlServerSourcesBecomeFreeTdsConnectionStrings) {
  struct Case {
    std::string source, want;
    rt::Int timeout = 0;
  };
  const std::string base =
      "DRIVER={FreeTDS};SERVER=h;PORT=1433;UID=sa;PWD=p;DATABASE=d;TDS_Version=7.4;ClientCharset=UTF-8";
  const std::vector<Case> cases = {
      {"user id=sa;password=p;server=h;port=1433;database=d;encrypt=disable", base + ";Encryption=off"},
      // A later key overrides the fixed encryption setting.
      {"user id=sa;password=p;server=h;port=1433;database=d;encrypt=disable;encrypt=true",
       base + ";Encryption=require"},
      {"user id=sa;password=p;server=h;port=1433;database=d;encrypt=disable;ENCRYPT=false",
       base + ";Encryption=request"},
      // Quoted values come back whole and go out braced where ODBC needs it.
      {"user id=sa;password=\"a;b=\"\"c\"\" \";server=h;port=1433;database=d",
       "DRIVER={FreeTDS};SERVER=h;PORT=1433;UID=sa;PWD={a;b=\"c\" };DATABASE=d;TDS_Version=7.4;ClientCharset=UTF-8"},
      {"user id=sa;password='x}y';server=h;port=1433;database=d",
       "DRIVER={FreeTDS};SERVER=h;PORT=1433;UID=sa;PWD={x}}y};DATABASE=d;TDS_Version=7.4;ClientCharset=UTF-8"},
      // Other keys pass as FreeTDS's own; the driver and the timeout are the adapter's.
      {"server=h;port=1433;user id=sa;password=p;database=d;app=yx;odbc_driver=My TDS;connection timeout=7",
       "DRIVER={My TDS};SERVER=h;PORT=1433;UID=sa;PWD=p;DATABASE=d;TDS_Version=7.4;ClientCharset=UTF-8;app=yx", 7},
      {"server=h;tds_version=7.3", "DRIVER={FreeTDS};SERVER=h;TDS_Version=7.3;ClientCharset=UTF-8"},
      {" server = h ; ;database=d;", "DRIVER={FreeTDS};SERVER=h;DATABASE=d;TDS_Version=7.4;ClientCharset=UTF-8"},
  };
  for (const Case& c : cases) {
    auto [s, err] = SqlServerOdbcSource(c.source);
    ASSERT_EQ(err, nullptr) << c.source << ": " << testutil::ErrorText(err);
    EXPECT_EQ(s.connection_string, c.want) << c.source;
    EXPECT_EQ(s.login_timeout_seconds, c.timeout) << c.source;
  }
}

TEST(OdbcSource, BrokenSqlServerSourcesAreRefusedWithoutTheirValues) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"server=h;secret", "sqlserver: source: part 2 has no \"=\""},
      {"=secret", "sqlserver: source: part 1 has an empty key"},
      {"password=\"secret", "sqlserver: source: part 1 has an open quote"},
      {"password=\"secret\"x", "sqlserver: source: part 1 has text after its quoted value"},
      {"encrypt=maybe", "sqlserver: source: encrypt \"maybe\" is not one of disable, false, true, strict"},
      {"connection timeout=soon", "sqlserver: source: connection timeout \"soon\" is not a number of seconds"},
  };
  for (const auto& [source, want] : cases) {
    EXPECT_EQ(testutil::ErrorText(SqlServerOdbcSource(source).err), want) << source;
  }
}

TEST(OdbcSource, SqlServerValuesAreQuotedOnlyWhereASourceNeedsIt) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"p", "p"},
      {"", ""},
      {"a b", "a b"},
      {"p;user id=x", "\"p;user id=x\""},
      {"a=b", "\"a=b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"it's", "\"it's\""},
      {" edge", "\" edge\""},
      {"edge\t", "\"edge\t\""},
  };
  for (const auto& [value, want] : cases) {
    EXPECT_EQ(SqlServerSourceValue(value), want) << value;
    auto [pairs, err] = ParseSqlServerSource("password=" + SqlServerSourceValue(value) + ";server=h");
    ASSERT_EQ(err, nullptr) << value;
    EXPECT_EQ(pairs, (std::vector<std::pair<std::string, std::string>>{{"password", value}, {"server", "h"}}));
  }
}

TEST(OdbcSource, OracleUrlsBecomeOracleConnectionStrings) {
  struct Case {
    std::string source, want;
    rt::Int timeout = 0;
    std::string trace;
  };
  const std::vector<Case> cases = {
      {"oracle://scott:tiger@db:1521/orcl?CONNECTION%20TIMEOUT=60&PREFETCH_ROWS=25",
       "DRIVER={Oracle};DBQ=db:1521/orcl;UID=scott;PWD=tiger", 60},
      // Path-escaped user, password and service; "@" and ":" stay as they are in a password.
      {"oracle://us%2Fer:p@ss:w%3Fd%25@db:1521/my%2Fsvc",
       "DRIVER={Oracle};DBQ=db:1521/my/svc;UID=us/er;PWD={p@ss:w?d%}"},
      {"oracle://u:p@[::1]:1522/svc", "DRIVER={Oracle};DBQ={[::1]:1522/svc};UID=u;PWD=p"},
      {"oracle://u:p@db/svc", "DRIVER={Oracle};DBQ=db:1521/svc;UID=u;PWD=p"},
      {"oracle://u:p@db:1521/svc?TRACE%20FILE=oracle_trace.log&ODBC_DRIVER=Oracle+21&FBS=64000",
       "DRIVER={Oracle 21};DBQ=db:1521/svc;UID=u;PWD=p;FBS=64000", 0, "oracle_trace.log"},
      {"oracle://u:p@db:1521/svc?x=a%3Bb", "DRIVER={Oracle};DBQ=db:1521/svc;UID=u;PWD=p;x={a;b}"},
  };
  for (const Case& c : cases) {
    auto [s, err] = OracleOdbcSource(c.source);
    ASSERT_EQ(err, nullptr) << c.source << ": " << testutil::ErrorText(err);
    EXPECT_EQ(s.connection_string, c.want) << c.source;
    EXPECT_EQ(s.login_timeout_seconds, c.timeout) << c.source;
    EXPECT_EQ(s.trace_file, c.trace) << c.source;
  }
  const std::vector<std::pair<std::string, std::string>> broken = {
      {"mysql://u:p@db/x", "oracle: source: not an oracle:// address"},
      {"oracle://u:p@/x", "oracle: source: no host"},
      {"oracle://u:p@db:15x/x", "oracle: source: the port is not a number"},
      {"oracle://u:p%zz@db/x", "oracle: source: bad escape in the password"},
      {"oracle://u:p@[::1/x", "oracle: source: open \"[\" in the host"},
  };
  for (const auto& [source, want] : broken)
    EXPECT_EQ(testutil::ErrorText(OracleOdbcSource(source).err), want) << source;
}

TEST(OdbcSource, ConnectionStringValuesReadBackAsThemselves) {
  for (const std::string value : {"plain", "", "a;b", "{x}", "}}", " edge ", "a=b"}) {
    auto [pairs, err] = ParseOdbcConnectionString("PWD=" + OdbcValue(value) + ";UID=u");
    ASSERT_EQ(err, nullptr) << value;
    EXPECT_EQ(pairs, (std::vector<std::pair<std::string, std::string>>{{"PWD", value}, {"UID", "u"}})) << value;
  }
  EXPECT_EQ(testutil::ErrorText(ParseOdbcConnectionString("PWD={open").err),
            "odbc: connection string: part 1 has an open brace");
}

}  // namespace
}  // namespace ysql
