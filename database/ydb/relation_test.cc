// The relation tag of an attribute and ScanList of a result, on rows read
// from SQLite.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/ydb/relation.h"
#include "database/ydb/relation_fixture_test.h"
#include "errors/yerror/yerror.h"

namespace reltest {
namespace {

// Each case pairs one tag text with the three values read from it; a key that yields nothing is
// expected as an empty string.
TEST(RelationTag, KeysAndContinuations) {
  // The outputs stand in the order with, where, order, which is also the order of the checks
  // below.
  struct Case {
    std::string tag, with, where, order;
  };
  // In the first case "and" and "score>60" hold no colon, so they stay part of the value of
  // "where", while the comma in front of "order" is cut from the end of that value.
  const std::vector<Case> cases = {
      {"with:uid=id, where:status=1 and score>60, order:id desc", "uid=id", "status=1 and score>60", "id desc"},
      {"with:uid", "uid", "", ""},
      {"  with:uid = id  ", "uid = id", "", ""},  // "=" and "id" continue the value of "with"
      {"where:a=1 and b=2,,", "", "a=1 and b=2", ""},
      {"with:a:b:c", "", "", ""},            // two colons: a continuation of the key ""
      {"with:x with:y", "y", "", ""},        // a key seen again starts anew
      {"order:a:b:c desc", "", "", ""},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    const ydb::parseWithTagInFieldStructOutput out = ydb::parseWithTagInFieldStruct(c.tag);
    EXPECT_EQ(out.With, c.with) << c.tag;
    EXPECT_EQ(out.Where, c.where) << c.tag;
    EXPECT_EQ(out.Order, c.order) << c.tag;
  }
}

TEST(RelationTag, ContinuedValueKeepsItsBlanks) {
  // The piece "x:y:z" has two colons, so it continues the value of "where" instead of opening a
  // key "x". The two blanks after "or" come out as one.
  const auto out = ydb::parseWithTagInFieldStruct("with:uid=id where:a=1 x:y:z or  b=2");
  EXPECT_EQ(out.Where, "a=1 x:y:z or b=2");
  EXPECT_EQ(out.With, "uid=id");
}

TEST(RelationTag, RelationPair) {
  using Pair = std::pair<std::string, std::string>;
  // The blanks around the two names belong to neither of them, so the first two texts give the
  // same pair.
  EXPECT_EQ(ydb::withRelationPair("uid=id"), Pair("uid", "id"));
  EXPECT_EQ(ydb::withRelationPair(" uid = id "), Pair("uid", "id"));
  // A text without "=" stands for both sides of the relation.
  EXPECT_EQ(ydb::withRelationPair("uid"), Pair("uid", "uid"));
  // With nothing but blanks around the "=", no name is left and both halves are empty.
  EXPECT_EQ(ydb::withRelationPair(" = "), Pair());
}

TEST_F(RelationTest, ScanListBindsByRelation) {
  // Every spelling of one relation binds alike.
  for (const std::string relation : {"uid:Id", "uid=Id", "uid = Id", "UID:id"}) {
    // The list starts with length 0 and room for 2, so the two appended users become elements 0
    // and 1.
    rt::Slice<RelUser> list = rt::Slice<RelUser>::Make(0, 2);
    list.Append(RelUser{});
    list.Append(RelUser{});
    // The ids are the keys the rows are matched against. They must be set before the call, since
    // ScanList reads them from the elements.
    list[0].Id = 1;
    list[1].Id = 2;
    const ydb::Result rows = Rows("SELECT * FROM rel_score ORDER BY id");
    const rt::error err = rows.ScanList(&list, "Scores", relation);
    ASSERT_EQ(err, nullptr) << relation << ": " << testutil::ErrorText(err);
    // Rows 10 and 11 carry uid 1 and row 12 carries uid 2; inside a list attribute the rows keep
    // the order of the query.
    EXPECT_EQ(ScoreIds(list[0]), (std::vector<std::int64_t>{10, 11})) << relation;
    EXPECT_EQ(ScoreIds(list[1]), (std::vector<std::int64_t>{12})) << relation;
    EXPECT_EQ(list[0].Scores[1]->Score, 90);
  }
}

// The key is called Uid here, so the single name "uid" can stand for both the column and the
// attribute. First and Value receive the same row, one through a reference and one in place.
struct UidOwner {
  YX_RECORD(UidOwner, kRel);
  YX_FIELD(Uid, "", rt::Int);
  YX_FIELD(First, "", rt::Ptr<RelScore>);
  YX_FIELD(Value, "", RelScore);
};

TEST_F(RelationTest, ScanListRecordAttributesTakeTheFirstMatch) {
  rt::Slice<UidOwner> owners = rt::Slice<UidOwner>::Make(3, 3);
  owners[0].Uid = 1;
  owners[1].Uid = 3;  // no rows
  owners[2].Uid = 2;
  const ydb::Result rows = Rows("SELECT * FROM rel_score ORDER BY id");
  // One name stands for both sides and matches Uid loosely.
  ASSERT_EQ(rows.ScanList(&owners, "First", "uid"), nullptr);
  // The second call binds another attribute of the same elements; what the first one put into
  // First stays.
  ASSERT_EQ(rows.ScanList(&owners, "Value", "uid"), nullptr);
  ASSERT_TRUE(owners[0].First);
  // Rows 10 and 11 both match uid 1, and ordering by id makes 10 the first match.
  EXPECT_EQ(owners[0].First->Id, 10);
  EXPECT_EQ(owners[0].Value.Id, 10);
  // Without a matching row the reference stays null, as no record is made for it, and the record
  // held in place keeps its zero values.
  EXPECT_FALSE(owners[1].First);
  EXPECT_EQ(owners[1].Value.Id, 0);
  ASSERT_TRUE(owners[2].First);
  EXPECT_EQ(owners[2].First->Id, 12);
}

TEST_F(RelationTest, ScanListIntoAnEmptyListMakesOneElementPerRow) {
  rt::Slice<rt::Ptr<UidOwner>> owners;
  const ydb::Result rows = Rows("SELECT * FROM rel_score ORDER BY id");
  // No relation text is given, so rows go to elements by position. The elements are references,
  // and each one is allocated before its attribute is filled.
  ASSERT_EQ(rows.ScanList(&owners, "First"), nullptr);
  ASSERT_EQ(owners.Len(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(owners[i]->First->Id, 10 + i);

  // Row i into element i of a list that has elements; those past the rows
  // are left alone.
  rt::Slice<UidOwner> longer = rt::Slice<UidOwner>::Make(4, 4);
  // The descending order gives ids 12, 11, 10, so element 0 gets 12 and element 2 gets 10. Element
  // 3 has no row.
  ASSERT_EQ(Rows("SELECT * FROM rel_score ORDER BY id DESC").ScanList(&longer, "Value"), nullptr);
  EXPECT_EQ(longer[0].Value.Id, 12);
  EXPECT_EQ(longer[2].Value.Id, 10);
  EXPECT_EQ(longer[3].Value.Id, 0);
}

TEST_F(RelationTest, ScanListOfNoRowsLeavesTheTarget) {
  rt::Slice<RelUser> users = rt::Slice<RelUser>::Make(1, 1);
  users[0].Id = 1;
  rt::Slice<RelUser> none;
  const ydb::Result rows = Rows("SELECT * FROM rel_score WHERE id < 0");
  // The binding returns as soon as it sees that there are no rows, so the list with an element and
  // the nil list both stay as they were.
  ASSERT_EQ(rows.ScanList(&users, "Scores", "uid:Id"), nullptr);
  ASSERT_EQ(rows.ScanList(&none, "Scores", "uid:Id"), nullptr);
  EXPECT_EQ(users.Len(), 1);
  // The check is for nil and not just for length 0: no empty list may be stored in Scores.
  EXPECT_TRUE(users[0].Scores.IsNil());
  EXPECT_TRUE(none.IsNil());
}

// A Holder has no key of its own. The key is the Id of the user that Owner refers to.
struct Holder {
  YX_RECORD(Holder, kRel);
  YX_FIELD(Owner, "", rt::Ptr<RelUser>);
  YX_FIELD(Scores, "", rt::Slice<RelScore>);
};

TEST_F(RelationTest, ScanListTakesTheKeyFromTheSourceAttribute) {
  // The owners get the ids 2 and 1, the reverse of the row order, so binding by position could not
  // pass for binding by key.
  rt::Slice<Holder> holders = rt::Slice<Holder>::Make(2, 2);
  holders[0].Owner = rt::New<RelUser>();
  holders[0].Owner->Id = 2;
  holders[1].Owner = rt::New<RelUser>();
  holders[1].Owner->Id = 1;
  // "Owner" names the attribute to read the key from, and "id" then finds that record's Id despite
  // the different case.
  const rt::error err = Rows("SELECT * FROM rel_score ORDER BY id").ScanList(&holders, "Scores", "Owner", "uid:id");
  ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
  ASSERT_EQ(holders[0].Scores.Len(), 1);
  EXPECT_EQ(holders[0].Scores[0].Id, 12);
  EXPECT_EQ(holders[1].Scores.Len(), 2);
}

TEST_F(RelationTest, ScanListFailures) {
  const ydb::Result rows = Rows("SELECT * FROM rel_score ORDER BY id");
  rt::Slice<RelUser> users = rt::Slice<RelUser>::Make(1, 1);
  users[0].Id = 1;
  // Owner is left null here, so there is no record from which the key could be read.
  rt::Slice<Holder> orphans = rt::Slice<Holder>::Make(1, 1);
  rt::Int number = 0;
  rt::Slice<rt::Int> numbers;
  // The call is kept as a function because the targets differ in type from case to case.
  struct Case {
    std::string name;
    std::function<rt::error()> run;
    std::string text;
  };
  // A malformed text such as "a:b:c" has no "=", is then split at ":" into three names, and fails
  // because exactly two are needed.
  const std::vector<Case> cases = {
      {"nil", [&] { return rows.ScanList(nullptr, "Scores"); }, "structSlicePointer cannot be nil"},
      {"nil pointer", [&] { return rows.ScanList(rt::Ptr<rt::Slice<RelUser>>(), "Scores"); },
       "structSlicePointer cannot be nil"},
      {"no attribute name", [&] { return rows.ScanList(&users, ""); }, "bindToAttrName should not be empty"},
      {"not a list", [&] { return rows.ScanList(&number, "Scores"); },
       "structSlicePointer should be type of *[]struct/*[]*struct, but got: *int"},
      {"not a reference", [&] { return rows.ScanList(rt::Any(users), "Scores"); },
       "structSlicePointer should be type of *[]struct/*[]*struct, but got: []rel.RelUser"},
      {"no records", [&] { return rows.ScanList(&numbers, "Scores"); },
       "structSlicePointer should be type of *[]struct/*[]*struct, but got: *[]int"},
      {"no such attribute", [&] { return rows.ScanList(&users, "Nope"); },
       "field \"Nope\" not found in element of \"*[]rel.RelUser\""},
      {"malformed relation", [&] { return rows.ScanList(&users, "Scores", "a:b:c"); },
       "parameter relationKV should be format of \"ResultFieldName:BindToAttrName\""},
      {"no such column", [&] { return rows.ScanList(&users, "Scores", "zzz:Id"); },
       "cannot find possible related table field name \"zzz\" from given relation fields \"zzz:Id\""},
      {"no such source", [&] { return rows.ScanList(&users, "Scores", "Nope", "uid:Id"); },
       "invalid relation fields specified: \"uid:Id\""},
      {"absent source", [&] { return rows.ScanList(&orphans, "Scores", "Owner", "uid:Id"); },
       "invalid relation fields specified: \"uid:Id\""},
      {"no such key attribute", [&] { return rows.ScanList(&users, "Scores", "uid:zzz"); },
       "cannot find possible related attribute name \"zzz\" from given relation fields \"uid:zzz\""},
      {"list without relation", [&] { return rows.ScanList(&users, "Scores"); },
       "relationKey should not be empty as field \"Scores\" is slice"},
      {"plain attribute", [&] { return rows.ScanList(&users, "Name", "uid:Id"); }, "unsupported attribute type: string"},
      {"binding without the attribute",
       [&] {
         // This case calls doScanList directly to reach its own check of the attribute name.
         // Through ScanList the same mistake ends in the "not found in element" text of the case
         // above.
         return ydb::doScanList({.Result = &rows, .StructSliceValue = rt::Value::AddrOf(&users),
                                 .BindToAttrName = "Nope"});
       },
       "invalid parameter bindToAttrName: cannot find attribute with name \"Nope\" from slice element"},
  };
  for (const Case& c : cases) {
    const rt::error err = c.run();
    ASSERT_NE(err, nullptr) << c.name;
    EXPECT_EQ(err->Error(), c.text) << c.name;
    // The failures differ in text but must share one error code.
    EXPECT_EQ(yerror::Code(err).Code(), 53) << c.name;
  }
  // None of the failed calls may have left anything in the attribute.
  EXPECT_TRUE(users[0].Scores.IsNil());
}

}  // namespace
}  // namespace reltest
