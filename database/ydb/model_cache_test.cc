/*
 * Checks when a model's read is answered from the select cache, when it is stored there and when
 * an entry is removed. The tests run on the fixture's four user rows and tell a hit from a miss by
 * the number of queries the recording adapter has seen. Most reads go through the model's whole
 * read path; the tests of serialized entries put text under a key and call the lookup directly.
 * The fixture clears the recorder after filling the tables, so the counts start at zero.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/ydb/model_fixture_test.h"
#include "database/ydb/model_statements_test.h"
#include "database/ydb/tx.h"
#include "internal/json/json.h"
#include "os/ycache/ycache.h"

namespace {

class SelectCache : public ydbtest::ModelTest {
 public:
  // A statement through the model's read path (cache, hook chain, cache).
  rt::Result<ydb::Result> Read(const rt::Ptr<ydb::Model>& m, const std::string& sql, const rt::AnyList& args = {},
                               rt::Int kind = ydb::Model::queryTypeNormal, rt::Context ctx = {}) {
    // A context without the internal data is swapped for the model's own. That data is where a
    // lookup leaves the name of the first result column, so a test that wants to see the name
    // passes its own context.
    if (ctx.Value(ydb::CtxKeyInternalCtxData()).IsNil()) ctx = m->GetCtx();
    return m->doGetAllBySql(ctx, kind, sql, args);
  }

  // A hit sends nothing, so this number grows only with reads that reached SQLite.
  std::size_t Queries() { return ydbtest::SentStatements(*rec_, "query").size(); }

  bool Cached(const std::string& key) {
    auto [v, err] = db_->GetCache()->Contains(rt::Background(), key);
    EXPECT_EQ(err, nullptr);
    return v;
  }

  static constexpr const char* kAnn = "SELECT id, nickname FROM `user` WHERE id=?";
};

TEST_F(SelectCache, AHitIsTheReadersOwnCopy) {
  auto m = M()->Cache({});
  auto [first, err] = Read(m, kAnn, {1});
  ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
  ASSERT_EQ(first.Len(), 1);
  // The rows handed out by the read that stored them, and by a hit.
  ydb::Record edited = first[0];
  // Set swaps a field of the record for a new value, while Get(...)->Set below changes the value
  // object itself. A cache that shared either with its readers would show the change on the next
  // read.
  edited.Set("nickname", yvar::New("changed"));
  // The second pass is the one that notices edits made to the rows of the first hit.
  for (int i = 0; i < 2; ++i) {
    auto [hit, herr] = Read(m, kAnn, {1});
    ASSERT_EQ(herr, nullptr);
    ASSERT_EQ(hit.Len(), 1);
    EXPECT_EQ(hit[0].Get("nickname")->String(), "ann");
    ydb::Record row = hit[0];
    (void)row.Get("nickname")->Set("edited in place");
    row.Set("id", nullptr);
  }
  EXPECT_EQ(Queries(), 1u);
  EXPECT_TRUE(Cached(m->makeSelectCacheKey(kAnn, {1})));
}

TEST_F(SelectCache, ModelReadsKeepTheirRowsForTheDuration) {
  struct Case {
    rt::Int duration;
    bool expires;
  };
  for (const Case& c : {Case{0, false}, Case{ytime::Hour, true}}) {
    // Each case needs a new handle and a cleared recorder, or the query count of the first would
    // run into the second.
    SetUp();
    ydb::CacheOption option;
    option.Duration = ytime::Duration{c.duration};
    auto m = M()->Where("id", 1)->Cache(option);
    auto [one, err] = m->One();
    ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
    ydb::Record edited = one;
    (void)edited.Get("nickname")->Set("changed");
    auto [again, aerr] = m->One();
    ASSERT_EQ(aerr, nullptr);
    EXPECT_EQ(again.Get("nickname")->String(), "ann");
    auto [count, cerr] = M()->Cache(option)->Count();
    ASSERT_EQ(cerr, nullptr);
    // This count comes from a newly built model and still hits, because the key follows from the
    // statement and its arguments and not from the model object.
    EXPECT_EQ(M()->Cache(option)->Count().value, count);
    EXPECT_EQ(count, 4);
    // Four reads, two statements: One and Count each reach the database once and are answered from
    // the cache the second time.
    EXPECT_EQ(Queries(), 2u) << c.duration;
    // This has to be the exact text that One sends, including the LIMIT 1 that formatCondition
    // adds. A change to how statements are written moves the key and breaks the lookup here.
    const std::string key = m->makeSelectCacheKey("SELECT * FROM `user` WHERE `id`=? LIMIT 1", {1});
    auto [expire, eerr] = db_->GetCache()->GetExpire(rt::Background(), key);
    ASSERT_EQ(eerr, nullptr);
    // No expiry reads as a span far beyond the hour.
    EXPECT_EQ(expire <= ytime::Hour, c.expires) << c.duration << ": " << expire;
    EXPECT_GT(expire, 0) << c.duration;
  }
}

TEST_F(SelectCache, EmptyResultsAreReadAgainUnlessForced) {
  struct Case {
    std::string sql;
    rt::Int kind;
    bool force;
    std::size_t queries;  // after three reads
  };
  // What counts as empty depends on the query kind: no rows for a normal read, 0 for a count, and
  // an empty text for a value, as with the nickname '' of row 4. Three queries mean that nothing
  // was stored, one that the first read was.
  const std::vector<Case> cases = {
      {"SELECT * FROM `user` WHERE id>100", ydb::Model::queryTypeNormal, false, 3},
      {"SELECT * FROM `user` WHERE id>100", ydb::Model::queryTypeNormal, true, 1},
      {"SELECT COUNT(1) FROM `user` WHERE id>100", ydb::Model::queryTypeCount, false, 3},
      {"SELECT COUNT(1) FROM `user` WHERE id>100", ydb::Model::queryTypeCount, true, 1},
      {"SELECT nickname FROM `user` WHERE id=4", ydb::Model::queryTypeValue, false, 3},
      // The same rows as rows: not empty.
      {"SELECT nickname FROM `user` WHERE id=4", ydb::Model::queryTypeNormal, false, 1},
      {"SELECT COUNT(1) FROM `user`", ydb::Model::queryTypeCount, false, 1},
  };
  for (const Case& c : cases) {
    SetUp();
    ydb::CacheOption option;
    option.Force = c.force;
    auto m = M()->Cache(option);
    ydb::Result last;
    for (int i = 0; i < 3; ++i) {
      auto [rows, err] = Read(m, c.sql, {}, c.kind);
      ASSERT_EQ(err, nullptr) << c.sql;
      // A forced empty count or value is kept as no rows, which reads as 0.
      if (i > 0 && c.kind == ydb::Model::queryTypeNormal) EXPECT_EQ(rows.Len(), last.Len()) << c.sql;
      last = rows;
    }
    EXPECT_EQ(Queries(), c.queries) << c.sql << " force " << c.force << " kind " << c.kind;
  }
}

TEST_F(SelectCache, ANegativeDurationReadsTheEntryButStoresNothing) {
  ydb::CacheOption keep;
  keep.Name = "users";
  auto stored = M()->Cache(keep);
  ASSERT_EQ(Read(stored, kAnn, {1}).err, nullptr);
  EXPECT_TRUE(Cached("SelectCache:users"));

  ydb::CacheOption drop;
  drop.Duration = ytime::Duration{-1};
  drop.Name = "users";
  auto dropping = M()->Cache(drop);
  // A named entry has one key whatever the statement.
  auto [hit, err] = Read(dropping, "SELECT id, nickname FROM `user` WHERE id=2", {});
  ASSERT_EQ(err, nullptr);
  ASSERT_EQ(hit.Len(), 1);
  // Row 2 is bob, so ann can only have come from the entry stored by the other statement.
  EXPECT_EQ(hit[0].Get("nickname")->String(), "ann");
  EXPECT_EQ(Queries(), 1u);

  // Unnamed: each read reaches the database and leaves nothing behind.
  drop.Name.clear();
  auto unnamed = M()->Cache(drop);
  ASSERT_EQ(Read(unnamed, kAnn, {2}).err, nullptr);
  ASSERT_EQ(Read(unnamed, kAnn, {2}).err, nullptr);
  // One query from the storing model and two from the unnamed reads; the named read added none.
  EXPECT_EQ(Queries(), 3u);
  EXPECT_FALSE(Cached(unnamed->makeSelectCacheKey(kAnn, {2})));
}

TEST_F(SelectCache, ANamedNegativeDurationIsRemovedAfterAWrite) {
  struct Case {
    rt::Int duration;
    std::string name;
    bool removed;
  };
  const std::vector<Case> cases = {{-1, "users", true}, {0, "users", false}, {-1, "", false}};
  for (const Case& c : cases) {
    // Set again for each case because the first one removes it. Only the presence of the key is
    // checked, so the value does not matter.
    ASSERT_EQ(db_->GetCache()->Set(rt::Background(), "SelectCache:users", 1, ytime::Duration{0}), nullptr);
    ydb::CacheOption option;
    option.Duration = ytime::Duration{c.duration};
    option.Name = c.name;
    auto m = M()->Cache(option);
    // Removal takes both a negative duration and a name. The last case lacks the name and leaves
    // the entry in place, which the check after the loop needs.
    m->checkAndRemoveSelectCache(m->GetCtx());
    EXPECT_EQ(Cached("SelectCache:users"), !c.removed) << c.duration << " " << c.name;
  }
  // A model that did not ask for the cache leaves it alone.
  M()->checkAndRemoveSelectCache(M()->GetCtx());
  EXPECT_TRUE(Cached("SelectCache:users"));
}

TEST_F(SelectCache, ACachedModelInsideATransactionNeitherReadsNorWritesTheCache) {
  auto outside = M()->Cache({});
  ASSERT_EQ(Read(outside, kAnn, {1}).err, nullptr);
  const std::string key = outside->makeSelectCacheKey(kAnn, {1});
  // Row 1 is now cached as ann while row 2 has no entry. Inside the transaction the first would
  // expose a read from the cache, the second a write to it.
  ASSERT_TRUE(Cached(key));
  const std::string other = outside->makeSelectCacheKey(kAnn, {2});

  auto [tx, berr] = db_->Begin(rt::Background());
  ASSERT_EQ(berr, nullptr) << testutil::ErrorText(berr);
  auto [r, uerr] = tx->Exec("UPDATE user SET nickname='inside' WHERE id IN (1,2)");
  ASSERT_EQ(uerr, nullptr);
  rec_->Clear();
  // A model of the transaction, and a model of the handle run with a
  // context that carries the transaction.
  auto ofTx = M()->TX(tx)->Cache({});
  auto ofCtx = M()->Cache({});
  const rt::Context txCtx = ydb::WithTX(ofCtx->GetCtx(), tx);
  // Two models times two ids makes the four queries expected below.
  for (auto [m, ctx] : {std::pair{ofTx, ofTx->GetCtx()}, std::pair{ofCtx, txCtx}}) {
    for (rt::Int id : {1, 2}) {
      auto [rows, err] = Read(m, kAnn, {id}, ydb::Model::queryTypeNormal, ctx);
      ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
      ASSERT_EQ(rows.Len(), 1);
      EXPECT_EQ(rows[0].Get("nickname")->String(), "inside");
    }
  }
  EXPECT_EQ(Queries(), 4u);
  EXPECT_FALSE(Cached(other));
  ASSERT_EQ(tx->Rollback(), nullptr);
  // The rollback restored ann in the table, so "inside" here would mean that uncommitted rows had
  // been written to the entry of row 1.
  auto [after, aerr] = Read(outside, kAnn, {1});
  ASSERT_EQ(aerr, nullptr);
  EXPECT_EQ(after[0].Get("nickname")->String(), "ann");
}

TEST_F(SelectCache, ASerializedEntryIsDecodedKeepingNumbersAsText) {
  auto m = M()->Cache({});
  const std::string key = m->makeSelectCacheKey(kAnn, {1});
  struct Case {
    std::string entry;
    bool hit;
    std::string price;  // of the first row
    bool fails;
  };
  // The price 1.10 must keep its last zero, which decoding to a floating-point number would lose.
  // An empty list is a hit without rows, a null result is a miss, and text that breaks off is an
  // error.
  const std::vector<Case> cases = {
      {R"({"Result":[{"id":1,"price":1.10}],"FirstResultColumn":"price"})", true, "1.10", false},
      {R"({"Result":[],"FirstResultColumn":"price"})", true, "", false},
      {R"({"Result":null,"FirstResultColumn":"price"})", false, "", false},
      {R"({"Result":[{"id":)", false, "", true},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(db_->GetCache()->Set(rt::Background(), key, c.entry, ytime::Duration{0}), nullptr);
    const rt::Context ctx = m->GetCtx();
    auto [hit, err] = m->getSelectResultFromCache(ctx, kAnn, {1});
    EXPECT_EQ(err != nullptr, c.fails) << c.entry;
    EXPECT_EQ(hit.has_value(), c.hit) << c.entry;
    if (hit && !hit->IsEmpty()) EXPECT_EQ((*hit)[0].Get("price")->String(), c.price);
    // The column name reaches the context even when Result is null, so a miss can set it too.
    if (!c.fails) {
      EXPECT_EQ(m->db->GetCore()->GetInternalCtxDataFromCtx(ctx)->GetFirstResultColumn(), "price") << c.entry;
    }
  }
}

TEST_F(SelectCache, AnItemWrittenInItsJsonFormReadsBackAsTheSameRows) {
  auto m = M()->Cache({});
  auto [rows, err] = Read(m, "SELECT id, nickname, password FROM `user` WHERE id IN (1,3) ORDER BY id");
  ASSERT_EQ(err, nullptr);
  ydb::selectCacheItem item;
  item.Result = rows;
  item.FirstResultColumn = "id";
  auto [form, merr] = json::Marshal(rt::Any(item));
  ASSERT_EQ(merr, nullptr);
  EXPECT_EQ(rt::ToString(form),
            R"({"FirstResultColumn":"id","Result":[{"id":1,"nickname":"ann","password":"a1"},)"
            R"({"id":3,"nickname":"cid","password":null}]})");
  // The statement is never run. It only supplies a key, and the rows come back whatever the text
  // says.
  const std::string sql = "SELECT 1";
  ASSERT_EQ(db_->GetCache()->Set(rt::Background(), m->makeSelectCacheKey(sql, {}), rt::ToString(form),
                                 ytime::Duration{0}),
            nullptr);
  auto [hit, herr] = m->getSelectResultFromCache(m->GetCtx(), sql, {});
  ASSERT_EQ(herr, nullptr);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->Json(), rows.Json());
  // Without a result the item is written as null, the form that the lookup treats as a miss.
  item.Result.reset();
  EXPECT_EQ(rt::ToString(json::Marshal(rt::Any(item)).value), R"({"FirstResultColumn":"id","Result":null})");
}

TEST_F(SelectCache, AHitGivesTheStoredFirstColumnToTheContext) {
  auto m = M()->Cache({});
  ASSERT_EQ(Read(m, "SELECT nickname, id FROM `user` WHERE id=1", {}, ydb::Model::queryTypeValue).err, nullptr);
  // A context whose column name is still empty shows that the hit itself fills it in, since a hit
  // runs no statement that could do so.
  const rt::Context fresh = M()->GetCtx();
  auto data = m->db->GetCore()->GetInternalCtxDataFromCtx(fresh);
  ASSERT_TRUE(data);
  ASSERT_EQ(data->GetFirstResultColumn(), "");
  ASSERT_EQ(Read(m, "SELECT nickname, id FROM `user` WHERE id=1", {}, ydb::Model::queryTypeValue, fresh).err,
            nullptr);
  EXPECT_EQ(data->GetFirstResultColumn(), "nickname");
  EXPECT_EQ(Queries(), 1u);
}

}  // namespace
