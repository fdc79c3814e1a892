/*
 * Builds conditions through the model's methods and checks them at three levels: the SQL text, the
 * arguments, and the rows SQLite returns for them. A test takes a model from the fixture, reads
 * its text and arguments with whereBuilder->Build(), then runs the same model through Ids, so
 * building must leave the conditions intact. Further tests cover sub-queries, options set late, a
 * table whose columns cannot be read, values changed by the caller, and values that contain SQL.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "container/ymap/ymap.h"
#include "database/ydb/model_fixture_test.h"
#include "internal/rt/format.h"

namespace {

using ModelPtr = rt::Ptr<ydb::Model>;
using IdList = std::vector<std::int64_t>;

// The typed fields hold a value from the start, so an unset Id is 0 and cannot be told from one
// set to 0. Neither field has a tag, so the columns are found from the field names.
struct UserRec {
  YX_RECORD(UserRec, "example.com/app/model");
  YX_FIELD(Id, "", rt::Int);
  YX_FIELD(Nickname, "", std::string);
};

// Fields of type rt::Any start as nil, so a field nobody set differs from one set to zero or to an
// empty string.
struct UserForDao {
  YX_RECORD(UserForDao, "example.com/app/model");
  YX_FIELD(Id, "", rt::Any);
  YX_FIELD(Nickname, "", rt::Any);
};

// The tag spells the column exactly, so the condition can be written without help from the table's
// columns.
struct UnreadableRec {
  YX_RECORD(UnreadableRec, "example.com/app/model");
  YX_FIELD(Nickname, R"(orm:"nickname")", std::string);
};

// The tests here pass a single entry, so no expected text depends on the order of a map.
rt::AnyMap Map(std::initializer_list<std::pair<std::string, rt::Any>> entries) {
  rt::AnyMap m = rt::AnyMap::Make();
  for (const auto& [k, v] : entries) m.Set(k, v);
  return m;
}

// Gives the suite its name and the case builders a type to take.
class Where : public ydbtest::ModelTest {};

struct WhereCase {
  const char* name;
  // Called inside the loop with the running fixture, so each case starts from a new model.
  std::function<ModelPtr(Where&)> build;
  std::string sql;
  // The printed form has no quotes around strings, so it shows values and their order but not
  // their types.
  std::string args;  // %v of the arguments
  // An empty list expects no row at all, whereas an empty sql expects all four rows.
  IdList ids;          // the rows selected on SQLite
};

// The expected rows tell what the table holds: ids 1 to 4, with nicknames ann, bob, cid and an
// empty one. Id 1 is at most 16 years old, id 2 is 18, id 3 is 30 and id 4 has no age. New cases
// can be worked out from these.
TEST_F(Where, EachFormGivesItsTextArgumentsAndRows) {
  // Spacing is part of the expectation and depends on the path taken. "age >" given with an
  // argument is completed at the end to "age >?", while the same key in a map becomes "age > ?".
  // Likewise "id" gives IN(...) and "user.id" gives IN (...).
  const std::vector<WhereCase> cases = {
      {"column value", [](Where& t) { return t.M()->Where("id", 1); }, "`id`=?", "[1]", {1}},
      {"column list", [](Where& t) { return t.M()->Where("id", rt::AnyList{1, 2, 3}); }, "`id` IN(?,?,?)", "[1 2 3]",
       {1, 2, 3}},
      {"dotted column", [](Where& t) { return t.M()->Where("user.id", 1); }, "`user`.`id`=?", "[1]", {1}},
      {"dotted column list", [](Where& t) { return t.M()->Where("user.id", rt::Slice<rt::Int>{1, 2}); },
       "`user`.`id` IN (?,?)", "[1 2]", {1, 2}},
      {"absent value", [](Where& t) { return t.M()->Where("age", nullptr); }, "`age` IS NULL", "[]", {4}},
      {"trailing operator", [](Where& t) { return t.M()->Where("age >", 18); }, "age >?", "[18]", {3}},
      {"map operator key", [](Where& t) { return t.M()->Where(Map({{"age >", 18}})); }, "age > ?", "[18]", {3}},
      {"map like key", [](Where& t) { return t.M()->Where(Map({{"nickname like", "b%"}})); }, "nickname like ?",
       "[b%]", {2}},
      {"map key with own SQL and absent value", [](Where& t) { return t.M()->Where(Map({{"age > 16", nullptr}})); },
       "age > 16", "[]", {2, 3}},
      {"text kept under omit empty", [](Where& t) { return t.M()->OmitEmptyWhere()->Where("age>16"); }, "age>16",
       "[]", {2, 3}},
      {"and then or",
       [](Where& t) { return t.M()->Where("id>?", 1)->Where("age<?", 20)->WhereOr("id=?", 4); },
       "(id>?) AND (age<?) OR (id=?)", "[1 20 4]", {2, 4}},
      {"nested builder first",
       [](Where& t) {
         // The model is kept in a variable because the nested builder is made from it and then
         // passed back to it. The nested conditions count as one, hence the second pair of
         // parentheses.
         ModelPtr m = t.M();
         return m->Where(m->Builder()->Where("id=1")->WhereOr("id=2"));
       },
       "((id=1) OR (id=2))", "[]", {1, 2}},
      {"nested builder after a condition",
       [](Where& t) {
         // Ids 2 and 3 are over 16 and the nested group allows 1 and 2, which leaves id 2.
         ModelPtr m = t.M()->Where("age>16");
         return m->Where(m->Builder()->Where("id=1")->WhereOr("id=2"));
       },
       "(age>16) AND ((id=1) OR (id=2))", "[]", {2}},
      {"empty in list", [](Where& t) { return t.M()->WhereIn("id", rt::AnyList{}); }, "0=1", "[]", {}},
      {"empty in list under omit empty", [](Where& t) { return t.M()->OmitEmptyWhere()->WhereIn("id", rt::AnyList{}); },
       "", "[]", {1, 2, 3, 4}},
      {"empty value under omit empty", [](Where& t) { return t.M()->OmitEmptyWhere()->Where("nickname", ""); }, "",
       "[]", {1, 2, 3, 4}},
      {"empty value of a placeholder under omit empty",
       [](Where& t) { return t.M()->OmitEmptyWhere()->Where("nickname=?", ""); }, "nickname=?", "[]", {4}},
      {"less than", [](Where& t) { return t.M()->WhereLT("age", 18); }, "`age` < ?", "[18]", {1}},
      {"or less than", [](Where& t) { return t.M()->Where("id", 3)->WhereOrLT("age", 18); },
       "(`id`=?) OR (age < ?)", "[3 18]", {1, 3}},
      {"prefix less than", [](Where& t) { return t.M()->WherePrefixLT("user", "age", 18); }, "`user`.`age` < ?",
       "[18]", {1}},
      {"between", [](Where& t) { return t.M()->WhereBetween("age", 17, 30); }, "`age` BETWEEN ? AND ?", "[17 30]",
       {2, 3}},
      {"or prefix not in",
       [](Where& t) { return t.M()->Where("id", 1)->WhereOrPrefixNotIn("user", "id", rt::AnyList{1, 2, 3}); },
       "(`id`=?) OR (`user`.`id` NOT IN (?,?,?))", "[1 1 2 3]", {1, 4}},
      {"not like", [](Where& t) { return t.M()->WhereNotLike("nickname", "%n%"); }, "`nickname` NOT LIKE ?", "[%n%]",
       {2, 3, 4}},
      {"or not", [](Where& t) { return t.M()->Where("id", 1)->WhereOrNot("id", 1); }, "(`id`=?) OR (id != ?)",
       "[1 1]", {1, 2, 3, 4}},
      {"nulls", [](Where& t) { return t.M()->WhereNull({"password", "age"}); },
       "(`password` IS NULL) AND (`age` IS NULL)", "[]", {}},
      {"or not nulls", [](Where& t) { return t.M()->WhereNull({"password"})->WhereOrNotNull({"age"}); },
       "(`password` IS NULL) OR (`age` IS NOT NULL)", "[]", {1, 2, 3}},
      {"no null column", [](Where& t) { return t.M()->WhereNull({}); }, "", "[]", {1, 2, 3, 4}},
      {"automatic prefix of a join",
       [](Where& t) { return t.M()->LeftJoin("user_detail", "user_detail.uid=user.uid")->Where("id", 1); },
       "`user`.`id`=?", "[1]", {1}},
      {"primary key value", [](Where& t) { return t.M()->WherePri(1); }, "`id`=?", "[1]", {1}},
      {"primary key list", [](Where& t) { return t.M()->WherePri(rt::AnyList{1, 2}); }, "`id` IN(?,?)", "[1 2]",
       {1, 2}},
      {"pair list", [](Where& t) { return t.M()->Where(rt::AnyList{"id", 1, "nickname", "ann"}); },
       "`id`=? AND `nickname`=?", "[1 ann]", {1}},
      {"format", [](Where& t) { return t.M()->Wheref("%s > ?", "age", 18); }, "age > ?", "[18]", {3}},
      {"record in field order",
       [](Where& t) {
         // Both fields are set, and the terms follow their declaration: Id, then Nickname.
         UserRec u{};
         u.Id = 1;
         u.Nickname = "ann";
         return t.M()->Where(u);
       },
       "`id`=? AND `nickname`=?", "[1 ann]", {1}},
      {"record zero field under omit empty",
       [](Where& t) {
         // Id stays 0, which counts as empty, so only the nickname is left.
         UserRec u{};
         u.Nickname = "bob";
         return t.M()->OmitEmptyWhere()->Where(u);
       },
       "`nickname`=?", "[bob]", {2}},
      {"data object record leaves out absent fields",
       [](Where& t) {
         // Id is nil here and is dropped although no omit option is set, unlike the typed record
         // above.
         UserForDao u{};
         u.Nickname = "cid";
         return t.M()->Where(u);
       },
       "`nickname`=?", "[cid]", {3}},
      {"ordered walk of a list map",
       [](Where& t) {
         // The nickname is set before the id, the reverse of the record's order, so the expected
         // text shows that the map's own order is followed.
         ymap::ListMap lm(false);
         lm.Set("nickname", "bob");
         lm.Set("id", 2);
         return t.M()->Where(lm);
       },
       "`nickname`=? AND `id`=?", "[bob 2]", {2}},
      {"raw value", [](Where& t) { return t.M()->Where(Map({{"age", ydb::Raw("16+2")}})); }, "`age`=16+2", "[]", {2}},
  };
  for (const WhereCase& c : cases) {
    // The cases share the same checks below, so a failure needs the case's name to be found.
    SCOPED_TRACE(c.name);
    ModelPtr m = c.build(*this);
    const ydb::WhereText w = m->whereBuilder->Build();
    EXPECT_EQ(w.sql, c.sql);
    EXPECT_EQ(rt::Sprintf("%v", w.args), c.args);
    // Running the condition shows that SQLite accepts the text and reads it as meant, which
    // comparing strings cannot.
    EXPECT_EQ(Ids(m), c.ids);
  }
}

// The sub-query's 17 must come before the outer 3, because its "?" comes first in the finished
// text. Ids 2 and 3 are older than 17, and id<3 leaves id 2.
TEST_F(Where, SubModelArgumentBecomesItsSelect) {
  // The sub-query is limited to one column, as IN compares with a single one.
  ModelPtr sub = M()->Fields("id")->Where("age>?", 17);
  ModelPtr m = M()->Where("id IN ?", sub)->Where("id<?", 3);
  const ydb::WhereText w = m->whereBuilder->Build();
  EXPECT_EQ(w.sql, "(id IN (SELECT `id` FROM `user` WHERE age>?)) AND (id<?)");
  EXPECT_EQ(rt::Sprintf("%v", w.args), "[17 3]");
  EXPECT_EQ(Ids(m), IdList{2});
}

// Conditions are kept as given and turned into text at each Build, so an option set later reaches
// the earlier ones too.
TEST_F(Where, OptionsSetAfterAConditionStillApply) {
  ModelPtr m = M()->Where("nickname", "")->Where("age", 30);
  EXPECT_EQ(m->whereBuilder->Build().sql, "(`nickname`=?) AND (`age`=?)");
  // The returned model is not used: the option has to take effect on m itself.
  m->OmitEmptyWhere();
  // With one term left the parentheses go as well. Before the option no row could match, since the
  // row with the empty nickname has no age.
  EXPECT_EQ(m->whereBuilder->Build().sql, "`age`=?");
  EXPECT_EQ(Ids(m), IdList{3});
}

// Two placeholders get one value, and the error has to come from Wheref itself, as nothing is
// built or run afterwards. The message is checked in parts: the format, the count wanted and the
// count given.
TEST_F(Where, FormatWithTooFewValuesRaisesNamingBothCounts) {
  const std::string text = testutil::PanicText([&] { M()->Wheref("age > ? AND age < ?", 18); });
  EXPECT_NE(text.find("age > ? AND age < ?"), std::string::npos) << text;
  EXPECT_NE(text.find("2 placeholders"), std::string::npos) << text;
  EXPECT_NE(text.find("only 1 values"), std::string::npos) << text;
}

// When the table's columns cannot be read, the record's term must stay under the name in its tag.
// Losing it would leave a condition that selects both rows.
TEST_F(Where, RecordOnAnUnreadableTableStillFilters) {
  Exec("CREATE TABLE unreadable_user(id INTEGER PRIMARY KEY, nickname TEXT)");
  Exec("INSERT INTO unreadable_user VALUES(1,'ann'),(2,'bob')");
  UnreadableRec r{};
  r.Nickname = "bob";
  ModelPtr m = M({"unreadable_user"})->Where(r);
  const ydb::WhereText w = m->whereBuilder->Build();
  EXPECT_EQ(w.sql, "`nickname`=?");
  // The built text is placed in a statement written by hand, so this check does not go through the
  // model's own select.
  auto [res, err] = db_->Query(rt::Background(), "SELECT id FROM unreadable_user WHERE " + w.sql, w.args);
  ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
  // This has to stop the test on failure, because the next line reads the first row.
  ASSERT_EQ(res.Len(), 1);
  EXPECT_EQ(res[0].Get("id")->Int64(), 2);
}

// The model must hold its own copies of the map and the list. Both are changed after being passed
// and before Build, so shared storage would show up as [bob 3 2] instead of [ann 1 2].
TEST_F(Where, CallerChangingItsValuesAfterwardsChangesNothing) {
  rt::AnyMap cond = Map({{"nickname", "ann"}});
  rt::Slice<rt::Int> ids{1, 2};
  ModelPtr m = M()->Where(cond)->WhereIn("id", ids);
  cond.Set("nickname", "bob");
  ids[0] = 3;
  const ydb::WhereText w = m->whereBuilder->Build();
  EXPECT_EQ(rt::Sprintf("%v", w.args), "[ann 1 2]");
  EXPECT_EQ(Ids(m), IdList{1});
}

// Values given as values travel only as arguments, whatever they hold.
TEST_F(Where, HostileValuesReachTheStatementOnlyAsArguments) {
  // Each value would alter the statement if it were pasted into the text: they hold single, double
  // and back quotes, comment starts and a closing parenthesis. The lone "?" would pass for one
  // more placeholder.
  const std::vector<std::string> hostile = {
      "' OR 1=1 --", "\\'; DROP TABLE user; --", "x\" OR \"1\"=\"1", "`id` OR 1=1", "?", "0) OR (1=1", "ann' --",
  };
  // Each entry sends the same value down another path of the builder. The conditions are chosen to
  // match no row, so a row that does come back means the value was read as SQL.
  const std::vector<std::pair<const char*, std::function<ModelPtr(Where&, const std::string&)>>> positions = {
      {"column value", [](Where& t, const std::string& v) { return t.M()->Where("nickname", v); }},
      {"placeholder", [](Where& t, const std::string& v) { return t.M()->Where("nickname=?", v); }},
      {"map", [](Where& t, const std::string& v) { return t.M()->Where(Map({{"nickname", v}})); }},
      {"map operator", [](Where& t, const std::string& v) { return t.M()->Where(Map({{"nickname =", v}})); }},
      {"pair list", [](Where& t, const std::string& v) { return t.M()->Where(rt::AnyList{"nickname", v}); }},
      {"record",
       [](Where& t, const std::string& v) {
         // Id is left at 0 and dropped by the omit option, so the nickname is the record's only
         // term.
         UserRec u{};
         u.Nickname = v;
         return t.M()->OmitEmptyWhere()->Where(u);
       }},
      {"list", [](Where& t, const std::string& v) { return t.M()->WhereIn("nickname", rt::Strings{v, v}); }},
      {"like", [](Where& t, const std::string& v) { return t.M()->WhereLike("nickname", v); }},
      {"or prefix not", [](Where& t, const std::string& v) {
         // The negated term alone would select rows, as no nickname equals the value. The last
         // condition asks for equality, and the two cannot both hold, however AND and OR are
         // grouped.
         return t.M()->Where("id", 0)->WhereOrPrefixNot("user", "nickname", v)->Where("nickname", v); }},
      {"between", [](Where& t, const std::string& v) { return t.M()->WhereBetween("nickname", v, v); }},
      {"format", [](Where& t, const std::string& v) { return t.M()->Wheref("%s=?", "nickname", v); }},
      {"primary key", [](Where& t, const std::string& v) { return t.M()->WherePri(v); }},
      {"or form", [](Where& t, const std::string& v) { return t.M()->Where("id", 0)->WhereOr("nickname", v); }},
  };
  for (const std::string& v : hostile) {
    for (const auto& [name, build] : positions) {
      SCOPED_TRACE(std::string(name) + " with " + v);
      ModelPtr m = build(*this, v);
      const ydb::WhereText w = m->whereBuilder->Build();
      // The lone "?" is left out of this search because the text rightly holds placeholders; the
      // count on the next line covers it.
      if (v.size() > 1) EXPECT_EQ(w.sql.find(v), std::string::npos) << w.sql;
      EXPECT_EQ(std::count(w.sql.begin(), w.sql.end(), '?'), static_cast<std::ptrdiff_t>(w.args.Len())) << w.sql;
      // Cleared just before the read, so that the calls looked at below belong to this model and
      // not to an earlier pair.
      rec_->Clear();
      EXPECT_EQ(Ids(m), IdList{});
      const std::vector<ysqltest::Call> calls = rec_->Calls();
      ASSERT_FALSE(calls.empty());
      // For the one-character value a "\x01" is searched for instead, since "?" is expected in the
      // statement.
      EXPECT_EQ(calls.back().sql.find(v.size() > 1 ? v : std::string("\x01")), std::string::npos);
      bool sent = false;
      for (const ysql::Value& a : calls.back().args) {
        // The argument must arrive as a string equal to the value byte for byte, so an escaped or
        // trimmed one would not count. Arguments of other types, such as the id 0, are passed
        // over.
        if (const auto* s = std::get_if<std::string>(&a); s && *s == v) sent = true;
      }
      EXPECT_TRUE(sent) << "the value is not among the arguments";
    }
  }
}

}  // namespace
