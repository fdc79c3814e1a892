// The ClickHouse driver's parts that need no server: sources, the
// statement rewrite, the refusals, written values and the catalogue
// statements answered by a script.
#include <gtest/gtest.h>

#include <optional>

#include "contrib/drivers/clickhouse/clickhouse.h"
#include "database/ydb/ydb.h"
#include "database/ysql/errors.h"
#include "database/ysql/ysqltest/ysqltest.h"
#include "internal/rt/typeof.h"
#include "internal/testutil/testutil.h"
#include "os/ytime/ytime.h"

namespace {

using testutil::ErrorText;

TEST(ClickhouseSource, FromTheLinkOrTheFields) {
  const auto node = [](std::string link, std::string name, std::string user, std::string pass, std::string extra) {
    ydb::ConfigNode n{};
    n.Link = std::move(link);
    n.Name = std::move(name);
    n.User = std::move(user);
    n.Pass = std::move(pass);
    n.Host = "127.0.0.1";
    n.Port = "8123";
    n.Extra = std::move(extra);
    return n;
  };
  const struct {
    ydb::ConfigNode node;
    std::string want;
  } cases[] = {
      {node("clickhouse://u:p@h:1/old?debug=true", "", "", "", ""), "clickhouse://u:p@h:1/old?debug=true"},
      {node("clickhouse://u:p@h:1/old?debug=true", "shop", "", "", ""), "clickhouse://u:p@h:1/shop?debug=true"},
      {node("", "shop", "yx", "yx_pass", ""), "clickhouse://yx:yx_pass@127.0.0.1:8123/shop?debug=false"},
      {node("", "shop", "yx", "", ""), "clickhouse://yx@127.0.0.1:8123/shop?debug=false"},
      {node("", "shop", "yx", "p/w?x#y z", "max_threads=2"),
       "clickhouse://yx:p%2Fw%3Fx%23y%20z@127.0.0.1:8123/shop?debug=false&max_threads=2"},
      {node("", "shop", "a:b@c/d", "pw", ""), "clickhouse://a%3Ab@c%2Fd:pw@127.0.0.1:8123/shop?debug=false"},
      {node("", "sh/op?x=1", "yx", "pw", ""), "clickhouse://yx:pw@127.0.0.1:8123/sh%2Fop%3Fx=1?debug=false"},
  };
  for (const auto& c : cases) EXPECT_EQ(clickhouse::Source(c.node), c.want) << c.want;
}

TEST(ClickhouseFilter, PlaceholdersAndMutations) {
  const struct {
    std::string sql;
    bool args;
    bool parsed;
    std::string want;
  } cases[] = {
      {"SELECT * FROM user WHERE id=? AND name='?'", true, false, "SELECT * FROM user WHERE id=$1 AND name='?'"},
      {"SELECT * FROM user WHERE id=?", false, false, "SELECT * FROM user WHERE id=?"},
      {"UPDATE user SET name=? WHERE id=?", true, true, "ALTER TABLE user UPDATE name=$1 WHERE id=$2"},
      {"DELETE FROM user WHERE id=?", true, true, "ALTER TABLE user DELETE WHERE id=$1"},
      {"UPDATE user SET name='x' WHERE id=1", false, true, "ALTER TABLE user UPDATE name='x' WHERE id=1"},
      {"DELETE FROM shop.user WHERE id=1", false, true, "ALTER TABLE shop.user DELETE WHERE id=1"},
      {"update u set a=? where b=?", true, true, "ALTER TABLE u UPDATE a=$1 where b=$2"},
      {"delete from u where b=?", true, true, "ALTER TABLE u DELETE where b=$1"},
      {"  UPDATE u SET deleted=1", false, true, "  ALTER TABLE u UPDATE deleted=1"},
      {"UPDATE user SET name=? WHERE id=?", true, false, "UPDATE user SET name=$1 WHERE id=$2"},
  };
  for (const auto& c : cases) {
    auto [sql, err] = clickhouse::FilterSql(c.sql, c.args, c.parsed);
    ASSERT_EQ(err, nullptr) << ErrorText(err);
    EXPECT_EQ(sql, c.want) << c.sql;
  }
}

// A database object of the driver over a scripted "clickhouse" adapter.
class Scripted : public ::testing::Test {
 protected:
  void SetUp() override {
    clickhouse::Init();
    fake_ = ysqltest::Recorder::RegisterScripted("clickhouse");
    ydb::ConfigNode node{};
    node.Type = "clickhouse";
    node.Link = "clickhouse://u:p@127.0.0.1:1/shop";
    const std::string group = std::string("ch_") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    ydb::SetConfigGroup(group, ydb::ConfigGroup{node});
    auto [db, err] = ydb::NewByGroup(group);
    ASSERT_EQ(err, nullptr) << ErrorText(err);
    db_ = db;
  }
  static ysql::ColumnInfo Column(const char* name, const rt::Type* type) { return {name, "String", type}; }
  std::vector<std::string> Sent() const {
    std::vector<std::string> out;
    for (const auto& c : fake_->Calls()) out.push_back(c.kind + ":" + c.sql);
    return out;
  }

