/*
 * Tests how a command tree is searched, run and traced when the words come from the process's own
 * command line. The parent tests start this same binary again with extra arguments; the child test
 * builds the tree, runs its root and prints each result as a line marked with @@. The parents pick
 * those lines out of the child's output and compare them. The line order is fixed: a handler's own
 * line if one ran, then the value, the error, the error's details if there is one, and the spans
 * last, so the checks can go by position.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "errors/yerror/yerror.h"
#include "internal/rt/env.h"
#include "internal/rt/panic.h"
#include "internal/testutil/testutil.h"
#include "net/ytrace/ytrace.h"
#include "os/ycmd/ycmd.h"
#include "text/ystr/ystr.h"

namespace {

// Counts the spans started under the global provider.
class SpanCounter final : public ytrace::SpanProcessor {
 public:
  // Keeps the name of the latest span started. The counts are atomic but the name is a plain
  // string, so it is read only after the run has returned.
  void OnStart(const rt::Context&, const ytrace::Span& span) override {
    ++started;
    name = span.Name();
  }
  void OnEnd(const ytrace::Span&) override { ++ended; }
  rt::error ForceFlush(const rt::Context&) override { return nullptr; }
  rt::error Shutdown(const rt::Context&) override { return nullptr; }
  std::atomic<int> started{0}, ended{0};
  std::string name;
};

std::string Join(const rt::Strings& words) { return ystr::Join(words, " "); }

// A command whose handler reports its name, positional texts and the value
// of option v of its own parse.
rt::Ptr<ycmd::Command> Reporting(const std::string& name) {
  auto cmd = rt::New<ycmd::Command>();
  cmd->Name = name;
  // The name is captured by value because the handler outlives this call. In the printed line "-"
  // means absent, which differs from empty: args=[-] says the context holds no word list, args=[]
  // an empty one, and v= a flag given without a value. CommandFromCtx is dereferenced unchecked,
  // so the handler may run only under a context that carries its command.
  cmd->Func = [name](const rt::Context& ctx, const rt::Ptr<ycmd::Parser>& parser) -> rt::error {
    const rt::Any words = ctx.Value(ycmd::CtxKeyArguments);
    auto v = parser->GetOpt("v");
    std::printf("@@ran %s args=[%s] v=%s running=%s\n", name.c_str(),
                words.Is<rt::Strings>() ? Join(words.Get<rt::Strings>()).c_str() : "-",
                v ? v->String().c_str() : "-", ycmd::CommandFromCtx(ctx)->Name.c_str());
    return nullptr;
  };
  return cmd;
}

// prog: a (sub-command b), c (a positional argument), s (strict, flag v),
// panics, value; the root has the flag r.
TEST(Dispatch, Child) {
  // An ordinary test run has no command words to dispatch, so the test skips itself unless a
  // parent test started it.
  if (!testutil::InChild("Dispatch.Child")) GTEST_SKIP() << "runs as a child of the Dispatch tests";
  auto counter = std::make_shared<SpanCounter>();
  // Registered before the run, or the run's span would start uncounted. The provider is global, so
  // the counter is taken out again at the end.
  ytrace::GetTracerProvider()->RegisterSpanProcessor(counter);

  auto root = Reporting("prog");
  root->Arguments = {{"r", "", "", false, true}};
  auto a = Reporting("a"), b = Reporting("b"), c = Reporting("c"), s = Reporting("s");
  c->Arguments = {{"file", "", "", true, false}, {"v", "", "", false, false}};
  s->Strict = true;
  s->Arguments = {{"v", "", "", false, true}};
  auto text_panic = rt::New<ycmd::Command>(), error_panic = rt::New<ycmd::Command>(), value = rt::New<ycmd::Command>();
  // The next two handlers end by throwing, one a plain text and one an error value, to show that a
  // panic comes back as the run's error instead of ending the process.
  text_panic->Name = "panic-text";
  text_panic->Func = [](const rt::Context&, const rt::Ptr<ycmd::Parser>&) -> rt::error { rt::Throw(rt::Any("boom")); };
  error_panic->Name = "panic-error";
  error_panic->Func = [](const rt::Context&, const rt::Ptr<ycmd::Parser>&) -> rt::error {
    rt::Throw(rt::Any(yerror::New("bad thing")));
  };
  value->Name = "value";
  // The one handler here that yields a value, so 42 in the value line shows that it reaches the
  // caller; the Func handlers leave the value nil.
  value->FuncWithValue = [](const rt::Context&, const rt::Ptr<ycmd::Parser>&) -> rt::Result<rt::Any> {
    return {rt::Any(42), nullptr};
  };
  auto helped = Reporting("helped");
  helped->HelpFunc = [](const rt::Context&, const rt::Ptr<ycmd::Parser>&) -> rt::error {
    std::printf("@@help func\n");
    return nullptr;
  };
  // An error tests as true when it is set, so ASSERT_FALSE demands that the commands were added.
  ASSERT_FALSE(a->AddCommand(b));
  ASSERT_FALSE(root->AddCommand(a, c, s, text_panic, error_panic, value, helped));

  auto [got, err] = root->RunWithValueError(rt::Background());
  std::printf("@@value %s\n", got.IsNil() ? "nil" : rt::Sprint(got).c_str());
  std::printf("@@error %s\n", testutil::ErrorText(err).c_str());
  // The lines below exist only for a failed run, so a successful one prints two fewer.
  if (err) {
    const ycode::Code code = yerror::Code(err);
    // As gives null when the detail is not a command, which prints as "-". A not-found error
    // carries the command at which the search stopped.
    const rt::Ptr<ycmd::Command>* detail = code.Detail().As<rt::Ptr<ycmd::Command>>();
    std::printf("@@code %d detail=%s\n", static_cast<int>(code.Code()), detail ? (*detail)->Name.c_str() : "-");
    std::printf("@@has-stack %d\n", yerror::HasStack(err));
  }
  // The help flags (-h, --help) are GoogleTest's too, so the example
  // program's tests show them.
  std::printf("@@spans %d/%d %s\n", counter->started.load(), counter->ended.load(), counter->name.c_str());
  ytrace::GetTracerProvider()->UnregisterSpanProcessor(counter);
}

// The lines the child marked, without the marker.
std::vector<std::string> Marked(const std::string& output) {
  std::vector<std::string> lines;
  // The next search resumes at the line's end, so a second marker in the same line stays part of
  // its text. On a last line without a newline, end is npos: substr then takes the rest, and a
  // find from npos ends the loop.
  for (std::size_t at = output.find("@@"); at != std::string::npos; at = output.find("@@", at)) {
    const std::size_t end = output.find('\n', at);
    lines.push_back(output.substr(at + 2, end - at - 2));
    at = end;
  }
  return lines;
}


TEST(Dispatch, FindsTheCommandByItsWords) {
  using Lines = std::vector<std::string>;
  struct Case {
    std::vector<std::string> args;
    Lines want;
  };
  // For {"c", "p", "q"} the search finds c under prog; c declares a positional argument and has no
  // sub-commands, so p and q reach it as args=[p q]. The root's flag r is unknown to the strict s,
  // hence code 53, while --x=1 passes there. The helped command runs its Func, as its HelpFunc is
  // not called without a help flag.
  const Case cases[] = {
      {{}, {"ran prog args=[-] v=- running=prog", "value nil", "error <nil>", "spans 1/1"}},
      {{"a", "b"}, {"ran b args=[-] v=- running=b", "value nil", "error <nil>", "spans 1/1"}},
      {{"a"}, {"ran a args=[-] v=- running=a", "value nil", "error <nil>", "spans 1/1"}},
      {{"c", "p", "q"}, {"ran c args=[p q] v=- running=c", "value nil", "error <nil>", "spans 1/1"}},
      {{"c", "p", "-v", "x"}, {"ran c args=[p] v=x running=c", "value nil", "error <nil>", "spans 1/1"}},
      {{"c"}, {"ran c args=[] v=- running=c", "value nil", "error <nil>", "spans 1/1"}},
      {{"s", "-v"}, {"ran s args=[-] v= running=s", "value nil", "error <nil>", "spans 1/1"}},
      {{"value"}, {"value 42", "error <nil>", "spans 1/1"}},
      {{"s", "-r"}, {"value nil", "error invalid option '-r'", "code 53 detail=-", "has-stack 1", "spans 1/1"}},
      {{"s", "--x=1"}, {"ran s args=[-] v=- running=s", "value nil", "error <nil>", "spans 1/1"}},
      {{"s", "--HELP"}, {"value nil", "error invalid option '--HELP'", "code 53 detail=-", "has-stack 1", "spans 1/1"}},
      {{"helped"}, {"ran helped args=[-] v=- running=helped", "value nil", "error <nil>", "spans 1/1"}},
      {{"panic-text"}, {"value nil", "error exception recovered: boom", "code -1 detail=-", "has-stack 1", "spans 1/1"}},
      {{"panic-error"}, {"value nil", "error bad thing", "code -1 detail=-", "has-stack 1", "spans 1/1"}},
  };
  for (const Case& c : cases) {
    const testutil::ChildRun run = testutil::RunThisTestInChild("Dispatch.Child", {}, c.args);
    // The child exits with 0 even when the dispatch fails, because RunWithValueError hands the
    // error back and the child only prints it. Another status means the child itself broke.
    ASSERT_EQ(run.status, 0) << run.output;
    Lines got = Marked(run.output);
    // back() needs at least one line. The search from index 6 starts after the blank in "spans ",
    // so "spans 1/1 prog" is cut at index 9 to "spans 1/1".
    if (!got.empty()) {
      std::string& spans = got.back();
      spans = spans.substr(0, spans.find(' ', 6));  // the span's name is checked below
    }
    EXPECT_EQ(got, c.want) << Join(rt::Strings(c.args));
  }
}

TEST(Dispatch, SpanIsNamedByTheCommandLine) {
  const testutil::ChildRun run = testutil::RunThisTestInChild("Dispatch.Child", {}, {"a", "b", "--x=1"});
  const std::vector<std::string> got = Marked(run.output);
  ASSERT_FALSE(got.empty()) << run.output;
  // Matched from the blank before --gtest_filter, because the program's path in front of it
  // varies.
  EXPECT_NE(got.back().find(" --gtest_filter=Dispatch.Child a b --x=1"), std::string::npos) << got.back();
}

// The error text names the root prog in each case, whereas the detail holds the command the search
// had reached: for "a x" it is a, which has no sub-command x. Names are matched with case, so A
// does not find a.
TEST(Dispatch, NotFound) {
  struct Case {
    std::vector<std::string> args;
    std::string words, detail;
  };
  const Case cases[] = {
      {{"a", "x"}, "a x", "a"},
      {{"x"}, "x", "prog"},
      {{"-r", "a", "b"}, "b", "prog"},  // the flag before the word takes it as its value
      {{"A"}, "A", "prog"},
  };
  for (const Case& c : cases) {
    const testutil::ChildRun run = testutil::RunThisTestInChild("Dispatch.Child", {}, c.args);
    const std::vector<std::string> got = Marked(run.output);
    // No handler runs here, so index 0 is the value line, 1 the error and 2 the code; with fewer
    // than three lines the indexing below would be invalid.
    ASSERT_GE(got.size(), 3u) << run.output;
    const std::string prefix = "error command \"" + c.words + "\" not found for command \"prog\", command line: ";
    EXPECT_EQ(got[1].substr(0, prefix.size()), prefix);
    EXPECT_NE(got[1].find(" --gtest_filter=Dispatch.Child " + Join(rt::Strings(c.args))), std::string::npos) << got[1];
    EXPECT_EQ(got[2], "code 65 detail=" + c.detail);
  }
}

// RunWithValue: a failure is printed and ends the process with status 1.
TEST(Dispatch, RunWithValueChild) {
  if (!testutil::InChild("Dispatch.RunWithValueChild")) GTEST_SKIP() << "runs as a child of Dispatch.RunWithValueEnds";
  auto root = Reporting("prog");
  ASSERT_FALSE(root->AddCommand(Reporting("a")));
  rt::Context ctx = rt::Background();
  // Declared outside the condition so that the span lives until the test ends. Without the
  // variable, ctx stays the plain background context.
  ytrace::Span span;
  if (rt::LookupEnv("YCMD_TEST_TRACED")) std::tie(ctx, span) = ytrace::NewSpan(ctx, "traced");
  (void)root->RunWithValue(ctx);
  // Reached only if RunWithValue returns, so a missing marker shows that the process ended inside
  // the call.
  std::printf("@@returned\n");
}

TEST(Dispatch, RunWithValueEnds) {
  const testutil::ChildRun found = testutil::RunThisTestInChild("Dispatch.RunWithValueChild", {}, {"a"});
  EXPECT_EQ(found.status, 0) << found.output;
  EXPECT_NE(found.output.find("@@returned"), std::string::npos);
  const testutil::ChildRun missing = testutil::RunThisTestInChild("Dispatch.RunWithValueChild", {}, {"b"});
  EXPECT_EQ(missing.status, 1) << missing.output;
  EXPECT_NE(missing.output.find("ERROR: command \"b\" not found for command \"prog\", command line: "),
            std::string::npos) << missing.output;
  // The root's help follows the error. The command a has no brief, so its line ends in the four
  // blanks of the gap.
  EXPECT_NE(missing.output.find("\nUSAGE\n    prog COMMAND [OPTION]\n\nCOMMAND\n    a    \n\n"), std::string::npos)
      << missing.output;
  EXPECT_EQ(missing.output.find("@@returned"), std::string::npos);
}

// Under a context with a trace id the failure is a fatal log line instead.
TEST(Dispatch, RunWithValueLogsFatallyUnderATrace) {
  // The same failing word b as above, but the variable makes the child open a span first. The
  // status is still 1, and the absence of "Stack:" shows that no stack is written with the log
  // line.
  const testutil::ChildRun run =
      testutil::RunThisTestInChild("Dispatch.RunWithValueChild", {"YCMD_TEST_TRACED=1"}, {"b"});
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("[FATA] {"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("ERROR: command \"b\" not found for command \"prog\""), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("Stack:"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("@@returned"), std::string::npos);
}

}  // namespace
