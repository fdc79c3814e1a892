// An ORM-style fill: rows of columns into a list of records through the
// filler's plan, each row appended as a zero record and filled in place.
#include <gtest/gtest.h>

#include <string>

#include "util/yconv/plan.h"
#include "util/yconv/yconv.h"

namespace plantest {

// Id is reachable only through the embedded pointer of Row, so filling it needs a path of two
// steps.
struct Base {
  YX_RECORD(Base, "example.com/app/model");
  YX_FIELD(Id, R"(orm:"id")", rt::Int);
};

// Score and Tags have no tag and can be found only by field name, while Name has a tag that
// differs from its name.
struct Row {
  YX_RECORD(Row, "example.com/app/model");
  YX_EMBED(Base, "", rt::Ptr<::plantest::Base>);
  YX_FIELD(Name, R"(orm:"user_name")", std::string);
  YX_FIELD(Age, R"(orm:"age")", rt::Int);
  YX_FIELD(Score, "", double);
  YX_FIELD(Tags, "", rt::Strings);
};

}  // namespace plantest

namespace {

using plantest::Row;

TEST(FieldPlan, FillsRowsIntoRecords) {
  const rt::Slice<rt::AnyMap> rows{
      {{"id", 1}, {"user_name", "ann"}, {"age", "31"}, {"Score", 2.5}, {"extra", true}, {"tags", "a"}},
      {{"id", "2"}, {"user_name", "bob"}, {"age", 40}, {"Score", "1e1"}, {"extra", false}, {"tags", "b"}},
  };
  // "SCORE" matches no row key and no field name exactly, so it tests the comparison that ignores
  // case.
  const char* const columns[] = {"id", "user_name", "age", "SCORE", "extra", "tags"};
  rt::Slice<Row> out;
  const rt::Value list = rt::Value::AddrOf(&out);
  const yconv::FieldPlan* plan = nullptr;
  const yconv::FieldPlan::Target* targets[6] = {};
  for (const rt::AnyMap& row : rows) {
    const rt::Value record = list.AppendZero();
    if (!plan) {
      auto [made, err] = yconv::PlanOf(record, "orm");
      ASSERT_EQ(err, nullptr);
      plan = made;
      // The keys are resolved on the first row only; the second row reuses the targets on a
      // different record, since a path holds indexes and no addresses.
      for (int c = 0; c < 6; ++c) targets[c] = plan->Find(columns[c]);
    }
    for (int c = 0; c < 6; ++c) {
      if (!targets[c]) continue;
      // Find ignores case but the row map does not, so the value has to be fetched under "Score".
      EXPECT_EQ(plan->Fill(record, *targets[c], row.Get(columns[c] == std::string("SCORE") ? "Score" : columns[c])),
                nullptr);
    }
  }
  EXPECT_EQ(targets[4], nullptr);  // no field takes "extra"
  ASSERT_EQ(out.Len(), 2u);
  ASSERT_FALSE(out[0].Base.IsNil());  // the embedded pointer was given a record
  EXPECT_EQ(out[0].Base->Id, 1);
  EXPECT_EQ(out[1].Base->Id, 2);  // "2" converted
  EXPECT_EQ(out[0].Name, "ann");
  EXPECT_EQ(out[0].Age, 31);
  // The text "1e1" is converted to the field's type, and below it the single text "b" becomes a
  // list of one.
  EXPECT_EQ(out[1].Score, 10.0);
  EXPECT_EQ(out[1].Tags, (rt::Strings{"b"}));
  // Another record of the same type with the same tag text gives the same plan pointer.
  EXPECT_EQ(yconv::PlanOf(list.Index(1), "orm").value, plan);  // made once
}

// Shows the order of the search. "user_name" equals a whole tag; "UserName" matches it once the
// underscore and case are dropped. "Name" is not "username", so it passes the tags and matches the
// field name, as "score" does for a field without a tag.
TEST(FieldPlan, TargetsFollowTheFillersRules) {
  Row r{};
  const auto [plan, err] = yconv::PlanOf(rt::Value::AddrOf(&r), "orm");
  ASSERT_EQ(err, nullptr);
  const struct {
    const char* key;
    const char* field;  // null: no field
  } cases[] = {
      {"user_name", "Name"}, {"UserName", "Name"}, {"Name", "Name"}, {"AGE", "Age"},
      {"id", "Id"},          {"score", "Score"},   {"nothing", nullptr},
  };
  for (const auto& c : cases) {
    const yconv::FieldPlan::Target* t = plan->Find(c.key);
    if (!c.field) {
      EXPECT_EQ(t, nullptr) << c.key;
      continue;
    }
    ASSERT_NE(t, nullptr) << c.key;
    EXPECT_EQ(t->name, c.field) << c.key;
  }
  const yconv::FieldPlan::Target* id = plan->Find("id");
  // The first 0 is the place of Base in Row, the second that of Id in Base.
  EXPECT_EQ(id->path, (std::vector<int>{0, 0}));
}

// A nil value is not skipped: it clears the field, so the old text must be gone.
TEST(FieldPlan, NilValueZeroesTheField) {
  Row r{};
  r.Name = "old";
  const rt::Value record = rt::Value::AddrOf(&r);
  const auto [plan, err] = yconv::PlanOf(record, "orm");
  ASSERT_EQ(err, nullptr);
  EXPECT_EQ(plan->Fill(record, *plan->Find("user_name"), rt::Any()), nullptr);
  EXPECT_EQ(r.Name, "");
}

}  // namespace