  std::shared_ptr<ysqltest::Recorder> fake_;
  rt::Ptr<ydb::DB> db_;
};

TEST_F(Scripted, TableFieldsOfTheNodesDatabase) {
  const rt::Type* text = rt::TypeOf<std::string>();
  const rt::Type* number = rt::TypeOf<std::uint64_t>();
  ysqltest::ScriptRows rows;
  for (const char* name : {"name", "position", "default_expression", "comment", "type"}) {
    rows.columns.push_back(Column(name, std::string(name) == "position" ? number : text));
  }
  rows.rows = {
      {std::string("id"), std::uint64_t(1), std::string(""), std::string("key"), std::string("UInt32")},
      {std::string("price"), std::uint64_t(2), std::string("0"), std::string(""),
       std::string("Nullable(Decimal(10, 2))")},
      {std::string("it's"), std::uint64_t(3), std::string(""), std::string(""), std::string("String")},
  };
  fake_->Push(rows);
  auto [fields, err] = db_->TableFields(rt::Background(), "o'rder");
  ASSERT_EQ(err, nullptr) << ErrorText(err);
  EXPECT_EQ(Sent(), (std::vector<std::string>{
                        "query:select name,position,default_expression,comment,type,is_in_partition_key,"
                        "is_in_sorting_key,is_in_primary_key,is_in_sampling_key from `system`.columns c where "
                        "`table` = 'o\\'rder' and database = 'shop'"}));
  ASSERT_EQ(fields.Len(), 3);
  const struct {
    const char* name;
    std::int64_t index;
    std::string type;
    bool null;
  } want[] = {{"id", 0, "UInt32", false}, {"price", 1, "Decimal(10, 2)", true}, {"it's", 2, "String", false}};
  for (const auto& w : want) {
    const ydb::TableField f = fields.Get(w.name);
    EXPECT_EQ(f.Index.v, w.index) << w.name;
    EXPECT_EQ(f.Type, w.type) << w.name;
    EXPECT_EQ(f.Null, w.null) << w.name;
  }
  EXPECT_EQ(fields.Get("id").Comment, "key");
}

TEST_F(Scripted, AnUpdateRefusesColumnsWithoutDensePositions) {
  ysqltest::ScriptRows rows;
  rows.columns = {Column("name", rt::TypeOf<std::string>()), Column("position", rt::TypeOf<std::uint64_t>()),
                  Column("type", rt::TypeOf<std::string>())};
  // Positions 1, 3, 4: the third column would fall off the end of the list.
  rows.rows = {{std::string("a"), std::uint64_t(1), std::string("String")},
               {std::string("b"), std::uint64_t(3), std::string("String")},
               {std::string("c"), std::uint64_t(4), std::string("String")}};
  fake_->Push(rows);
  const rt::AnyMap data{{"a", rt::Any("1")}, {"b", rt::Any("2")}, {"c", rt::Any("3")}};
  auto [r, err] = db_->DoUpdate(rt::Background(), nullptr, "user", rt::Any(data), " WHERE 1=1");
  EXPECT_NE(ErrorText(err).find("the columns of table user have no dense positions from 0"), std::string::npos)
      << ErrorText(err);
  for (const std::string& s : Sent()) EXPECT_EQ(s.rfind("exec:", 0), std::string::npos) << s;
}

TEST_F(Scripted, RefusalsTouchNoDatabase) {
  bool called = false;
  rt::error err = db_->Transaction(rt::Background(), [&](const rt::Context&, rt::Ptr<ydb::TX>) -> rt::error {
    called = true;
    return nullptr;
  });
  EXPECT_EQ(err, clickhouse::ErrUnsupportedTransaction());
  EXPECT_FALSE(called);
  auto [tx, berr] = db_->Begin(rt::Background());
  EXPECT_EQ(ErrorText(berr), "unsupported method:Begin");
  const struct {
    ydb::InsertOption option;
    std::string want;
  } cases[] = {{ydb::InsertOptionReplace, "unsupported method:Replace"},
               {ydb::InsertOptionIgnore, "unsupported method:InsertIgnore"},
               {ydb::InsertOptionSave, "unsupported method:Save"}};
  for (const auto& c : cases) {
    ydb::DoInsertOption option{};
    option.InsertOption = c.option;
    auto [r, ierr] = db_->DoInsert(rt::Background(), nullptr, "user", {rt::AnyMap{{"id", rt::Any(rt::Int(1))}}}, option);
    EXPECT_EQ(ErrorText(ierr), c.want);
  }
  // The writes by table name are refused by the handle before a model is made.
  const rt::Any row(rt::AnyMap{{"id", rt::Any(rt::Int(1))}});
  EXPECT_EQ(ErrorText(db_->InsertIgnore(rt::Background(), "user", row).err), "unsupported method:InsertIgnore");
  EXPECT_EQ(ErrorText(db_->InsertAndGetId(rt::Background(), "user", row).err), "unsupported method:InsertGetId");
  EXPECT_EQ(ErrorText(db_->Replace(rt::Background(), "user", row).err), "unsupported method:Replace");
  EXPECT_EQ(ErrorText(db_->Save(rt::Background(), "user", row).err), "unsupported method:Save");
  EXPECT_TRUE(fake_->Calls().empty());
}

struct Written {
  YX_RECORD(Written, "github.com/yondo/yx/contrib/drivers/clickhouse");
  YX_FIELD(Price, R"(orm:"price")", ysql::Decimal);
  YX_FIELD(Discount, R"(orm:"discount")", rt::Ptr<ysql::Decimal>);
  YX_FIELD(Key, R"(orm:"key")", ysql::Uuid);
  YX_FIELD(Created, R"(orm:"created")", ytime::Time);
  YX_FIELD(Updated, R"(orm:"updated")", rt::Ptr<ytime::Time>);
  YX_FIELD(Seen, R"(orm:"seen")", ytime::StdTime);
  YX_FIELD(Tags, R"(orm:"tags")", rt::Strings);
};

template <class T>
std::optional<T> ValueOf(const rt::AnyMap& m, const char* key) {
  const rt::Any v = m.Get(key);
  if (const T* p = v.As<T>()) return *p;
  return std::nullopt;
}

bool SameTime(const std::optional<ytime::StdTime>& t, const ytime::StdTime& want) { return t && t->Equal(want); }

TEST_F(Scripted, WrittenValues) {
  const ytime::StdTime at = ytime::StdTime::Date(2021, 1, 2, 3, 4, 5, 0, ytime::UTCLocation());
  Written zero{};
  zero.Price = ysql::Decimal{"1.50"};
  zero.Tags = rt::Strings{"a", "b"};
  auto [m, err] = db_->ConvertDataForRecord(rt::Background(), rt::Any(zero));
  ASSERT_EQ(err, nullptr) << ErrorText(err);
  EXPECT_EQ(ValueOf<ysql::Decimal>(m, "price"), ysql::Decimal{"1.50"});
  EXPECT_TRUE(m.Get("discount").IsNil());
  EXPECT_TRUE(ValueOf<ysql::Uuid>(m, "key"));
  EXPECT_TRUE(m.Get("created").IsNil());
  EXPECT_TRUE(m.Get("updated").IsNil());
  EXPECT_TRUE(m.Get("seen").IsNil());
  EXPECT_EQ(ValueOf<rt::Strings>(m, "tags"), (rt::Strings{"a", "b"}));  // a list, not JSON

  Written set = zero;
  set.Discount = rt::New<ysql::Decimal>(ysql::Decimal{"0.25"});
  set.Created = ytime::Time(at);
  set.Updated = rt::New<ytime::Time>(at);
  set.Seen = at;
  auto [s, serr] = db_->ConvertDataForRecord(rt::Background(), rt::Any(set));
  ASSERT_EQ(serr, nullptr) << ErrorText(serr);
  EXPECT_EQ(ValueOf<ysql::Decimal>(s, "discount"), ysql::Decimal{"0.25"});
  EXPECT_TRUE(SameTime(ValueOf<ytime::StdTime>(s, "created"), at));
  EXPECT_TRUE(SameTime(ValueOf<ytime::StdTime>(s, "updated"), at));
  EXPECT_TRUE(SameTime(ValueOf<ytime::StdTime>(s, "seen"), at));
}

}  // namespace
