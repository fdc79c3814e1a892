/*
 * Checks how a PostgreSQL node becomes key=value connection text and how a refused source is
 * reported. The Source tests start each case from the same plain node, apply one change, and
 * compare the whole text. They also read text back through ysql::ParsePgSource, so quoting is
 * judged by a parser and not by spelling alone. The Open test goes through a config group and
 * Master(), because building the database object succeeds and the error appears when its pool is
 * asked for.
 */
#include "contrib/drivers/pgsql/pgsql.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "contrib/drivers/pgsql/pgsql_fixture_test.h"
#include "errors/yerror/yerror.h"

namespace pgsql {
namespace {

// None of these values needs quoting, so quotes in an expected text come from the case's own
// change. Namespace, Timezone, Extra and Link stay unset, which keeps their keys out of the plain
// text.
ydb::ConfigNode FieldsNode() {
  ydb::ConfigNode node{};
  node.Type = "pgsql";
  node.User = "u";
  node.Pass = "p";
  node.Host = "h";
  node.Port = "5432";
  node.Name = "d";
  return node;
}

// An empty name drops dbname, but an empty password is still written as password=''. Without the
// quotes libpq skips the blank after the equals sign and would take host=h as the password.
TEST(Source, FromNodeFields) {
  struct Case {
    std::string what;
    std::function<void(ydb::ConfigNode&)> change;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"plain", [](ydb::ConfigNode&) {}, "user=u password=p host=h port=5432 dbname=d sslmode=disable"},
      {"no name", [](ydb::ConfigNode& n) { n.Name = ""; }, "user=u password=p host=h port=5432 sslmode=disable"},
      {"namespace and zone",
       [](ydb::ConfigNode& n) {
         n.Namespace = "app";
         n.Timezone = "UTC";
       },
       "user=u password=p host=h port=5432 dbname=d sslmode=disable search_path=app timezone=UTC"},
      {"password with a blank", [](ydb::ConfigNode& n) { n.Pass = "a b"; },
       "user=u password='a b' host=h port=5432 dbname=d sslmode=disable"},
      {"password that names a key", [](ydb::ConfigNode& n) { n.Pass = "x host=evil"; },
       "user=u password='x host=evil' host=h port=5432 dbname=d sslmode=disable"},
      {"password with quote and backslash", [](ydb::ConfigNode& n) { n.Pass = R"(it's\)"; },
       R"(user=u password='it\'s\\' host=h port=5432 dbname=d sslmode=disable)"},
      {"empty password", [](ydb::ConfigNode& n) { n.Pass = ""; },
       "user=u password='' host=h port=5432 dbname=d sslmode=disable"},
  };
  for (const Case& c : cases) {
    ydb::ConfigNode node = FieldsNode();
    c.change(node);
    auto [source, serr] = Source(node);
    ASSERT_EQ(serr, nullptr) << c.what;
    EXPECT_EQ(source, c.want) << c.what;
    // What libpq reads back is the node's password, and nothing else.
    auto [parsed, err] = ysql::ParsePgSource(source);
    ASSERT_EQ(err, nullptr) << c.what;
    // Left unquoted, "x host=evil" would read back as password x, and the later host=h would still
    // win over host=evil, so this comparison is the one that would fail.
    EXPECT_EQ(parsed.Get("password"), node.Pass) << c.what;
    EXPECT_EQ(parsed.Get("host"), "h") << c.what;
  }
}

// Extra is read as a query string: the plus in a+b turns into a blank, hence application_name='a
// b'. With a link the node's user, password, host and port are not added; Name replaces the link's
// dbname, and an empty Name leaves dbname=old.
TEST(Source, ExtraComesLastInKeyOrderAndALinkChangesOnlyItsDatabaseName) {
  struct Case {
    std::string what;
    std::function<void(ydb::ConfigNode&)> change;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"extra", [](ydb::ConfigNode& n) { n.Extra = "sslmode=require&application_name=a+b&connect_timeout=3"; },
       "user=u password=p host=h port=5432 dbname=d sslmode=disable application_name='a b' connect_timeout=3 "
       "sslmode=require"},
      {"native link", [](ydb::ConfigNode& n) { n.Link = "host=h dbname=old options='-c a=b'"; },
       "host=h dbname=d options='-c a=b'"},
      {"native link, name to quote",
       [](ydb::ConfigNode& n) {
         n.Link = "host=h dbname=old";
         n.Name = "a b";
       },
       "host=h dbname='a b'"},
      {"native link without name",
       [](ydb::ConfigNode& n) {
         n.Link = "host=h dbname=old";
         n.Name = "";
       },
       "host=h dbname=old"},
  };
  for (const Case& c : cases) {
    ydb::ConfigNode node = FieldsNode();
    c.change(node);
    auto [source, err] = Source(node);
    ASSERT_EQ(err, nullptr) << c.what;
    EXPECT_EQ(source, c.want) << c.what;
  }
  // The adapter takes the last value: Extra's sslmode wins.
  ydb::ConfigNode node = FieldsNode();
  node.Extra = "sslmode=require";
  auto [parsed, perr] = ysql::ParsePgSource(Source(node).value);
  ASSERT_EQ(perr, nullptr);
  EXPECT_EQ(parsed.Get("sslmode"), "require");
  // "%zz" is not a valid percent escape, so Extra cannot be parsed and Source returns an error.
  node.Extra = "a=%zz";
  EXPECT_NE(Source(node).err, nullptr);
}

TEST(Open, ARefusedSourceIsTheOpenFailureWithoutThePassword) {
  Init();
  // A source the adapter refuses is the open failure, without the password.
  ydb::ConfigNode node = FieldsNode();
  node.Pass = "secret";
  // The quote before open is never closed, which makes the text unreadable. The password stands in
  // both Pass and the link, so a leak by either way would put "secret" into the message.
  node.Link = "password=secret host='open";
  ydb::SetConfigGroup("source_refused", ydb::ConfigGroup{node});
  auto [db, err] = ydb::NewByGroup("source_refused");
  ASSERT_EQ(err, nullptr);
  auto [pool, perr] = db->Master();
  ASSERT_NE(perr, nullptr);
  EXPECT_EQ(yerror::Code(perr).Code(), 52);
  // The source in the message is put together from the node's fields, not quoted from the link, so
  // it shows host h.
  EXPECT_NE(perr->Error().find("sql.Open failed for driver \"postgres\" by source \"u@tcp(h:5432)/d\": "),
            std::string::npos)
      << perr->Error();
  EXPECT_EQ(perr->Error().find("secret"), std::string::npos) << perr->Error();
}

}  // namespace
}  // namespace pgsql
