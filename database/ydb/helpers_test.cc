/*
 * Checks the statement helpers with small records, each shaped to reach a certain branch: a
 * TableName method, a meta tag, a type name ending in "ForDao", an embedded record, or a field
 * type with String. Where arguments and conditions are checked from tables of cases, and lists are
 * compared by their printed form. The last test builds a real database object from a config group
 * and passes it through a context and back.
 */
#include "database/ydb/helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/ydb/test_driver_test.h"
#include "database/ydb/ydb.h"
#include "internal/rt/format.h"
#include "internal/testutil/testutil.h"
#include "os/ytime/ytime.h"
#include "util/ymeta/ymeta.h"

namespace model {

// The tags cover the ways a column name is found: "id,primary" is cut at the comma, " nick_name "
// is trimmed, "not a name" fails the name pattern, and Plain has no tag. The last two fall back to
// the field names.
struct UserDetail {
  YX_RECORD(UserDetail, "example.com/app/model");
  YX_FIELD(Id, R"(orm:"id,primary")", rt::Int);
  YX_FIELD(NickName, R"(orm:" nick_name ")", std::string);
  YX_FIELD(Odd, R"(orm:"not a name")", std::string);
  YX_FIELD(Plain, "", std::string);
};

struct Named {
  YX_RECORD(Named, "example.com/app/model");
  YX_FIELD(Id, "", rt::Int);
  std::string TableName() const { return "named_table"; }
  YX_METHOD(TableName);
};

// One meta tag carries two keys, so the table test also shows that the value of table ends before
// ", do:true".
struct Tagged {
  YX_RECORD(Tagged, "example.com/app/model");
  YX_EMBED(Meta, R"(orm:"table:tagged_users, do:true")", ::ymeta::Meta);
  YX_FIELD(Id, "", rt::Int);
};

struct UserForDao {
  YX_RECORD(UserForDao, "example.com/app/model");
  YX_FIELD(Id, "", rt::Int);
};

struct Base {
  YX_RECORD(Base, "example.com/app/model");
  YX_FIELD(CreatedAt, R"(orm:"created_at")", rt::Int);
};

// Base is embedded without a tag, so its created_at is listed among the fields of WithBase, ahead
// of Name.
struct WithBase {
  YX_RECORD(WithBase, "example.com/app/model");
  YX_EMBED(Base, "", ::model::Base);
  YX_FIELD(Name, "", std::string);
};

// A number with a String method: DataToMapDeep has to store "red" for the value 1, not the number.
struct Color : rt::Named<rt::Int> {
  YX_NAMED_TYPE("Color", "example.com/app/model");
  std::string String() const { return v == 1 ? "red" : "other"; }
};

struct Row {
  YX_RECORD(Row, "example.com/app/model");
  YX_FIELD(Id, R"(orm:"id")", rt::Int);
  YX_FIELD(Paint, R"(orm:"paint")", ::model::Color);
  YX_FIELD(At, R"(orm:"at")", ytime::Time);
};

}  // namespace model

