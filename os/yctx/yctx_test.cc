#include "os/yctx/yctx.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "internal/rt/format.h"
#include "internal/testutil/testutil.h"
#include "net/ytrace/ytrace.h"

namespace {

TEST(WithCtx, KeepsATraceAndStartsOneOtherwise) {
  const rt::Context fresh = yctx::WithCtx(rt::Background());
  const std::string id = yctx::CtxId(fresh);
  EXPECT_EQ(id.size(), 32u);
  EXPECT_EQ(yctx::CtxId(yctx::WithCtx(fresh)), id);
  EXPECT_NE(yctx::CtxId(yctx::WithCtx(rt::Background())), id);
  EXPECT_EQ(yctx::CtxId(rt::Background()), "");
}

TEST(StrKey, IsAKeyTypeOfItsOwn) {
  const rt::Context ctx = rt::WithValue(rt::Background(), yctx::StrKey("Command"), 1);
  EXPECT_EQ(ctx.Value(yctx::StrKey("Command")), rt::Any(1));
  EXPECT_TRUE(ctx.Value(std::string("Command")).IsNil());
  EXPECT_EQ(rt::Sprintf("%T", yctx::StrKey("x")), "yctx.StrKey");
}

TEST(InitCtx, Child) {
  if (!testutil::InChild("InitCtx.Child")) GTEST_SKIP() << "runs as a child of InitCtx.TakesTheEnvironmentsTrace";
  std::printf("trace=%s\n", yctx::CtxId(yctx::GetInitCtx()).c_str());
  std::printf("baggage=%s\n", ytrace::BaggageFromContext(yctx::GetInitCtx()).String().c_str());
}

std::string Field(const std::string& out, const std::string& name) {
  const std::size_t at = out.find(name + "=");
  if (at == std::string::npos) return "?";
  const std::size_t start = at + name.size() + 1;
  return out.substr(start, out.find('\n', start) - start);
}

TEST(InitCtx, TakesTheEnvironmentsTrace) {
  const testutil::ChildRun inherited = testutil::RunThisTestInChild(
      "InitCtx.Child", {"traceparent=00-0102030405060708090a0b0c0d0e0f10-1112131415161718-01", "baggage=k=v"});
  EXPECT_EQ(Field(inherited.output, "trace"), "0102030405060708090a0b0c0d0e0f10") << inherited.output;
  EXPECT_EQ(Field(inherited.output, "baggage"), "k=v");

  const testutil::ChildRun first = testutil::RunThisTestInChild("InitCtx.Child", {"-traceparent", "-baggage"});
  const testutil::ChildRun second = testutil::RunThisTestInChild("InitCtx.Child", {"-traceparent", "-baggage"});
  EXPECT_EQ(Field(first.output, "trace").size(), 32u) << first.output;
  EXPECT_NE(Field(first.output, "trace"), Field(second.output, "trace"));
}

}  // namespace
