// Stack texts of errors made here. Frames of files whose names begin like
// the package's own sources ("yerror...") are left out of stack texts, so
// these tests live in a file named otherwise.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "errors/yerror/yerror.h"
#include "internal/rt/env.h"
#include "internal/rt/format.h"
#include "internal/testutil/testutil.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Has to be the path under which stack texts show this file, so its last part must follow a
// renaming.
const std::string kThisFile = std::string(YX_SOURCE_ROOT) + "/errors/yerror/stack_text_test.cc";

std::string At(int line) { return kThisFile + ":" + std::to_string(line); }

// "   N).  function\n        file:line\n" for frame N of a level.
std::string Frame(int n, const std::string& function, int line) {
  // Numbers below ten get a second blank so that function names line up under those of two-digit
  // frames.
  return "   " + std::to_string(n) + ")." + (n < 10 ? "  " : " ") + function + "\n        " + At(line) + "\n";
}

// The function and place of the first frame of the first level.
std::string FirstFrame(const rt::error& err) {
  const std::string text = yerror::Stack(err);
  const auto start = text.find("   1).  ");
  if (start == std::string::npos) return "no frame in:\n" + text;
  // The inner find gives the end of the function line and the outer one the end of the place line
  // after it, so the result is both lines with their line feeds.
  const auto end = text.find('\n', text.find('\n', start) + 1);
  return text.substr(start, end + 1 - start);
}

// Filled in while the Level functions run, so these are valid only after Level1 has been called.
int level1_line, level1_call, level2_line, level2_call, level3_line;

// The line is stored on the same source line as the call, so the two cannot drift apart when the
// file is edited. noinline keeps a frame of its own for each level.
[[gnu::noinline]] rt::error Level3() {
  level3_line = __LINE__; return yerror::New("level 3");
}
[[gnu::noinline]] rt::error Level2() {
  // Two places in this function matter: level 3's stack passes through the call here, while level
  // 2's stack begins at the wrap below.
  level2_call = __LINE__; rt::error err = Level3();
  level2_line = __LINE__; return yerror::Wrap(err, "level 2");
}
[[gnu::noinline]] rt::error Level1() {
  level1_call = __LINE__; rt::error err = Level2();
  level1_line = __LINE__; return yerror::WrapCode(ycode::CodeNotFound, err, "level 1");
}

TEST(StackText, LevelsShowEachFrameOnceFromTheDeepestUp) {
  const int line = __LINE__; const rt::error err = Level1();
  // The stack captured for level 1 also holds TestBody, and that of level 2 holds Level1 and
  // TestBody too. Those frames are common to the deeper stack, so they are printed once, under
  // level 3. Level2 and Level1 still appear twice because the wrap and the call are on different
  // lines, which makes them different frames.
  const std::string want =
      "level 1: level 2: level 3\n"
      "1. level 1\n" +
      Frame(1, "(anonymous namespace)::Level1()", level1_line) +
      "2. level 2\n" +
      Frame(1, "(anonymous namespace)::Level2()", level2_line) +
      "3. level 3\n" +
      Frame(1, "(anonymous namespace)::Level3()", level3_line) +
      Frame(2, "(anonymous namespace)::Level2()", level2_call) +
      Frame(3, "(anonymous namespace)::Level1()", level1_call) +
      Frame(4, "(anonymous namespace)::StackText_LevelsShowEachFrameOnceFromTheDeepestUp_Test::TestBody()", line);
  // Just the beginning is compared, since the test runner's own frames follow TestBody.
  EXPECT_THAT(rt::Sprintf("%+v", err), StartsWith(want));
  EXPECT_EQ(yerror::Code(err), ycode::CodeNotFound);
}

int down_case0;

// Makes an error eleven calls down, each call from a line of its own, so that
// its level keeps eleven distinct frames.
[[gnu::noinline]] rt::error Down(int n) {
  // Gives the line of case 0, two lines further down; case n must be n lines below that one. No
  // line, not even a comment, may be put between here and the last case.
  down_case0 = __LINE__ + 2;
  switch (n) {
    case 0: return yerror::New("deep");
    case 1: return Down(0);
    case 2: return Down(1);
    case 3: return Down(2);
    case 4: return Down(3);
    case 5: return Down(4);
    case 6: return Down(5);
    case 7: return Down(6);
    case 8: return Down(7);
    case 9: return Down(8);
    default: return Down(9);
  }
}

TEST(StackText, FramesFromTheTenthOnHaveOneBlank) {
  const std::string text = yerror::Stack(Down(10));
  // Frame 1 is Down(0) on the line of case 0 and frame 11 is Down(10) on the default line ten
  // lines below, hence down_case0 + n - 1. Frames 10 and 11 are the ones with a single blank.
  for (int n = 1; n <= 11; ++n) EXPECT_THAT(text, HasSubstr(Frame(n, "(anonymous namespace)::Down(int)", down_case0 + n - 1)));
}

TEST(StackText, SkipLeavesOutCallers) {
  struct Case {
    int line;  // where the error is made
    std::function<rt::error(int skip)> make;
  };
  // __LINE__ and the lambda have to share a line, as that line is the place expected in the stack.
  const Case cases[] = {
      {__LINE__, [](int skip) { return yerror::NewSkip(skip, "x"); }},
      {__LINE__, [](int skip) { return yerror::NewCodeSkipf(ycode::CodeNotFound, skip, "x %d", 1); }},
  };
  for (const Case& c : cases) {
    // The line feed after the number keeps a line such as 44 from matching 445.
    EXPECT_THAT(FirstFrame(c.make(0)), HasSubstr(At(c.line) + "\n"));
    // Skipping one frame leaves out the lambda, so the first frame is this line, where it was
    // called.
    const int line = __LINE__; const rt::error skipped = c.make(1);
    EXPECT_THAT(FirstFrame(skipped), HasSubstr(At(line) + "\n"));
  }
}

