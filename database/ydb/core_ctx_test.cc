/*
 * Checks binding an object to a context, the deadline kinds, and the closing and reopening of
 * pools, on objects from the fixture's Build or made from a node of type sqlitetest. The last two
 * tests form a pair: one starts the other in a child process and reads what it logged.
 */
#include <gtest/gtest.h>

#include "database/ydb/core_fixture_test.h"
#include "errors/ycode/ycode.h"
#include "internal/rt/panic.h"
#include "os/yctx/yctx.h"

namespace {

using testutil::ErrorText;

class CoreCtx : public ydbtest::CoreOps {};

TEST_F(CoreCtx, BindingMakesANewObjectAndLeavesTheOldOne) {
  rt::Ptr<ydb::DB> db = Build("ctx_bind");
  const rt::Any key(yctx::StrKey{"who"});
  const rt::Context ctx = rt::WithValue(rt::Background(), key, rt::Any("me"));
  rt::Ptr<ydb::DB> bound = db->Ctx(ctx);
  ASSERT_TRUE(bound);
  EXPECT_NE(bound.get(), db.get());
  EXPECT_NE(bound->GetCore(), db->GetCore());
  EXPECT_EQ(bound->GetCtx().Value(key), rt::Any("me"));
  EXPECT_TRUE(db->GetCtx().Value(key).IsNil());
  EXPECT_EQ(ydb::DBFromCtx(bound->GetCtx()).get(), bound.get());
  EXPECT_FALSE(bound->GetCtx().Value(ydb::CtxKeyInternalCtxData()).IsNil());
  // A second binding replaces the first instead of keeping it.
  const rt::Context other = rt::WithValue(rt::Background(), key, rt::Any("you"));
  EXPECT_EQ(bound->Ctx(other)->GetCtx().Value(key), rt::Any("you"));
  // The bound object runs statements on the same pools.
  MustExec(db, "CREATE TABLE t(id INTEGER)");
  auto [n, err] = bound->GetCount(rt::Background(), "SELECT id FROM t");
  EXPECT_EQ(err, nullptr) << ErrorText(err);
}

TEST_F(CoreCtx, DeadlinesByKind) {
  ydb::ConfigNode node{};
  node.Type = "sqlitetest";
  node.Name = At("a.db");
  // QueryTimeout stays at zero, so the query kind expects a context without a deadline while the
  // other two get theirs.
  node.ExecTimeout = ytime::Duration{60'000'000'000};
  node.PrepareTimeout = ytime::Duration{30'000'000'000};
  auto [db, err] = ydb::newDBByConfigNode(node, "");
  ASSERT_EQ(err, nullptr) << ErrorText(err);
  struct Case {
    rt::Int kind;
    bool deadline;
  } cases[] = {{ydb::ctxTimeoutTypeExec, true}, {ydb::ctxTimeoutTypeQuery, false}, {ydb::ctxTimeoutTypePrepare, true}};
  for (const Case& c : cases) {
    auto [ctx, cancel] = db->GetCtxTimeout(rt::Background(), c.kind);
    EXPECT_EQ(ctx.Deadline().has_value(), c.deadline) << c.kind.v;
    cancel();
  }
  // The invalid kind 7 is raised rather than returned, so the error is taken out of the panic; if
  // nothing is thrown, raised stays null and the assertion after the catch fails.
  rt::error raised;
  try {
    (void)db->GetCtxTimeout(rt::Background(), 7);
  } catch (const rt::Panic& p) {
    raised = p.value().AsError();
  }
  ASSERT_NE(raised, nullptr);
  EXPECT_EQ(raised->Error(), "invalid context timeout type: 7");
  EXPECT_EQ(CodeOf(raised), ycode::CodeInvalidParameter.Code());
}

TEST_F(CoreCtx, CloseDropsThePoolsAndALaterUseOpensThemAgain) {
  rt::Ptr<ydb::DB> db = Build("ctx_close");
  MustExec(db, "CREATE TABLE t(id INTEGER)");
  auto [before, berr] = db->Master();
  ASSERT_EQ(berr, nullptr);
  ASSERT_EQ(db->Close(rt::Background()), nullptr);
  auto [after, aerr] = db->Master();
  ASSERT_EQ(aerr, nullptr);
  // before still owns the old pool, so the new one cannot reuse its address and the comparison is
  // sound.
  EXPECT_NE(before.get(), after.get());
  EXPECT_EQ(CountOf(db, "t"), 0);
  EXPECT_EQ(db->PingMaster(), nullptr);
  EXPECT_EQ(db->PingSlave(), nullptr);
}

TEST_F(CoreCtx, Child) {
  // In a normal run this skips; the body is for the process that
  // CloseLogsTheNodeWithoutItsPassword starts.
  if (!testutil::InChild("CoreCtx.Child")) GTEST_SKIP() << "runs as a child of CoreCtx.CloseLogsTheNodeWithoutItsPassword";
  ydb::ConfigNode node{};
  node.Type = "sqlitetest";
  node.Name = At("a.db");
  node.User = "root";
  node.Pass = "s3cr3t-pass";
  node.Host = "h";
  node.Port = "1";
  node.Protocol = "file";
  auto [db, err] = ydb::newDBByConfigNode(node, "");
  ASSERT_EQ(err, nullptr) << ErrorText(err);
  // The ping puts a pool into links_; without it Close would have no link to log.
  ASSERT_EQ(db->PingMaster(), nullptr);
  ASSERT_EQ(db->Close(rt::Background()), nullptr);
}

TEST_F(CoreCtx, CloseLogsTheNodeWithoutItsPassword) {
  const testutil::ChildRun run = testutil::RunThisTestInChild("CoreCtx.Child", {"YX_DEBUG=1"});
  ASSERT_EQ(run.status, 0) << run.output;
  // The expected text ends at the slash because the database name after it comes from At. The
  // child does set a password, so its absence from the whole output shows that the log leaves it
  // out.
  EXPECT_NE(run.output.find("close link: root@file(h:1)/"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(", err: <nil>"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("s3cr3t-pass"), std::string::npos) << run.output;
}

}  // namespace
