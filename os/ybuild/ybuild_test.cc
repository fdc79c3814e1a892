/*
 * Tests the lookups in a binary linked without build text, then gives Decode texts of its own to
 * reach the other paths. What Decode logs is checked by running one test in a child process and
 * searching its output.
 */
#include "os/ybuild/ybuild.h"

#include <gtest/gtest.h>

#include "encoding/ybase64/ybase64.h"
#include "internal/json/json.h"
#include "internal/testutil/testutil.h"
#include "os/ybuild/decode.h"

namespace {

TEST(Info, WithoutBuildTextIsEmpty) {
  const ybuild::BuildInfo info = ybuild::Info();
  // Even the versions are empty: Decode returns on empty text before it sets them.
  EXPECT_EQ(info.Yondo, "");
  EXPECT_EQ(info.Golang, "");
  EXPECT_EQ(info.Git, "");
  EXPECT_EQ(info.Time, "");
  EXPECT_EQ(info.Data.Len(), 0u);
  EXPECT_TRUE(ybuild::Get("builtGit").IsNil());
  EXPECT_EQ(ybuild::Get("builtGit", "none")->Val(), rt::Any("none"));
}

TEST(Decode, ReadsTheVariablesAndSetsTheVersions) {
  const rt::AnyMap data = ybuild::detail::Decode(
      ybase64::EncodeString(R"({"builtTime":"2024-05-01 10:00:00","yxVersion":"old","n":1.50})"));
  EXPECT_EQ(data.Get("builtTime"), rt::Any("2024-05-01 10:00:00"));
  // The stamped "old" is overwritten, as the versions are set after the JSON is read.
  EXPECT_EQ(data.Get("yxVersion"), rt::Any(std::string(ybuild::kVersion)));
  const rt::Any go_version = data.Get("goVersion");
  EXPECT_NE(go_version.As<std::string>()->find("gcc"), std::string::npos);
  // The number keeps its text; as a double, 1.50 would lose its last zero.
  EXPECT_EQ(data.Get("n"), rt::Any(json::Number("1.50")));
  EXPECT_FALSE(data.Contains("builtGit"));
}

TEST(Decode, BadTextIsIgnored) {
  EXPECT_EQ(ybuild::detail::Decode("").Len(), 0u);
  EXPECT_EQ(ybuild::detail::Decode("not base64 !").Len(), 0u);
  // JSON that fails keeps what it gave and still gets the versions.
  const rt::AnyMap data = ybuild::detail::Decode(ybase64::EncodeString("[1, 2]"));
  // An array gives the map no entries, so the two keys are the versions alone.
  EXPECT_EQ(data.Len(), 2u);
  EXPECT_TRUE(data.Contains("yxVersion"));
}

TEST(Decode, LogChild) {
  if (!testutil::InChild("Decode.LogChild")) GTEST_SKIP() << "runs as a child of Decode.ReportsToTheInternalLog";
  // The three calls take the bad base64, decoded and empty paths, each with its own log line.
  [[maybe_unused]] const rt::AnyMap a = ybuild::detail::Decode("@@@");
  [[maybe_unused]] const rt::AnyMap b = ybuild::detail::Decode(ybase64::EncodeString("{\"builtGit\":\"abc\"}"));
  [[maybe_unused]] const rt::AnyMap c = ybuild::detail::Decode("");
}

TEST(Decode, ReportsToTheInternalLog) {
  const testutil::ChildRun run = testutil::RunThisTestInChild("Decode.LogChild", {"YX_DEBUG=true"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("illegal base64 data at input byte 0"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("build variables: "), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("builtGit"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("no build variables"), std::string::npos) << run.output;
}

}  // namespace