TEST(StackText, SkippingMoreFramesThanThereAreLeavesNone) {
  // The second value is the largest int, to which Make could not add 1 without overflow had it not
  // limited skip first. The level's heading is still printed when no frame is left.
  for (const int skip : {1 << 28, 2147483647}) {
    SCOPED_TRACE(skip);
    const rt::error made = yerror::NewSkip(skip, "x");
    EXPECT_EQ(yerror::Stack(made), "1. x\n");
    const rt::error coded = yerror::NewCodeSkipf(ycode::CodeNotFound, skip, "y %d", 1);
    EXPECT_EQ(yerror::Stack(coded), "1. y 1\n");
  }
}

TEST(StackText, FirstFrameIsTheConstructorsCaller) {
  const rt::error cause = rt::NewError("c");
  struct Case {
    int line;
    std::function<rt::error()> make;
  };
  // The constructors are inlined into their callers, so the first frame must be the lambda's line
  // here and not a line of the header. NewOption needs Stack set, as it otherwise records no
  // frames. The wrapped cause is a plain error, so the frames belong to the wrapper.
  const Case cases[] = {
      {__LINE__, [] { return yerror::New("x"); }},
      {__LINE__, [] { return yerror::Newf("x %d", 1); }},
      {__LINE__, [] { return yerror::NewCode(ycode::CodeNotFound, "x"); }},
      {__LINE__, [] { return yerror::NewCodef(ycode::CodeNotFound, "x %d", 1); }},
      {__LINE__, [] { return yerror::NewOption({.Stack = true, .Text = "x"}); }},
      {__LINE__, [&] { return yerror::Wrap(cause, "x"); }},
      {__LINE__, [&] { return yerror::Wrapf(cause, "x %d", 1); }},
      {__LINE__, [&] { return yerror::WrapCode(ycode::CodeNotFound, cause, "x"); }},
      {__LINE__, [&] { return yerror::WrapCodef(ycode::CodeNotFound, cause, "x %d", 1); }},
  };
  for (const Case& c : cases) {
    EXPECT_THAT(FirstFrame(c.make()), HasSubstr(At(c.line) + "\n"));
  }
}

TEST(StackText, CurrentKeepsTheStack) {
  const int line = __LINE__; const rt::error err = yerror::Wrap(rt::NewError("c"), "top");
  // Current drops the cause but copies the recorded frames, so the text has "top" as its one level
  // and still points at the line above.
  const std::string text = yerror::Stack(yerror::Current(err));
  EXPECT_THAT(text, StartsWith("1. top\n"));
  EXPECT_THAT(text, HasSubstr(At(line) + "\n"));
}

// Brief mode is read once per process, so each case runs this test again in
// a child process that prints the stack text of an error made here.
TEST(StackText, BriefModeLeavesOutTheFrameworksFrames) {
  // The child prints its text and returns here, before the loop that starts children. The name has
  // to match this test's suite and name, here and in the call below.
  if (testutil::InChild("StackText.BriefModeLeavesOutTheFrameworksFrames")) {
    std::printf("<<<%s>>>\n", yerror::Stack(yerror::New("brief?")).c_str());
    return;
  }
  struct Case {
    const char* env;  // the environment form of the option
    const char* arg;  // the command-line form
    bool brief;
  };
  // Of the values tried, 1 and lower-case true switch brief mode on, while TRUE and yes do not. In
  // the last case the command line wins over an environment that says 0.
  const Case cases[] = {
      {"YX_YERROR_BRIEF=1", "", true},
      {"YX_YERROR_BRIEF=true", "", true},
      {"YX_YERROR_BRIEF=TRUE", "", false},
      {"YX_YERROR_BRIEF=yes", "", false},
      {"", "", false},
      {"YX_YERROR_BRIEF=0", "--yx.yerror.brief=true", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.env) + " " + c.arg);
    std::vector<std::string> env = {"-YX_YERROR_BRIEF"};
    if (*c.env != '\0') env.push_back(c.env);
    std::vector<std::string> args;
    if (*c.arg != '\0') args.push_back(c.arg);
    const auto [status, output] =
        testutil::RunThisTestInChild("StackText.BriefModeLeavesOutTheFrameworksFrames", env, args);
    ASSERT_EQ(status, 0) << output;
    // The markers separate the stack text from what the test runner prints around it; start + 3
    // steps over "<<<".
    const auto start = output.find("<<<"), end = output.find(">>>");
    ASSERT_TRUE(start != std::string::npos && end != std::string::npos) << output;
    const std::string text = output.substr(start + 3, end - start - 3);
    EXPECT_THAT(text, StartsWith("1. brief?\n"));
    // This file lies under the source root itself, so brief mode has to leave out its frames too,
    // while the full text must name it.
    if (c.brief) {
      EXPECT_THAT(text, Not(HasSubstr(YX_SOURCE_ROOT "/")));
    } else {
      EXPECT_THAT(text, HasSubstr(kThisFile));
    }
  }
}

}  // namespace
