/*
 * Checks which select list and exclusion list a model holds after each way of choosing fields. A
 * table of cases builds a model from the account table and compares the two texts. Separate tests
 * cover map keys, whose order is left open, the quoted texts of the table's columns, and a
 * selected list run as a real SQLite statement. The included fixture supplies the model maker and
 * the database.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "database/ydb/model_fixture_test.h"

namespace {

using ModelPtr = rt::Ptr<ydb::Model>;

// Has no member for the password column, so selecting by this record gives a shorter list than the
// whole table.
struct Account {
  YX_RECORD(Account, "example.com/app/model");
  YX_FIELD(Id, "", rt::Int);
  YX_FIELD(Nickname, "", std::string);
};

// A() is public because the cases call it through a Fields reference from inside a class derived
// from Fields, where a protected member could not be reached that way.
class Fields : public ydbtest::ModelTest {
 public:
  ModelPtr A() { return M({"account"}); }
};

// Both texts are expected values; "*" in fields stands for a model with no field chosen.
struct FieldsCase {
  const char* name;
  std::function<ModelPtr(Fields&)> build;
  std::string fields;
  std::string fieldsEx;
};

// The filtered cases show the two rules side by side. "x" and "y" as separate values are both
// dropped, which leaves "*", while the single text "id, unknown" is split and trimmed but keeps
// its unknown name.
TEST_F(Fields, EachFormGivesItsList) {
  const std::vector<FieldsCase> cases = {
      {"names", [](Fields& t) { return t.A()->Fields("id", "nickname"); }, "id,nickname", ""},
      {"appended", [](Fields& t) { return t.A()->Fields("id", "nickname")->Fields("password"); },
       "id,nickname,password", ""},
      {"loose name", [](Fields& t) { return t.A()->Fields("ID"); }, "id", ""},
      {"unknown name filtered", [](Fields& t) { return t.A()->Fields("id", "unknown"); }, "id", ""},
      {"one text kept", [](Fields& t) { return t.A()->Fields("id, unknown"); }, "id,unknown", ""},
      {"all filtered", [](Fields& t) { return t.A()->Fields("x", "y"); }, "*", ""},
      {"none", [](Fields& t) { return t.A()->Fields(); }, "*", ""},
      {"raw", [](Fields& t) { return t.A()->Fields(ydb::Raw("COUNT(1) AS c")); }, "COUNT(1) AS c", ""},
      {"record", [](Fields& t) { return t.A()->Fields(Account{}); }, "id,nickname", ""},
      {"list", [](Fields& t) { return t.A()->Fields(rt::Strings{"NickName", "nope"}); }, "nickname", ""},
      {"prefix", [](Fields& t) { return t.A()->FieldsPrefix("u", "id", "nickname"); }, "u.id,u.nickname", ""},
      {"count", [](Fields& t) { return t.A()->FieldCount("id", "total"); }, "COUNT(`id`) AS `total`", ""},
      {"sum", [](Fields& t) { return t.A()->Fields("id")->FieldSum("id"); }, "id,SUM(`id`)", ""},
      {"min max avg", [](Fields& t) { return t.A()->FieldMin("id")->FieldMax("id", "m")->FieldAvg("id"); },
       "MIN(`id`),MAX(`id`) AS `m`,AVG(`id`)", ""},
      {"excluded", [](Fields& t) { return t.A()->FieldsEx("password"); }, "*", "password"},
      {"excluded prefix", [](Fields& t) { return t.A()->FieldsExPrefix("u", "password"); }, "*", "u.password"},
      {"excluded prefix leaves earlier entries",
       [](Fields& t) { return t.A()->FieldsEx("id")->FieldsExPrefix("u", "password"); }, "*", "id,u.password"},
  };
  for (const FieldsCase& c : cases) {
    SCOPED_TRACE(c.name);
    ModelPtr m = c.build(*this);
    EXPECT_EQ(m->fields, c.fields);
    EXPECT_EQ(m->fieldsEx, c.fieldsEx);
  }
}

TEST_F(Fields, MapKeysFollowTheMapOrder) {
  rt::AnyMap m = rt::AnyMap::Make();
  m.Set("id", 1);
  m.Set("nick_name", 2);
  const std::string fields = A()->Fields(m)->fields;
  // Either order passes, since only the mapping matters here. The key nick_name has no exact
  // column and reaches nickname through the loose comparison.
  EXPECT_TRUE(fields == "id,nickname" || fields == "nickname,id") << fields;
}

TEST_F(Fields, ColumnTextsOfTheTable) {
  EXPECT_EQ(A()->GetFieldsStr(), "`id`,`nickname`,`password`");
  // The dot is part of the prefix argument, and quoting then treats the two sides of it
  // separately.
  EXPECT_EQ(A()->GetFieldsStr("u."), "`u`.`id`,`u`.`nickname`,`u`.`password`");
  EXPECT_EQ(A()->GetFieldsExStr("password"), "`id`,`nickname`");
  EXPECT_EQ(A()->GetFieldsExStr("id, password"), "`nickname`");
  // Failures are raised, so the message has to be caught. A missing table reads as one with no
  // columns, while unreadable_t fails during the reading itself, and the two end in different
  // messages.
  const std::string text = testutil::PanicText([&] { M({"no_such_table"})->GetFieldsStr(); });
  EXPECT_NE(text.find("empty table fields for table \"`no_such_table`\""), std::string::npos) << text;
  const std::string unreadable = testutil::PanicText([&] { M({"unreadable_t"})->GetFieldsStr(); });
  EXPECT_NE(unreadable.find("cannot be read"), std::string::npos) << unreadable;
}

TEST_F(Fields, HasField) {
  EXPECT_EQ(A()->HasField("nickname").value, true);
  // The start of a column's name is not enough to match.
  EXPECT_EQ(A()->HasField("nick").value, false);
}

TEST_F(Fields, SelectedListRunsOnSqlite) {
  // Loose names and an aggregate together give id,nickname,COUNT(`id`) AS `n`.
  ModelPtr m = A()->Fields("ID", "NickName")->FieldCount("id", "n");
  auto [res, err] = db_->Query(rt::Background(), "SELECT " + m->fields + " FROM " + m->tables);
  ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
  // An aggregate without GROUP BY gives one row even over an empty table, so the count arrives as
  // 0 and not as a missing row. SQLite accepts the plain columns beside it.
  ASSERT_EQ(res.Len(), 1);
  EXPECT_EQ(res[0].Get("n")->Int64(), 0);
}

}  // namespace