namespace {

std::string V(const rt::Any& v) { return rt::Sprintf("%v", v); }

TEST(GetPrimaryKeyCondition, SinglePlainValueBecomesAMap) {
  struct Case {
    std::string primary;
    rt::AnyList where;
    std::string want;
  };
  // A pointer to a record must come back untouched. Its expected text is made by V from the same
  // pointer, so the case does not depend on how a pointer prints.
  const auto record = rt::New<model::UserForDao>();
  const std::vector<Case> cases = {
      {"id", {5}, "[map[id:5]]"},
      {"id", {rt::Slice<rt::Int>{1, 2}}, "[map[id:[1 2]]]"},
      {"id", {rt::AnyMap{{"a", 1}}}, "[map[a:1]]"},
      {"id", {model::UserForDao{}}, "[{0}]"},
      {"id", {record}, V(rt::AnyList{record})},
      {"id", {5, 6}, "[5 6]"},
      {"", {5}, "[5]"},
      {"id", {}, "[]"},
  };
  for (const Case& c : cases) EXPECT_EQ(V(ydb::GetPrimaryKeyCondition(c.primary, c.where)), c.want) << V(c.where);
}

TEST(RecordNames, TableOfARecord) {
  EXPECT_EQ(ydb::getTableNameFromOrmTag(rt::Any(model::Named{})), "named_table");
  EXPECT_EQ(ydb::getTableNameFromOrmTag(rt::Any(model::Tagged{})), "tagged_users");
  EXPECT_EQ(ydb::getTableNameFromOrmTag(rt::Any(model::UserDetail{})), "user_detail");
  // A pointer to a record leads to the same table name as the record itself.
  EXPECT_EQ(ydb::getTableNameFromOrmTag(rt::Any(rt::New<model::UserDetail>())), "user_detail");
}

TEST(RecordNames, DataObjects) {
  EXPECT_TRUE(ydb::isDoStruct(rt::Any(model::UserForDao{})));
  EXPECT_TRUE(ydb::isDoStruct(rt::Any(model::Tagged{})));
  EXPECT_FALSE(ydb::isDoStruct(rt::Any(model::UserDetail{})));
}

TEST(RecordNames, FieldsByOrmTagThenName) {
  EXPECT_EQ(ydb::getFieldsFromStructOrMap(rt::Any(model::UserDetail{})).ToVector(),
            (std::vector<std::string>{"id", "nick_name", "Odd", "Plain"}));
  EXPECT_EQ(ydb::getFieldsFromStructOrMap(rt::Any(model::WithBase{})).ToVector(),
            (std::vector<std::string>{"created_at", "Name"}));
  rt::Strings keys = ydb::getFieldsFromStructOrMap(rt::Any(rt::AnyMap{{"b", 1}, {"a", 2}}));
  std::vector<std::string> sorted = keys.ToVector();
  // The order of a map's keys is not part of what is checked, so they are sorted before the
  // comparison. The field names above are compared in declaration order.
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<std::string>{"a", "b"}));
}

TEST(DataToMapDeep, TextOfValuesWithStringExceptTimes) {
  model::Row row{};
  row.Id = 3;
  row.Paint = model::Color(1);
  row.At = ytime::Time(ytime::StdTime::Date(2024, 1, 2, 3, 4, 5, 0, ytime::UTCLocation()));
  const rt::AnyMap m = ydb::DataToMapDeep(rt::Any(row));
  EXPECT_EQ(m.Get("id").Get<rt::Int>(), 3);
  EXPECT_EQ(m.Get("paint").Get<std::string>(), "red");
  // Checks the type, since a time that had been turned into text would be a std::string here.
  EXPECT_EQ(m.Get("at").type(), rt::TypeOf<ytime::Time>());
}

TEST(IsKeyValueCanBeOmitEmpty, ByHolderType) {
  struct Case {
    bool omit;
    std::string type, key;
    rt::Any value;
    bool want;
  };
  // "In" looks at the value alone, so "id IN(?)" with an empty list is dropped in spite of its
  // '?'. For the empty type the '?' decides: 0 is dropped under "id" and kept under "id=?".
  const std::vector<Case> cases = {
      {false, "", "id", 0, false},          {true, "NoArgs", "id", 0, false},
      {true, "In", "id IN(?)", rt::Slice<rt::Int>{}, true}, {true, "In", "id", rt::Slice<rt::Int>{1}, false},
      {true, "", "id", 0, true},            {true, "", "id=?", 0, false},
      {true, "", "id", 1, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ydb::isKeyValueCanBeOmitEmpty(c.omit, c.type, c.key, c.value), c.want) << c.type << " " << c.key;
  }
}

TEST(WithDB, CarriedInAContext) {
  ydbtest::RegisterSqliteDriver();
  ydb::ConfigNode node{};
  node.Type = "sqlitetest";
  node.Name = "/tmp/never-opened.db";
  // The group must be set before NewByGroup asks for it by the same name.
  ydb::SetConfigGroup("withdb", {node});
  auto [db, err] = ydb::NewByGroup("withdb");
  ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
  EXPECT_EQ(ydb::DBFromCtx(rt::Background()), nullptr);
  const rt::Context ctx = ydb::WithDB(rt::Background(), db);
  EXPECT_EQ(ydb::DBFromCtx(ctx).get(), db.get());
  // A null object leaves the context as it was, so the object stored earlier is still found.
  EXPECT_EQ(ydb::DBFromCtx(ydb::WithDB(ctx, nullptr)).get(), db.get());
}

}  // namespace
