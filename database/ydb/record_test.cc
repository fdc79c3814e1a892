/*
 * Follows one three-column row, with a null last column, through lookup, conversion and struct
 * filling, then tries an empty record on several kinds of target. Row builds a new record on each
 * call, so a change made in one test cannot reach another.
 */
#include "database/ydb/record.h"

#include <gtest/gtest.h>

#include <string>

#include "database/ysql/errors.h"
#include "internal/rt/format.h"
#include "internal/testutil/testutil.h"

namespace {

struct User {
  YX_RECORD(User, "example.com/app/model");
  // The orm and json names differ on purpose: the column user_id can reach this field by the orm
  // tag, while uid would not match it.
  YX_FIELD(Id, R"(orm:"user_id" json:"uid")", rt::Int);
  YX_FIELD(Name, "", std::string);
  YX_FIELD(Note, "", rt::Ptr<std::string>);
};

ydb::Record Row() {
  ydb::Record r;
  r.Set("user_id", yvar::New(std::int64_t(7)));
  r.Set("name", yvar::New("ann"));
  r.Set("note", nullptr);
  return r;
}

TEST(Record, ColumnsInOrderWithNullsPresent) {
  ydb::Record r = Row();
  ASSERT_EQ(r.Len(), 3u);
  EXPECT_EQ(r.Column(0), "user_id");
  EXPECT_EQ(r.Column(2), "note");
  EXPECT_TRUE(r.Has("note"));
  EXPECT_EQ(r.Get("note"), nullptr);
  EXPECT_FALSE(r.Has("nosuch"));
  r.Set("name", yvar::New("bob"));
  EXPECT_EQ(r.Len(), 3u);
  EXPECT_EQ(r.Get("name")->String(), "bob");
  // The copy is a handle on the same columns, so the column added through it shows up in r.
  ydb::Record shared = r;
  shared.Set("extra", yvar::New(1));
  EXPECT_TRUE(r.Has("extra"));
}

TEST(Record, MapsAndDocuments) {
  const ydb::Record r = Row();
  const rt::AnyMap m = r.Map();
  EXPECT_EQ(m.Len(), 3u);
  EXPECT_TRUE(m.Get("note").IsNil());
  EXPECT_EQ(m.Get("user_id").Get<std::int64_t>(), 7);
  // The keys come out in sorted order, not in the column order user_id, name, note.
  EXPECT_EQ(r.Json(), R"({"name":"ann","note":null,"user_id":7})");
  EXPECT_EQ(r.Xml("row"), "<row><name>ann</name><note></note><user_id>7</user_id></row>");
  EXPECT_EQ(r.YMap()->Get("name").Get<std::string>(), "ann");
  EXPECT_FALSE(r.YMap()->IsSafe());
  EXPECT_EQ(yconv::String(rt::Any(r)), R"({"name":"ann","note":null,"user_id":7})");
}

TEST(Record, StructByOrmTag) {
  User u{};
  ASSERT_EQ(Row().Struct(&u), nullptr);
  EXPECT_EQ(u.Id, 7);
  EXPECT_EQ(u.Name, "ann");
  EXPECT_EQ(u.Note, nullptr);
}

TEST(Record, EmptyIntoTargets) {
  const ydb::Record empty;
  EXPECT_TRUE(empty.IsEmpty());
  rt::Ptr<User> absent;
  // The target is a valid pointer to a null one, so the chain ends in nil: no error, and no User
  // is made.
  EXPECT_EQ(empty.Struct(&absent), nullptr);
  EXPECT_EQ(absent, nullptr);
  EXPECT_EQ(empty.Struct(absent), nullptr);
  User u{};
  u.Name = "kept";
  // Here the chain ends at a real User, so the missing row is reported and the old field values
  // survive.
  EXPECT_EQ(empty.Struct(&u), ysql::ErrNoRows());
  EXPECT_EQ(u.Name, "kept");
  rt::Ptr<User> present = rt::New<User>();
  EXPECT_EQ(empty.Struct(&present), ysql::ErrNoRows());
}

}  // namespace
