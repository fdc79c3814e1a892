/*
 * Checks the reading of MySQL source strings without a server: which parts a source splits into,
 * what its options mean, and how a bad one is refused. Accepted sources are also written back with
 * String() and compared with the input, so parsing must keep the original spelling next to the
 * values it derives. Refused ones are checked by the start of their message and for not leaking
 * the password.
 */
#include "database/ysql/mysql_source.h"

#include <gtest/gtest.h>

namespace ysql {
namespace {

// Each row gives a source and the fields expected from it; fields the source does not mention show
// their defaults, such as port 3306 for "/d".
TEST(MysqlSource, ReadsTheWrittenForms) {
  struct Case {
    std::string source;
    std::string user, password, host;
    unsigned port;
    std::string socket, database, charset;
  };
  const std::vector<Case> cases = {
      {"root:12345678@tcp(127.0.0.1:3306)/test?charset=utf8", "root", "12345678", "127.0.0.1", 3306, "", "test",
       "utf8mb4"},
      // the password runs to the last "@" before the protocol
      {"u:p@ss:w@rd@tcp(db.local:13306)/yx", "u", "p@ss:w@rd", "db.local", 13306, "", "yx", "utf8mb4"},
      {"u:a@tcp(b@tcp(h:1)/d", "u", "a@tcp(b", "h", 1, "", "d", "utf8mb4"},
      {"u:pw@unix(/tmp/my.sock)/d?charset=latin1", "u", "pw", "127.0.0.1", 3306, "/tmp/my.sock", "d", "latin1"},
      {"u@(h:7)/d", "u", "", "h", 7, "", "d", "utf8mb4"},  // an empty protocol is tcp
      {"/d", "", "", "127.0.0.1", 3306, "", "d", "utf8mb4"},
      {"@tcp(a@/b)/d", "", "", "a@/b", 3306, "", "d", "utf8mb4"},  // the "@" kept before the address
      {"u:p@/", "u", "p", "127.0.0.1", 3306, "", "", "utf8mb4"},
  };
  for (const Case& c : cases) {
    auto [s, err] = ParseMysqlSource(c.source);
    // The text after << is evaluated only when the assertion fails, so err->Error() is not called
    // on a null error.
    ASSERT_EQ(err, nullptr) << c.source << ": " << err->Error();
    EXPECT_EQ(s.user, c.user) << c.source;
    EXPECT_EQ(s.password, c.password) << c.source;
    EXPECT_EQ(s.host, c.host) << c.source;
    EXPECT_EQ(s.port, c.port) << c.source;
    EXPECT_EQ(s.socket, c.socket) << c.source;
    EXPECT_EQ(s.database, c.database) << c.source;
    EXPECT_EQ(s.charset, c.charset) << c.source;
    // The options are kept as written: "charset=utf8" comes back as such although s.charset reads
    // "utf8mb4".
    EXPECT_EQ(s.String(), c.source) << c.source;
  }
}

TEST(MysqlSource, Options) {
  auto [s, err] = ParseMysqlSource(
      "u:p@tcp(h:1)/d?loc=Asia%2FShanghai&parseTime=true&timeout=1500ms&readTimeout=2s&writeTimeout=1m");
  ASSERT_EQ(err, nullptr) << err->Error();
  EXPECT_EQ(s.loc.String(), "Asia/Shanghai");
  EXPECT_TRUE(s.parse_time);
  // 1500ms is 1.5 seconds, which gives 2; cutting it down would give 1.
  EXPECT_EQ(s.connect_timeout, 2u);  // rounded up to seconds
  EXPECT_EQ(s.read_timeout, 2u);
  EXPECT_EQ(s.write_timeout, 60u);
  EXPECT_EQ(s.String(), "u:p@tcp(h:1)/d?loc=Asia%2FShanghai&parseTime=true&timeout=1500ms&readTimeout=2s&writeTimeout=1m");
  // A flag may also be written as a digit: "0" reads as false.
  auto [local, lerr] = ParseMysqlSource("/d?loc=UTC&parseTime=0");
  ASSERT_EQ(lerr, nullptr);
  EXPECT_EQ(local.loc.String(), "UTC");
  EXPECT_FALSE(local.parse_time);
}

TEST(MysqlSource, RefusesWhatItCannotUse) {
  struct Case {
    std::string source, error;
  };
  // The expected texts are only beginnings. "mysql: option loc:" and "mysql: option timeout:" stop
  // where the detail of the cause follows, so its wording may change freely.
  const std::vector<Case> cases = {
      {"u:p@tcp(h:1)/d?sslmode=disable", "mysql: unknown option \"sslmode\" in the source"},
      {"u:p@tcp(h:1)/d?charset=utf8;DROP", "mysql: option charset: \"utf8;DROP\" is not a character set name"},
      {"u:p@tcp(h:1)/d?loc=Nowhere%2FAtAll", "mysql: option loc:"},
      {"u:p@tcp(h:1)/d?parseTime=yes", "mysql: option parseTime: \"yes\" is not a flag"},
      {"u:p@tcp(h:1)/d?timeout=5", "mysql: option timeout:"},
      {"u:p@tcp(h:99999)/d", "mysql: bad port \"99999\" in the address"},
      {"u:p@udp(h:1)/d", "mysql: unknown protocol \"udp\" in the source"},
      {"u:p@unix()/d", "mysql: the unix protocol needs the socket's path"},
      {"u:p@tcp(h:1", "mysql: the address in the source lacks its \")\""},
      {"u:p@tcp(h:1)", "mysql: the source lacks the \"/\" before the database name"},
      {"u:p@tcp(h:1)/d?loc=%zz", "mysql: the options:"},
      {"u:p@/x?y@tcp", "mysql: unknown option \"y@tcp\" in the source"},
  };
  for (const Case& c : cases) {
    auto [s, err] = ParseMysqlSource(c.source);
    ASSERT_NE(err, nullptr) << c.source;
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(err->Error().rfind(c.error, 0), 0u) << c.source << ": " << err->Error();
    // The sources with a password all hold "u:p@", so finding ":p@" in a message would mean that
    // the user part was copied into it.
    EXPECT_EQ(err->Error().find(":p@"), std::string::npos) << err->Error();
  }
}

}  // namespace
}  // namespace ysql
