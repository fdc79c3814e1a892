// Stacks of log lines; in a file not named after the package, so that the
// logger's filter of its own files leaves these frames in.
#include <gtest/gtest.h>

#include <sstream>

#include "internal/rt/context.h"
#include "os/ylog/captured_test.h"
#include "os/ylog/ylog.h"

namespace {

// Lines without time, so that they start with the level tag.
struct Captured : ylogtest::Captured {
  Captured() { log->SetFlags(0); }
};

TEST(Stack, ErrorLinesCarryTheCallersStack) {
  Captured cap;
  cap.log->Error(rt::Background(), "boom");
  const std::string text = cap.Take();
  EXPECT_TRUE(text.starts_with("[ERRO] boom\nStack:\n1.  ")) << text;
  const std::size_t first_path = text.find("\n    ");
  ASSERT_NE(first_path, std::string::npos);
  EXPECT_NE(text.find("/os/ylog/stack_test.cc:", first_path), std::string::npos) << text;
  EXPECT_EQ(text.find("/os/ylog/ylog"), std::string::npos) << text;
  EXPECT_TRUE(text.ends_with("\n")) << text;

  cap.log->SetStack(false);
  cap.log->Critical(rt::Background(), "boom");
  EXPECT_EQ(cap.Take(), "[CRIT] boom\n");
  cap.log->SetStack(true);
  cap.log->Info(rt::Background(), "no stack below error level");
  EXPECT_EQ(cap.Take(), "[INFO] no stack below error level\n");
}

TEST(Stack, FilterAndPrintStack) {
  Captured cap;
  EXPECT_NE(cap.log->GetStack().find("/os/ylog/stack_test.cc:"), std::string::npos);
  EXPECT_EQ(cap.log->StackWithFilter("/os/ylog/stack_test")->GetStack().find("/os/ylog/stack_test.cc:"),
            std::string::npos);
  cap.log->PrintStack(rt::Background());
  const std::string text = cap.Take();
  EXPECT_TRUE(text.starts_with("Stack:\n1.  ")) << text;
  EXPECT_NE(text.find("/os/ylog/stack_test.cc:"), std::string::npos) << text;
  // With every frame filtered there is no stack: the entry has no values.
  cap.log->StackWithFilter("/")->PrintStack(rt::Background());
  EXPECT_EQ(cap.Take(), "\n");
}

}  // namespace
