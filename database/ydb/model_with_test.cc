// With-loading of related records and ScanList of a model, on SQLite.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/ydb/hook.h"
#include "database/ydb/relation.h"
#include "database/ydb/relation_fixture_test.h"
#include "errors/yerror/yerror.h"

namespace reltest {
namespace {

using IdList = std::vector<std::int64_t>;

// The chosen list is handed on to each related query, so the choice is by type at every depth: the
// scores are loaded with the same two types, and neither is the type of Subject.
TEST_F(RelationTest, WithLoadsTheChosenAttributesOfOneRecord) {
  RelUser ann{};
  ASSERT_EQ(M({"rel_user"})->With({rt::Any(RelDetail{}), rt::Any(RelScore{})})->Where("id", 1)->Scan(&ann), nullptr);
  ASSERT_TRUE(ann.Detail);
  EXPECT_EQ(ann.Detail->Address, "north");
  EXPECT_EQ(ScoreIds(ann), (IdList{10, 11}));
  // The subject of a score is of a type that was not chosen.
  EXPECT_FALSE(ann.Scores[0]->Subject);

  // Only the attributes of the chosen type; a user without rows keeps
  // its reference nil.
  RelUser cid{};
  // The first half has already queried rel_score, so the recorder must be emptied before the
  // counts below can speak for this load alone.
  rec_->Clear();
  // A nil reference chooses as well as a record does, because only the type of the object is read.
  // User 3 has no detail, and that must not fail the Scan: ignoringNoRows drops a no-rows error of
  // a related query.
  ASSERT_EQ(M({"rel_user"})->With({rt::Any(rt::Ptr<RelDetail>())})->Where("id", 3)->Scan(&cid), nullptr);
  EXPECT_FALSE(cid.Detail);
  EXPECT_TRUE(QueriesOf("rel_score").empty());
  ASSERT_EQ(QueriesOf("rel_detail").size(), 1u);
}

// Each related model gets WithAll from its parent, so loading goes on by itself: users bring in
// scores, and the scores bring in their subjects.
TEST_F(RelationTest, WithAllLoadsEveryDepth) {
  rt::Slice<RelUser> users;
  ASSERT_EQ(M({"rel_user"})->WithAll()->Order("id")->Scan(&users), nullptr);
  ASSERT_EQ(users.Len(), 3);
  EXPECT_EQ(users[0].Detail->Address, "north");
  EXPECT_EQ(users[1].Detail->Address, "south");
  EXPECT_FALSE(users[2].Detail);
  EXPECT_EQ(ScoreIds(users[0]), (IdList{10, 11}));
  EXPECT_EQ(ScoreIds(users[1]), (IdList{12}));
  EXPECT_TRUE(users[2].Scores.Empty());
  // The list path fills the scores of all users first and then loads their subjects, so score 11
  // of user 1 and score 12 of user 2 both have theirs.
  ASSERT_TRUE(users[0].Scores[1]->Subject);
  EXPECT_EQ(users[0].Scores[1]->Subject->Title, "music");
  EXPECT_EQ(users[1].Scores[0]->Subject->Title, "maths");
}

TEST_F(RelationTest, AListCostsOneQueryPerAttribute) {
  std::string values;
  // Builds one VALUES list, (101,'u'),(102,'u') and so on up to 200, so that a single statement
  // inserts the hundred users.
  for (int id = 101; id <= 200; ++id) values += (values.empty() ? "(" : ",(") + std::to_string(id) + ",'u')";
  Exec("INSERT INTO rel_user VALUES" + values);
  Exec("INSERT INTO rel_score VALUES(20,150,55,100)");
  rt::Slice<RelUser> users;
  rec_->Clear();
  ASSERT_EQ(M({"rel_user"})->With({rt::Any(RelScore{})})->WhereGTE("id", 101)->Scan(&users), nullptr);
  ASSERT_EQ(users.Len(), 100);
  const std::vector<ysqltest::Call> scores = QueriesOf("rel_score");
  ASSERT_EQ(scores.size(), 1u);
  // The keys of all hundred users go into one IN condition, one argument per key, instead of one
  // query per user.
  EXPECT_NE(scores[0].sql.find("`uid` IN("), std::string::npos) << scores[0].sql;
  EXPECT_EQ(scores[0].args.size(), 100u);
  // Index 49 is user 101 + 49 = 150, the uid given to score 20 above.
  EXPECT_EQ(ScoreIds(users[49]), (IdList{20}));

  // Repeated keys are sent once; an empty list sends nothing.
  rt::Slice<RelUser> repeated = rt::Slice<RelUser>::Make(3, 3);
  // No user query runs here: doWithScanStructs takes the keys from the elements as they stand. Ids
  // 1, 1 and 2 give the keys 1 and 2, hence two arguments, and both elements with id 1 receive
  // scores 10 and 11.
  repeated[0].Id = 1;
  repeated[1].Id = 1;
  repeated[2].Id = 2;
  rt::Slice<RelUser> none;
  rec_->Clear();
  ASSERT_EQ(M({"rel_user"})->With({rt::Any(RelScore{})})->doWithScanStructs(&repeated), nullptr);
  // The element type still yields the attribute, but the key list is empty, so the loop moves on
  // before a related model is built and the count below stays at one.
  ASSERT_EQ(M({"rel_user"})->With({rt::Any(RelScore{})})->doWithScanStructs(&none), nullptr);
  ASSERT_EQ(QueriesOf("rel_score").size(), 1u);
  EXPECT_EQ(QueriesOf("rel_score")[0].args.size(), 2u);
  EXPECT_EQ(ScoreIds(repeated[1]), (IdList{10, 11}));
}

// Two related lists; the keys of the first are the elements of Tags,
// none here.
struct Tagged {
  YX_RECORD(Tagged, kRel);
  YX_FIELD(Id, "", rt::Int);
  YX_FIELD(Tags, "", rt::AnyList);
  // The tag says tags and the attribute is Tags, so the exact pass of matchingAttrName finds
  // nothing and the pass that ignores case does.
  YX_FIELD(Tagged, R"(orm:"with:id=tags")", rt::Slice<RelScore>);
  YX_FIELD(Scores, R"(orm:"with:uid=id")", rt::Slice<RelScore>);
};

// Tagged is declared before Scores and has no keys. If the loop returned there instead of
// continuing, Scores would stay empty; with id 2 it must get score 12.
TEST_F(RelationTest, AnAttributeWithoutKeysDoesNotEndTheLoad) {
  rt::Slice<Tagged> list = rt::Slice<Tagged>::Make(1, 1);
  list[0].Id = 2;
  ASSERT_EQ(M({"rel_user"})->WithAll()->doWithScanStructs(&list), nullptr);
  EXPECT_TRUE(list[0].Tagged.Empty());
  ASSERT_EQ(list[0].Scores.Len(), 1);
  EXPECT_EQ(list[0].Scores[0].Id, 12);

}

// User 3 exists outside the transaction, but its detail and its score 30 exist only inside it. A
// related query on any other connection would miss them, both for a record and for a list.
TEST_F(RelationTest, WithLoadingInsideATransactionSeesItsRows) {
  auto [tx, err] = db_->Begin(rt::Background());
  ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
  ASSERT_EQ(tx->Exec("INSERT INTO rel_detail VALUES(3,'east')").err, nullptr);
  ASSERT_EQ(tx->Exec("INSERT INTO rel_score VALUES(30,3,60,101)").err, nullptr);
  RelUser cid{};
  rt::Slice<RelUser> users;
  // Both errors are kept and checked only after the Rollback, since a failing ASSERT returns at
  // once and would leave the transaction open.
  const rt::error one = M({"rel_user"})->TX(tx)->WithAll()->Where("id", 3)->Scan(&cid);
  const rt::error list = M({"rel_user"})->TX(tx)->WithAll()->Where("id", 3)->Scan(&users);
  ASSERT_EQ(tx->Rollback(), nullptr);
  ASSERT_EQ(one, nullptr) << testutil::ErrorText(one);
  ASSERT_EQ(list, nullptr) << testutil::ErrorText(list);
  ASSERT_TRUE(cid.Detail);
  EXPECT_EQ(cid.Detail->Address, "east");
  EXPECT_EQ(ScoreIds(cid), (IdList{30}));
  EXPECT_EQ(cid.Scores[0]->Subject->Title, "music");
  ASSERT_EQ(users.Len(), 1);
  EXPECT_EQ(ScoreIds(users[0]), (IdList{30}));
}

struct Filtered {
  YX_RECORD(Filtered, kRel);
  YX_FIELD(Id, "", rt::Int);
  YX_FIELD(Scores, R"(orm:"with:uid=id, where:score>60 and score<85, order:id desc")", rt::Slice<RelScore>);
};

TEST_F(RelationTest, TheTagGivesConditionAndOrder) {
  // Score 84 lies within the tag's range. Of the scores 10, 11 and 13 of user 1 the condition
  // drops 11, and the tag's descending order puts 13 before 10, although the users themselves are
  // read in ascending order.
  Exec("INSERT INTO rel_score VALUES(13,1,84,100)");
  rt::Slice<Filtered> users;
  ASSERT_EQ(M({"rel_user"})->WithAll()->Order("id")->Scan(&users), nullptr);
  ASSERT_EQ(users.Len(), 3);
  ASSERT_EQ(users[0].Scores.Len(), 2);
  EXPECT_EQ(users[0].Scores[0].Id, 13);
  EXPECT_EQ(users[0].Scores[1].Id, 10);
  ASSERT_EQ(users[1].Scores.Len(), 1);
  const std::vector<ysqltest::Call> scores = QueriesOf("rel_score");
  ASSERT_EQ(scores.size(), 1u);
  EXPECT_NE(scores[0].sql.find("score>60 and score<85"), std::string::npos) << scores[0].sql;
}

TEST_F(RelationTest, TheRelatedQueryTakesHooksCacheAndTransaction) {
  int selects = 0;
  ydb::HookHandler hooks;
  // The hook counts and then lets the select go on through Next. relatedModel sets the same
  // handler on the related model, so the detail query passes through it too.
  hooks.Select = [&](const rt::Context& ctx, ydb::HookSelectInput& in) -> rt::Result<ydb::Result> {
    ++selects;
    return in.Next(ctx);
  };
  rt::Slice<RelUser> users;
  ASSERT_EQ(M({"rel_user"})->Hook(hooks)->With({rt::Any(RelDetail{})})->Scan(&users), nullptr);
  EXPECT_EQ(selects, 2);  // the users, then their details

  // Only attributes with a with tag are returned, in the order of declaration, so Detail comes
  // first. In its tag uid=id the left side is the column of the related table and the right side
  // the attribute of the user.
  auto [attrs, err] = ydb::withAttributesOf(*M({"rel_user"})->WithAll(), rt::TypeOf<RelUser>());
  ASSERT_EQ(err, nullptr);
  ASSERT_EQ(attrs.size(), 2u);
  EXPECT_EQ(attrs[0].field.Name(), "Detail");
  EXPECT_EQ(attrs[0].relatedSourceName, "uid");
  EXPECT_EQ(attrs[0].relatedTargetName, "id");
  // The two options differ only in the name, which decides whether relatedModel passes them on.
  const ydb::CacheOption unnamed{.Duration = ytime::Duration{ytime::Second}};
  const ydb::CacheOption named{.Duration = ytime::Duration{ytime::Second}, .Name = "users"};
  auto [tx, berr] = db_->Begin(rt::Background());
  ASSERT_EQ(berr, nullptr);
  // relatedModel only builds the model and sends nothing, so its state can still be inspected
  // after the Rollback. The two calls differ in cache name, WithAll and transaction, which covers
  // both sides of each of these choices.
  auto [cached, cerr] = ydb::relatedModel(*M({"rel_user"})->Cache(unnamed)->WithAll(), attrs[0], rt::Any(1));
  auto [notCached, nerr] = ydb::relatedModel(*M({"rel_user"})->Cache(named)->TX(tx), attrs[0], rt::Any(1));
  ASSERT_EQ(tx->Rollback(), nullptr);
  ASSERT_EQ(cerr, nullptr);
  ASSERT_EQ(nerr, nullptr);
  EXPECT_TRUE(cached->cacheEnabled);
  EXPECT_EQ(cached->cacheOption.Duration, unnamed.Duration);
  EXPECT_TRUE(cached->withAll);
  EXPECT_FALSE(cached->tx);
  EXPECT_FALSE(notCached->cacheEnabled);
  EXPECT_EQ(notCached->tx, tx);
  EXPECT_EQ(cached->tables, "`rel_detail`");
}

// Detail is a record here, not a reference, so a user without a detail row keeps a zero record
// instead of a nil one; user 3 shows this with an empty address.
struct InPlace {
  YX_RECORD(InPlace, kRel);
  YX_FIELD(Id, "", rt::Int);
  YX_FIELD(Detail, R"(orm:"with:uid=id")", RelDetail);
};

TEST_F(RelationTest, ARecordAttributeIsFilledInPlace) {
  InPlace one{};
  rt::Slice<InPlace> list;
  ASSERT_EQ(M({"rel_user"})->WithAll()->Where("id", 2)->Scan(&one), nullptr);
  ASSERT_EQ(M({"rel_user"})->WithAll()->Order("id")->Scan(&list), nullptr);
  EXPECT_EQ(one.Detail.Address, "south");
  ASSERT_EQ(list.Len(), 3);
  EXPECT_EQ(list[0].Detail.Address, "north");
  EXPECT_EQ(list[2].Detail.Address, "");
}

// The tag is well formed and passes withAttributesOf; the failure comes later, when
// matchingAttrName finds no attribute for nope and returns an empty name.
struct BadKey {
  YX_RECORD(BadKey, kRel);
  YX_FIELD(Id, "", rt::Int);
  YX_FIELD(Scores, R"(orm:"with:uid=nope")", rt::Slice<RelScore>);
};

TEST_F(RelationTest, WithLoadingFailures) {
  BadKey one{};
  // One zero element is enough, because the name is checked before any keys are collected. The
  // record path and the list path word the error differently but raise the same code.
  rt::Slice<BadKey> list = rt::Slice<BadKey>::Make(1, 1);
  rt::error err = M({"rel_user"})->WithAll()->Where("id", 1)->Scan(&one);
  ASSERT_NE(err, nullptr);
  EXPECT_EQ(err->Error(),
            "cannot find the target related value of name \"nope\" in with tag \"uid=nope\" for attribute "
            "\"rel.BadKey.Scores\"");
  EXPECT_EQ(yerror::Code(err).Code(), 53);
  err = M({"rel_user"})->WithAll()->doWithScanStructs(&list);
  ASSERT_NE(err, nullptr);
  EXPECT_EQ(err->Error(), "cannot find the related value for attribute name \"nope\" of with tag \"uid=nope\"");
  EXPECT_EQ(yerror::Code(err).Code(), 53);
  // A With object that is no record fails the load.
  RelUser ann{};
  ann.Id = 1;
  // StructType fails on the Int while the chosen types are being collected, before any attribute
  // of ann is looked at.
  EXPECT_NE(M({"rel_user"})->With({rt::Any(rt::Int(5))})->doWithScanStruct(&ann), nullptr);
}

// On a model without a table the first object of With names the table, and no object is kept for
// loading. relatedModel relies on this: it names the table with a first With and passes the real
// choice in a second call.
TEST_F(RelationTest, WithOnAModelWithoutTableTakesTheFirstObject) {
  rt::Ptr<ydb::Model> m = db_->GetCore()->With({rt::Any(RelUser{}), rt::Any(RelScore{})});
  EXPECT_EQ(m->tables, "`rel_user`");
  EXPECT_EQ(m->tablesInit, "`rel_user`");
  EXPECT_TRUE(m->withArray.Empty());
  RelUser ann{};
  ASSERT_EQ(m->Where("id", 1)->Scan(&ann), nullptr);
  EXPECT_EQ(ann.Name, "ann");
}

TEST_F(RelationTest, ModelScanListRunsTheQueryAndLoadsRelations) {
  rt::Slice<RelUser> users = rt::Slice<RelUser>::Make(2, 2);
  users[0].Id = 1;
  users[1].Id = 2;
  rec_->Clear();
  // The model is that of the scores: its rows are bound to the users by uid equal to Id, and its
  // WithAll loads the subjects of those scores.
  ASSERT_EQ(M({"rel_score"})->WithAll()->Order("id")->ScanList(&users, "Scores", "uid:Id"), nullptr);
  EXPECT_EQ(ScoreIds(users[0]), (IdList{10, 11}));
  EXPECT_EQ(ScoreIds(users[1]), (IdList{12}));
  EXPECT_EQ(users[0].Scores[0]->Subject->Title, "maths");
  // The fields are those of the bound records.
  const std::vector<ysqltest::Call> scores = QueriesOf("rel_score");
  ASSERT_FALSE(scores.empty());
  EXPECT_NE(scores[0].sql.find("`subject_id`"), std::string::npos) << scores[0].sql;
  EXPECT_EQ(scores[0].sql.find("*"), std::string::npos) << scores[0].sql;

  // A failing target check sends no query.
  rec_->Clear();
  EXPECT_NE(M({"rel_score"})->ScanList(&users, "Nope", "uid:Id"), nullptr);
  EXPECT_TRUE(QueriesOf("rel_score").empty());
}

}  // namespace
}  // namespace reltest
