/*
 * Checks the source text the driver builds from a configuration node, then its catalogue reads and
 * its error texts against a server. The Source test needs no server. The others use the Server
 * fixture, where a test picks a driver by setting the group to a node of that type and must do so
 * before calling Db(). The statements kept by the recording driver sit in one static list, so a
 * test clears it before the read it wants to compare.
 */
#include "contrib/drivers/mysql/mysql.h"

#include <gtest/gtest.h>

#include "contrib/drivers/mysql/server_fixture_test.h"
#include "errors/yerror/yerror.h"

namespace mysql {
namespace {

TEST(Source, FromTheNodesFieldsAndItsLink) {
  struct Case {
    ydb::ConfigNode node;
    std::string source;
    // Source changes the node it is given: a time zone from the fields is left there in its
    // escaped form.
    std::string timezone_after;
  };
  const auto fields = [](std::string timezone, std::string extra) {
    ydb::ConfigNode n{};
    n.User = "root", n.Pass = "12345678", n.Protocol = "tcp", n.Host = "127.0.0.1", n.Port = "3306";
    n.Name = "test", n.Charset = "utf8", n.Timezone = std::move(timezone), n.Extra = std::move(extra);
    return n;
  };
  const auto link = [](std::string text, std::string name) {
    ydb::ConfigNode n{};
    n.Link = std::move(text), n.Name = std::move(name);
    return n;
  };
  // "Asia/Shanghai" from the fields is escaped to loc=Asia%2FShanghai, and the extra options
  // follow it; an empty time zone adds no loc at all. A link keeps its text except for the
  // database name, and an empty node name keeps db1. The slashes in the password, the socket path
  // and the loc option check that the database part is found after the address, not at the first
  // or last slash.
  const std::vector<Case> cases = {
      {fields("", ""), "root:12345678@tcp(127.0.0.1:3306)/test?charset=utf8", ""},
      {fields("Asia/Shanghai", ""), "root:12345678@tcp(127.0.0.1:3306)/test?charset=utf8&loc=Asia%2FShanghai",
       "Asia%2FShanghai"},
      {fields("UTC", ""), "root:12345678@tcp(127.0.0.1:3306)/test?charset=utf8&loc=UTC", "UTC"},
      {fields("Asia/Shanghai", "parseTime=true"),
       "root:12345678@tcp(127.0.0.1:3306)/test?charset=utf8&loc=Asia%2FShanghai&parseTime=true", "Asia%2FShanghai"},
      // Only the database part after the address names the node's database.
      {link("root:pw@tcp(127.0.0.1:3306)/db1?loc=Asia/Shanghai&parseTime=true", "db2"),
       "root:pw@tcp(127.0.0.1:3306)/db2?loc=Asia/Shanghai&parseTime=true", ""},
      {link("u:p/w@unix(/run/my-sql/s.sock)/db1", "db2"), "u:p/w@unix(/run/my-sql/s.sock)/db2", ""},
      {link("u:p@tcp(h:1)/", "db2"), "u:p@tcp(h:1)/db2", ""},
      {link("u:p@tcp(h:1)/db1?loc=Asia/Shanghai", ""), "u:p@tcp(h:1)/db1?loc=Asia/Shanghai", ""},
  };
  // Each case is copied because Source writes to its node.
  for (Case c : cases) {
    EXPECT_EQ(Source(c.node), c.source);
    EXPECT_EQ(c.node.Timezone, c.timezone_after) << c.source;
  }
}

TEST_F(Server, CatalogueOfTheSakilaSchema) {
  LoadSakila();
  // Replaces the fixture's plain "mysql" node, so that Db() returns the driver that records.
  ydb::SetConfigGroup(group_, {Node("mysql-recording")});
  Recording::Sent().clear();
  const rt::Ptr<ydb::DB> db = Db();
  auto [tables, err] = db->Tables(rt::Background());
  ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
  EXPECT_EQ(Recording::Sent(), std::vector<std::string>{"SHOW TABLES"});
  // The list holds views such as actor_info and film_list next to the tables, because SHOW TABLES
  // names both.
  const rt::Strings want = {"actor", "actor_info", "address", "category", "city", "country", "customer",
                            "customer_list", "film", "film_actor", "film_category", "film_list", "film_text",
                            "inventory", "language", "nicer_but_slower_film_list", "payment", "rental",
                            "sales_by_film_category", "sales_by_store", "staff", "staff_list", "store"};
  EXPECT_EQ(tables, want);

  // Without this the list would still start with SHOW TABLES.
  Recording::Sent().clear();
  auto [actor, ferr] = db->TableFields(rt::Background(), "actor");
  ASSERT_EQ(ferr, nullptr) << testutil::ErrorText(ferr);
  EXPECT_EQ(Recording::Sent(), std::vector<std::string>{"SHOW FULL COLUMNS FROM `actor`"});
  ASSERT_EQ(actor.Len(), 4u);
  const ydb::TableField id = actor.Get("actor_id");
  EXPECT_EQ(id.Index, 0);
  EXPECT_EQ(id.Type, "int(10) unsigned");
  EXPECT_EQ(id.Key, "PRI");
  EXPECT_EQ(id.Extra, "auto_increment");
  EXPECT_FALSE(id.Null);
  // Indexes count from 0 in column order, so the last of the four columns has 3.
  EXPECT_EQ(actor.Get("last_update").Index, 3);

  auto [film, filmerr] = db->TableFields(rt::Background(), "film");
  ASSERT_EQ(filmerr, nullptr);
  EXPECT_EQ(film.Get("length").Type, "smallint(5) unsigned");
  EXPECT_TRUE(film.Get("length").Null);
  EXPECT_TRUE(film.Get("original_language_id").Null);
  EXPECT_EQ(film.Get("original_language_id").Key, "MUL");
  // The default arrives as text whatever the column's type, so the pointer is checked for a string
  // before it is read. A column without a default gives nil instead of an empty string.
  const rt::Any rental_default = film.Get("rental_duration").Default;
  ASSERT_NE(rental_default.As<std::string>(), nullptr);
  EXPECT_EQ(*rental_default.As<std::string>(), "3");
  EXPECT_TRUE(film.Get("description").Default.IsNil());
}

TEST_F(Server, AnEmptyDatabaseHasNoTables) {
  auto [tables, err] = Db()->Tables(rt::Background());
  ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
  EXPECT_EQ(tables.Len(), 0);
}

// Names that are not plain words stay one name: nothing of them runs as
// SQL. (The layer refuses table names with blanks before the driver.)
TEST_F(Server, HostileTableNamesStayNames) {
  const std::vector<std::string> names = {"we`ird", "da--sh", "quo'te", "dq\"uote", "x`;DROP/**/TABLE/**/keep;--"};
  // The bait for the DROP in the last name: if that ran, the final count would be one short.
  Exec(admin_, "CREATE TABLE `" + database_ + "`.keep(id INT)");
  for (const std::string& name : names) {
    std::string quoted = "`";
    // A backtick inside a quoted name is written twice, so we`ird becomes `we``ird`.
    for (char c : name) quoted += c == '`' ? std::string("``") : std::string(1, c);
    quoted += "`";
    Exec(admin_, "CREATE TABLE `" + database_ + "`." + quoted + "(`co``l` INT, `b c--` TEXT)");
  }
  const rt::Ptr<ydb::DB> db = Db();
  for (const std::string& name : names) {
    auto [fields, err] = db->TableFields(rt::Background(), name);
    ASSERT_EQ(err, nullptr) << name << ": " << testutil::ErrorText(err);
    EXPECT_EQ(fields.Len(), 2u) << name;
    EXPECT_TRUE(fields.Contains("co`l")) << name;
    EXPECT_TRUE(fields.Contains("b c--")) << name;
  }
  auto [tables, terr] = db->Tables(rt::Background());
  ASSERT_EQ(terr, nullptr);
  // The five names and keep make 6.
  EXPECT_EQ(tables.Len(), static_cast<rt::Int>(names.size() + 1));
}

// Three failures are tried: a wrong password in the fields, the same one inside a link, and the
// right password with a port where no server is expected. Db() itself still succeeds, and the
// error comes from the first query.
TEST_F(Server, ARefusedLoginNamesNoPassword) {
  ydb::ConfigNode fields = Node("mysql");
  fields.Pass = "not-the-Secret-9";
  ydb::ConfigNode link{};
  link.Type = "mysql";
  link.Link = "yx:not-the-Secret-9@tcp(127.0.0.1:" + std::to_string(source_.port) + ")/" + database_;
  ydb::ConfigNode closed = Node("mariadb");
  closed.Port = "1";
  for (const ydb::ConfigNode& node : {fields, link, closed}) {
    ydb::SetConfigGroup(group_, {node});
    auto [tables, err] = Db()->Tables(rt::Background());
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(err->Error().find("not-the-Secret-9"), std::string::npos) << err->Error();
    // The closed node carries the server's real password, so that one must stay out of the error
    // as well.
    EXPECT_EQ(err->Error().find(source_.password), std::string::npos) << err->Error();
  }
  // A source the adapter refuses fails the open with the node's description.
  ydb::ConfigNode bad = Node("tidb");
  bad.Extra = "sslmode=disable";
  // Open is called directly, without a group, because the source is already refused here for its
  // unknown option. The message describes the node by user, address and database and leaves the
  // password out. It names the adapter "mysql" although the node's type is "tidb". The expected
  // text holds the user yx, so the server link has to log in with that name.
  auto [pool, err] = std::make_shared<Driver>()->Open(bad);
  ASSERT_NE(err, nullptr);
  EXPECT_EQ(yerror::Code(err).Code(), 52);
  EXPECT_EQ(err->Error(), "sql.Open failed for driver \"mysql\" by source \"yx@tcp(127.0.0.1:" + std::to_string(source_.port) +
                              ")/" + database_ + "\": mysql: unknown option \"sslmode\" in the source");
}

}  // namespace
}  // namespace mysql
