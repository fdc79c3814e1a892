/*
 * Drives the logger through its calls and compares the text it emits, so spacing, tags and line
 * ends are part of the contract checked here. Most of the layout tests log through a Captured,
 * whose Take() hands back what was written since the previous Take(). The file tests point a
 * logger at a temporary folder and read the result back. Behaviour that depends on the
 * environment, a terminal or process exit is split in two: a test ending in "Child" does the
 * logging in a process of its own, and a partner test starts it and checks its status, output or
 * file.
 */
#include "os/ylog/ylog.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <regex>
#include <sstream>
#include <thread>

#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/rt/context.h"
#include "internal/testutil/temp_folder.h"
#include "os/ylog/captured_test.h"
#include "internal/testutil/testutil.h"
#include "os/yctx/yctx.h"
#include "internal/rt/env.h"
#include "os/yfile/yfile.h"
#include "os/ytime/ytime.h"

namespace {

// Built once on first use and handed out by reference, so the threaded test can share it too.
const rt::Context& Ctx() {
  static const rt::Context ctx = rt::Background();
  return ctx;
}

using ylogtest::Captured;

constexpr const char* kDate = R"(\d{4}-\d{2}-\d{2})";
constexpr const char* kClock = R"(\d{2}:\d{2}:\d{2})";

// With the header off the time, level and file flags have no effect on the line. When both file
// flags are set the short form wins, which the F_FILE_LONG | F_FILE_SHORT row pins down.
TEST(Line, LayoutByFlagsAndHeader) {
  const std::string date = kDate, clock = kClock, milli = std::string(kClock) + R"(\.\d{3})";
  struct Case {
    rt::Int flags;
    bool header;
    std::string pattern;
  } cases[] = {
      {ylog::F_TIME_STD, true, date + " " + milli + R"( \[INFO\] a b\n)"},
      {ylog::F_TIME_STD, false, "a b\n"},
      {0, true, R"(\[INFO\] a b\n)"},
      {ylog::F_TIME_DATE | ylog::F_TIME_TIME | ylog::F_TIME_MILLI, true,
       date + " " + clock + " " + milli + R"( \[INFO\] a b\n)"},
      {ylog::F_TIME_TIME, true, clock + R"( \[INFO\] a b\n)"},
      {ylog::F_FILE_SHORT, true, R"(\[INFO\] ylog_test\.cc:\d+: a b\n)"},
      {ylog::F_FILE_LONG, true, R"(\[INFO\] /\S+/os/ylog/ylog_test\.cc:\d+: a b\n)"},
      {ylog::F_FILE_LONG | ylog::F_FILE_SHORT, true, R"(\[INFO\] ylog_test\.cc:\d+: a b\n)"},
      {ylog::F_CALLER_FN, true, R"(\[INFO\] \[.*LayoutByFlagsAndHeader.*\] a b\n)"},
      {ylog::F_FILE_SHORT, false, "a b\n"},
  };
  for (const Case& c : cases) {
    Captured cap;
    cap.log->SetFlags(c.flags);
    cap.log->SetHeaderPrint(c.header);
    cap.log->Info(Ctx(), "a", "b");
    const std::string line = cap.Take();
    // regex_match must cover the whole line, final newline included, so a stray extra field fails
    // the case as surely as a missing one.
    EXPECT_TRUE(std::regex_match(line, std::regex(c.pattern))) << c.flags << " " << c.header << ": " << line;
  }
}

// The reported position has to be that of the code calling Warning, not of a frame inside the
// logger.
TEST(Line, CallerIsTheCallSite) {
  Captured cap;
  cap.log->SetFlags(ylog::F_FILE_SHORT);
  // The + 1 assumes the Warning call is on the very next source line; anything inserted between
  // the two, even a comment, breaks the expectation.
  const int line = __LINE__ + 1;
  cap.log->Warning(Ctx(), "here");
  EXPECT_EQ(cap.Take(), "[WARN] ylog_test.cc:" + std::to_string(line) + ": here\n");
}

TEST(Line, PrefixTraceIdAndContextValues) {
  Captured cap;
  cap.log->SetFlags(0);
  cap.log->SetPrefix("app");
  // The order of the keys sets the order of the values in the braces: user comes before rid,
  // giving {ann, 7}.
  cap.log->SetCtxKeys({std::string("user"), yctx::StrKey{{"rid"}}});
  rt::SpanContext span{};
  // Bytes 0 to 15 give a trace id whose hex text, 00 01 ... 0f, shows a swapped or dropped byte at
  // once.
  for (int i = 0; i < 16; ++i) span.trace_id[i] = static_cast<std::uint8_t>(i);
  rt::Context ctx = rt::ContextWithSpan(Ctx(), span);
  ctx = rt::WithValue(ctx, std::string("user"), std::string("ann"));
  // A key given as text finds the value stored under the framework's key type.
  ctx = rt::WithValue(ctx, yctx::StrKey{{"rid"}}, rt::Int(7));
  cap.log->Notice(ctx, "x");
  EXPECT_EQ(cap.Take(), "[NOTI] {000102030405060708090a0b0c0d0e0f} {ann, 7} app x\n");
  // Turning the header off removes the tag and the prefix "app", but the trace id and context
  // values stay, as they are not part of the header.
  cap.log->SetHeaderPrint(false);
  cap.log->Notice(ctx, "x");
  EXPECT_EQ(cap.Take(), "{000102030405060708090a0b0c0d0e0f} {ann, 7} x\n");
}

// Values are joined by one space, except next to an empty value or a line end. In the first row
// "x\n" and "\ny" meet with two line feeds and only one is kept. A final newline is added to each
// line.
TEST(Line, ContentSpacing) {
  struct Case {
    rt::AnyList values;
    std::string want;
  } cases[] = {
      {{"x\n", "\ny"}, "x\ny\n"},
      {{"", "a"}, "a\n"},
      {{"a", 1, 2.5, true}, "a 1 2.5 true\n"},
      {{"a\n", "b"}, "a\nb\n"},
  };
  for (const Case& c : cases) {
    Captured cap;
    cap.log->SetHeaderPrint(false);
    cap.log->Print(Ctx(), c.values);
    EXPECT_EQ(cap.Take(), c.want);
  }
}

// Printf writes no level tag while Debugf does. %05.1f rounds 3.14159 to 3.1 and pads it with
// zeros to five characters, hence 003.1.
TEST(Line, FormattedFormsAndPrintHaveNoTag) {
  Captured cap;
  cap.log->SetFlags(0);
  cap.log->Printf(Ctx(), "%d-%s", 5, "x");
  cap.log->Debugf(Ctx(), "%05.1f", 3.14159);
  EXPECT_EQ(cap.Take(), "5-x\n[DEBU] 003.1\n");
}

TEST(Levels, FilterAndAlwaysLoggedOperations) {
  Captured cap;
  cap.log->SetFlags(0);
  // Stack output would add text after the lines and spoil the exact comparison below.
  cap.log->SetStack(false);
  // SetLevel adds the critical, panic and fatal bits to whatever it is given, so even 0 leaves
  // those three on.
  cap.log->SetLevel(0);
  EXPECT_EQ(cap.log->GetLevel(), ylog::LEVEL_CRIT | ylog::LEVEL_PANI | ylog::LEVEL_FATA);
  // Level 0 itself: nothing but Print, Panic and Fatal.
  ylog::Config c = cap.log->GetConfig();
  // SetConfig stores the level as given, without the added bits, which makes it the way to silence
  // Critical as well.
  c.Level = 0;
  ASSERT_EQ(cap.log->SetConfig(c), nullptr);
  cap.log->Debug(Ctx(), "d");
  cap.log->Info(Ctx(), "i");
  cap.log->Notice(Ctx(), "n");
  cap.log->Warning(Ctx(), "w");
  cap.log->Error(Ctx(), "e");
  cap.log->Critical(Ctx(), "c");
  cap.log->Print(Ctx(), "p");
  // The logged line and the panic text are joined differently: the log puts a space between all
  // three values, while the panic text puts one only between the two numbers, giving "pa1 2".
  EXPECT_EQ(testutil::PanicText([&] { cap.log->Panic(Ctx(), "pa", 1, 2); }), "pa1 2");
  EXPECT_EQ(testutil::PanicText([&] { cap.log->Panicf(Ctx(), "n=%d", 3); }), "n=3");
  EXPECT_EQ(cap.Take(), "p\n[PANI] pa 1 2\n[PANI] n=3\n");
}

// The bits run from 16 for debug through 32, 64, 128 and 256 to 512 for critical. A name selects
// its own level and those above it, so "notice" is 64+128+256+512 = 960.
TEST(Levels, SetLevelAddsBitsSetLevelStrDoesNot) {
  rt::Ptr<ylog::Logger> log = ylog::New();
  log->SetLevel(ylog::LEVEL_PROD);
  // The bits are set, not added: LEVEL_PROD holds 512 already.
  EXPECT_EQ(log->GetLevel(), 896 | 1024 | 2048);
  struct Case {
    const char* name;
    rt::Int level;
  } cases[] = {{"prod", 896},  {"Warning", 896}, {"all", 1008}, {"develop", 1008}, {"DEBUG", 1008},
               {"info", 992},  {"notice", 960},  {"ERRO", 768}, {"critical", 512}};
  // Names are accepted in long and short form and in differing case. Each result lacks 1024 and
  // 2048, because SetLevelStr replaces the level without adding the panic and fatal bits.
  for (const Case& c : cases) {
    ASSERT_EQ(log->SetLevelStr(c.name), nullptr) << c.name;
    EXPECT_EQ(log->GetLevel(), c.level) << c.name;
    EXPECT_EQ(log->LevelStr(c.name)->GetLevel(), c.level) << c.name;
  }
  // Panic and fatal cannot be chosen as a threshold by name, and a number written as text is not a
  // level name either.
  for (const char* bad : {"PANI", "FATA", "1008", ""}) {
    rt::error err = log->SetLevelStr(bad);
    EXPECT_EQ(testutil::ErrorText(err), std::string("invalid level string: ") + bad);
    EXPECT_EQ(yerror::Code(err).Code(), 53);
  }
  // LevelStr returns a logger for chaining and so has no error to return; it panics with the text
  // that SetLevelStr would report.
  EXPECT_EQ(testutil::PanicText([&] { log->LevelStr("loud"); }), "invalid level string: loud");
}

// A clone uses the same prefix table as its source, so a change through either one shows in both.
// Context keys behave the other way, as CtxKeysOfAClone checks.
TEST(Levels, PrefixesAreSharedWithClones) {
  Captured cap;
  cap.log->SetFlags(0);
  rt::Ptr<ylog::Logger> clone = cap.log->Clone();
  clone->SetLevelPrefix(ylog::LEVEL_INFO, "I");
  EXPECT_EQ(cap.log->GetLevelPrefix(ylog::LEVEL_INFO), "I");
  cap.log->Info(Ctx(), "x");
  EXPECT_EQ(cap.Take(), "[I] x\n");
  // The map is merged into the table: WARN changes while ERRO keeps its prefix. A level without an
  // entry, such as 3, yields an empty string.
  cap.log->SetLevelPrefixes(rt::Map<rt::Int, std::string>{{ylog::LEVEL_WARN, "W"}});
  EXPECT_EQ(cap.log->GetLevelPrefix(ylog::LEVEL_WARN), "W");
  EXPECT_EQ(cap.log->GetLevelPrefix(ylog::LEVEL_ERRO), "ERRO");
  EXPECT_EQ(cap.log->GetLevelPrefix(3), "");
  cap.log->SetLevelPrint(false);
  cap.log->Info(Ctx(), "x");
  EXPECT_EQ(cap.Take(), "x\n");
}

// The first chained call on an ordinary logger makes a clone and later calls in the chain change
// that clone, so a chain costs one copy and its receiver keeps its settings.
TEST(Chaining, ClonesOnceAndLeavesTheReceiver) {
  Captured cap;
  cap.log->SetFlags(0);
  rt::Ptr<ylog::Logger> chained = cap.log->Level(ylog::LEVEL_ERRO);
  EXPECT_NE(chained.get(), cap.log.get());
  EXPECT_EQ(chained->Line().get(), chained.get());     // a clone changes in place
  EXPECT_NE(chained->Clone().get(), chained.get());    // Clone always clones
  EXPECT_EQ(cap.log->GetLevel(), ylog::LEVEL_ALL);
  EXPECT_EQ(chained->GetLevel(), ylog::LEVEL_ERRO | ylog::LEVEL_CRIT | ylog::LEVEL_PANI | ylog::LEVEL_FATA);

  // The second Line call adds its flag to the one set by the first instead of replacing it, so
  // both bits end up set.
  rt::Ptr<ylog::Logger> lines = cap.log->Line(true)->Line(false);
  EXPECT_EQ(lines->GetFlags(), ylog::F_FILE_LONG | ylog::F_FILE_SHORT);
  EXPECT_EQ(cap.log->GetFlags(), 0);

  EXPECT_FALSE(cap.log->Stdout(false)->GetConfig().StdoutPrint);
  EXPECT_TRUE(cap.log->GetConfig().StdoutPrint);
  EXPECT_FALSE(cap.log->Header(false)->GetConfig().HeaderPrint);
  EXPECT_TRUE(cap.log->Async()->GetFlags() & ylog::F_ASYNC);
  EXPECT_FALSE(cap.log->Async()->Async(false)->GetFlags() & ylog::F_ASYNC);
  EXPECT_EQ(cap.log->Stack(false, 3)->GetConfig().StStatus, 0);
  EXPECT_EQ(cap.log->Stack(false, 3)->GetConfig().StSkip, 3);
  EXPECT_EQ(cap.log->StackWithFilter("/vendor/")->GetConfig().StFilter, "/vendor/");
  EXPECT_EQ(cap.log->Skip(2)->GetConfig().StSkip, 2);
  EXPECT_EQ(cap.log->File("{Ymd}.txt")->GetConfig().File, "{Ymd}.txt");
  EXPECT_EQ(cap.log->GetConfig().File, "{Y-m-d}.log");

  std::ostringstream other;
  // To redirects the clone alone: the line lands in other, and the captured output stays empty.
  cap.log->To(&other)->Info(Ctx(), "elsewhere");
  EXPECT_EQ(other.str(), "[INFO] elsewhere\n");
  EXPECT_EQ(cap.Take(), "");
}

TEST(Chaining, CtxKeysOfAClone) {
  rt::Ptr<ylog::Logger> log = ylog::New();
  // The repeated "a" is dropped, leaving two keys. The clone then adds two more to its own list,
  // making four, without touching the list of its source.
  log->AppendCtxKeys({std::string("a"), std::string("a"), std::string("b")});
  ASSERT_EQ(log->GetCtxKeys().Len(), 2u);
  rt::Ptr<ylog::Logger> clone = log->Clone();
  clone->AppendCtxKeys({rt::Int(1), std::string("1")});  // equal text, other type: two keys
  EXPECT_EQ(clone->GetCtxKeys().Len(), 4u);
  EXPECT_EQ(log->GetCtxKeys().Len(), 2u);
}

TEST(Interface, OperationsThroughILogger) {
  Captured cap;
  cap.log->SetFlags(0);
  cap.log->SetStack(false);
  ylog::ILogger& log = *cap.log;
  log.Debug(Ctx(), rt::AnyList{"d", 1});
  log.Errorf(Ctx(), "%s=%d", rt::AnyList{"n", 2});
  // An empty list still produces a line, which is the lone second "\n" at the end of the expected
  // text.
  log.Print(Ctx(), rt::AnyList{});
  EXPECT_EQ(cap.Take(), "[DEBU] d 1\n[ERRO] n=2\n\n");
}

TEST(Write, TrimsLineEndsWithoutHeader) {
  Captured cap;
  // The count is the length of the input, 4 letters plus 4 line-end bytes = 8, although only
  // "text\n" comes out. Callers that treat a short count as a failed write depend on this.
  auto [n, err] = cap.log->Write("text\r\n\r\n");
  EXPECT_EQ(n, 8);
  EXPECT_EQ(err, nullptr);
  EXPECT_EQ(cap.Take(), "text\n");
  // The header is left out for this write only; the setting itself must remain on.
  EXPECT_TRUE(cap.log->GetConfig().HeaderPrint);
}

// Each handler passes control on with Next, and the last Next produces the output. Code after Next
// therefore runs once the line is built, which is why in.Buffer is filled when "after:" is
// recorded.
TEST(Handlers, RunInOrderAndMayReplaceTheText) {
  Captured cap;
  cap.log->SetFlags(0);
  std::vector<std::string> seen;
  cap.log->SetHandlers({
      [&](const rt::Context& ctx, ylog::HandlerInput& in) {
        seen.push_back("first:" + in.Content);
        in.Content += "!";
        in.Next(ctx);
        seen.push_back("after:" + in.Buffer);
      },
      [&](const rt::Context& ctx, ylog::HandlerInput& in) {
        seen.push_back("second:" + in.Content);
        in.Next(ctx);
      },
  });
  cap.log->Info(Ctx(), "a");
  EXPECT_EQ(cap.Take(), "[INFO] a!\n");
  EXPECT_EQ(seen, (std::vector<std::string>{"first:a", "second:a!", "after:[INFO] a!\n"}));

  cap.log->SetHandlers({[](const rt::Context& ctx, ylog::HandlerInput& in) {
    // A buffer that is already filled is written as it stands, in place of the line that would be
    // built from the content.
    in.Buffer = "raw text\n";
    in.Next(ctx);
  }});
  cap.log->Info(Ctx(), "a");
  EXPECT_EQ(cap.Take(), "raw text\n");

  // A handler that does not call Next ends the chain, and the line is dropped.
  cap.log->SetHandlers({[](const rt::Context&, ylog::HandlerInput&) {}});
  cap.log->Info(Ctx(), "a");
  EXPECT_EQ(cap.Take(), "");
}

class Settings : public testutil::TempFolder {};

// Keys match without regard to case or underscores, and values are converted: "10M" is 10 * 1024 *
// 1024 = 10485760 bytes, and the bare number 5000000000 is taken as nanoseconds, so 5 seconds. The
// missing folder is created along with its parent.
TEST_F(Settings, FromAMapWithLooseKeys) {
  rt::Ptr<ylog::Logger> log = ylog::New();
  const std::string folder = At("new/logs");
  ASSERT_EQ(log->SetConfigWithMap(rt::AnyMap{{"level", "error"},
                                              {"rotate_size", "10M"},
                                              {"path", folder},
                                              {"Header", false},
                                              {"rotateExpire", "2h"},
                                              {"rotateCheckInterval", 5000000000},
                                              {"stdout", "false"}}),
            nullptr);
  const ylog::Config c = log->GetConfig();
  EXPECT_EQ(c.Level, 768);
  EXPECT_EQ(c.RotateSize, 10485760);
  EXPECT_TRUE(yfile::IsDir(folder));
  EXPECT_EQ(c.Path, folder);
  EXPECT_FALSE(c.HeaderPrint);
  EXPECT_FALSE(c.StdoutPrint);
  EXPECT_EQ(c.RotateExpire.v, 2 * ytime::Hour);
  EXPECT_EQ(c.RotateCheckInterval.v, 5 * ytime::Second);
  EXPECT_EQ(c.File, "{Y-m-d}.log");  // untouched settings stay
}

// A level must be a name here, so the number 1008 is refused even though it is a valid set of
// bits. Each row starts from a fresh logger, so no setting carries over.
TEST_F(Settings, MapErrorsWithCodes) {
  struct Case {
    rt::AnyMap m;
    std::string text;
    int code;
  } cases[] = {
      {rt::AnyMap{}, "configuration cannot be empty", 53},
      {rt::AnyMap{{"level", 1008}}, "invalid level string: 1008", 53},
      {rt::AnyMap{{"LEVEL", "loud"}}, "invalid level string: loud", 53},
      {rt::AnyMap{{"rotate_size", "ten"}}, "invalid rotate size: ten", 56},
  };
  for (const Case& c : cases) {
    rt::Ptr<ylog::Logger> log = ylog::New();
    rt::error err = log->SetConfigWithMap(c.m);
    EXPECT_EQ(testutil::ErrorText(err), c.text);
    EXPECT_EQ(yerror::Code(err).Code(), c.code) << c.text;
  }
}

TEST_F(Settings, PathAndCategory) {
  rt::Ptr<ylog::Logger> log = ylog::New();
  EXPECT_EQ(testutil::ErrorText(log->SetPath("")), "logging path is empty");
  EXPECT_EQ(yerror::Code(log->SetPath("")).Code(), 53);
  // Trailing separators are trimmed before the path is stored.
  ASSERT_EQ(log->SetPath(At("logs") + "//"), nullptr);
  EXPECT_EQ(log->GetPath(), At("logs"));
  // The root folder keeps its separator.
  ASSERT_EQ(log->SetPath("/"), nullptr);
  EXPECT_EQ(log->GetPath(), "/");

  rt::Ptr<ylog::Logger> plain = ylog::New();
  // Without a base path a category has no folder to go under, so the path stays empty. With one,
  // Cat creates the subfolder for the clone and leaves the path of the receiver alone.
  EXPECT_EQ(plain->Cat("x")->GetPath(), "");
  ASSERT_EQ(log->SetPath(At("logs")), nullptr);
  rt::Ptr<ylog::Logger> cat = log->Cat("x");
  EXPECT_EQ(cat->GetPath(), At("logs/x"));
  EXPECT_TRUE(yfile::IsDir(At("logs/x")));
  EXPECT_EQ(log->GetPath(), At("logs"));

  // A regular file in the place of a parent folder makes creating the subfolder fail. The logger
  // must then keep its previous path.
  Write("file", "");
  rt::error err = log->SetPath(At("file/sub"));
  EXPECT_TRUE(testutil::ErrorText(err).starts_with("Mkdir \"" + At("file/sub") + "\" failed in PWD \"")) << err->Error();
  EXPECT_EQ(log->GetPath(), At("logs"));
  EXPECT_FALSE(testutil::PanicText([&] { log->Path(At("file/sub")); }).empty());
}

// An error from SetConfig does not mean that nothing changed: the prefix is in effect although the
// path was refused.
TEST_F(Settings, SetConfigReportsThePathAndKeepsTheRest) {
  rt::Ptr<ylog::Logger> log = ylog::New();
  Write("file", "");
  ylog::Config c = ylog::DefaultConfig();
  c.Prefix = "p";
  c.Path = At("file/sub");
  EXPECT_NE(log->SetConfig(c), nullptr);
  EXPECT_EQ(log->GetConfig().Prefix, "p");
}

class Files : public testutil::TempFolder {};

TEST_F(Files, DateNamedFileAndOnlyTheWriterWhenSet) {
  rt::Ptr<ylog::Logger> log = ylog::New();
  log->SetStdoutPrint(false);
  ASSERT_EQ(log->SetPath(At("logs")), nullptr);
  log->Info(Ctx(), "to the file");
  const std::string file = At("logs/" + ytime::Time(ytime::StdTime::Now()).Format("Y-m-d") + ".log");
  const std::string text = Read(file);
  EXPECT_TRUE(std::regex_match(text, std::regex(std::string(kDate) + " " + kClock + R"(\.\d{3} \[INFO\] to the file\n)")))
      << text;

  std::ostringstream out;
  // A writer takes the place of the file, so the file must still hold exactly the text read
  // before. Setting it back to null brings file output back.
  log->SetWriter(&out);
  log->Info(Ctx(), "writer only");
  EXPECT_EQ(Read(file), text);
  EXPECT_NE(out.str().find("writer only"), std::string::npos);

  log->SetWriter(nullptr);
  // Only the part in braces is expanded as a date; "app-" and ".txt" are kept literally.
  log->SetFile("app-{Ymd}.txt");
  log->SetHeaderPrint(false);
  log->Print(Ctx(), "custom");
  EXPECT_EQ(Read(At("logs/app-" + ytime::Time(ytime::StdTime::Now()).Format("Ymd") + ".txt")), "custom\n");
}

TEST_F(Files, EightThreadsWithoutTornOrLostLines) {
  rt::Ptr<ylog::Logger> log = ylog::New();
  log->SetStdoutPrint(false);
  log->SetFile("t.log");
  ASSERT_EQ(log->SetPath(At("logs")), nullptr);
  constexpr int kThreads = 8, kLines = 2000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop changes it while threads are starting. The
    // references stay valid since every thread is joined before the locals go.
    threads.emplace_back([&, t] {
      for (int i = 0; i < kLines; ++i) log->Infof(Ctx(), "thread %d line %d %s", t, i, std::string(40, 'x'));
    });
  }
  for (auto& th : threads) th.join();
  std::istringstream lines(Read(At("logs/t.log")));
  std::vector<int> next(kThreads, 0);
  // The thread number is matched as a single digit, which holds for up to ten threads; raising
  // kThreads further needs \d+ here.
  const std::regex line_re(std::string(kDate) + " " + kClock + R"(\.\d{3} \[INFO\] thread (\d) line (\d+) x{40})");
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, line_re)) << line;
    const int t = std::stoi(m[1]);
    // next[t] is the line number expected from thread t. Lines of different threads may interleave
    // freely, but a lost, repeated or reordered line within one thread breaks the match.
    EXPECT_EQ(std::stoi(m[2]), next[t]++);  // each thread's lines in its order
  }
  EXPECT_EQ(count, kThreads * kLines);
}

TEST_F(Files, AsyncLinesAreWrittenInOrder) {
  rt::Ptr<ylog::Logger> log = ylog::New();
  log->SetStdoutPrint(false);
  log->SetHeaderPrint(false);
  log->SetFile("a.log");
  log->SetAsync(true);
  ASSERT_EQ(log->SetPath(At("logs")), nullptr);
  std::string want;
  for (int i = 0; i < 200; ++i) {
    log->Print(Ctx(), i);
    want += std::to_string(i) + "\n";
  }
  // Print may return before its line is on disk, so the file is polled until it matches. Comparing
  // the full text checks the order as well as the number of lines.
  EXPECT_TRUE(testutil::WaitFor([&] { return Read(At("logs/a.log")) == want; })) << Read(At("logs/a.log"));
}

// Meant to run only in the process started by FatalRun, because Fatal ends the process. In an
// ordinary run it skips.
TEST(Fatal, AsyncFatalLineReachesTheFileChild) {
  const std::string path = rt::LookupEnv("YLOG_TEST_FOLDER").value_or("");
  if (!testutil::InChild("Fatal.AsyncFatalLineReachesTheFileChild")) GTEST_SKIP() << "runs as a child";
  rt::Ptr<ylog::Logger> log = ylog::New();
  log->SetStdoutPrint(false);
  log->SetHeaderPrint(false);
  log->SetStack(false);
  log->SetFile("fatal.log");
  log->SetAsync(true);
  ASSERT_EQ(log->SetPath(path), nullptr);
  for (int i = 0; i < 100; ++i) log->Print(Ctx(), i);
  // Up to 100 lines may still be queued at this point; they and this one have to reach the file
  // before the exit.
  log->Fatal(Ctx(), "last words");
}

// A suite name of its own is needed because GoogleTest does not allow TEST and TEST_F to share
// one, and "Fatal" is already used with TEST.
class FatalRun : public testutil::TempFolder {};

TEST_F(FatalRun, AsyncFatalLineReachesTheFile) {
  const testutil::ChildRun run =
      testutil::RunThisTestInChild("Fatal.AsyncFatalLineReachesTheFileChild", {"YLOG_TEST_FOLDER=" + At("logs")});
  // Status 1 is the exit of Fatal. A skipped child would end with 0, so this also shows that the
  // logging ran.
  EXPECT_EQ(run.status, 1) << run.output;
  std::string want;
  for (int i = 0; i < 100; ++i) want += std::to_string(i) + "\n";
  EXPECT_EQ(Read(At("logs/fatal.log")), want + "last words\n");
}

TEST(Default, DebugOptionOffDropsDebugChild) {
  if (!testutil::InChild("Default.DebugOptionOffDropsDebugChild")) GTEST_SKIP() << "runs as a child";
  // 992 is 1008 without the debug bit, 16. SetDebug(true) below puts that bit back on the default
  // logger.
  EXPECT_EQ(ylog::DefaultConfig().Level, 992);
  std::ostringstream out;
  rt::Ptr<ylog::Logger> log = ylog::Stack(false)->To(&out)->Header(false);
  log->Debug(Ctx(), "hidden");
  log->Info(Ctx(), "shown");
  EXPECT_EQ(out.str(), "shown\n");
  ylog::SetDebug(true);
  EXPECT_EQ(ylog::Stack(false)->GetLevel(), 1008);
}

TEST(Default, DebugOptionOffDropsDebug) {
  // The variable is given to a new process so that it is in place before any code there runs, and
  // so that the changed default does not reach other tests.
  const testutil::ChildRun run = testutil::RunThisTestInChild("Default.DebugOptionOffDropsDebugChild", {"YX_YLOG_DEBUG=0"});
  EXPECT_EQ(run.status, 0) << run.output;
}

TEST(Default, NoColourWhenStdoutIsNoTerminalChild) {
  if (!testutil::InChild("Default.NoColourWhenStdoutIsNoTerminalChild")) GTEST_SKIP() << "runs as a child";
  rt::Ptr<ylog::Logger> log = ylog::New();
  log->SetFlags(0);
  log->SetStack(false);
  log->Error(Ctx(), "plain");
  std::ostringstream out;
  // Asking for colour in the writer is not enough: where colour is ruled out for the process, the
  // tag stays plain.
  log->SetWriterColorEnable(true);
  log->To(&out)->Error(Ctx(), "plain too");
  EXPECT_EQ(out.str(), "[ERRO] plain too\n");
}

// Standard output on a terminal of its own: the tag is coloured on the
// console, and in the writer only when asked.
TEST(Default, ColourOnATerminalChild) {
  if (!testutil::InChild("Default.ColourOnATerminalChild")) GTEST_SKIP() << "runs as a child";
  // Creates a pseudo-terminal pair. grantpt and unlockpt must succeed before the other end can be
  // opened, and O_NOCTTY keeps it from becoming the controlling terminal.
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  // Standard output is replaced before the logger is made and used, so that it finds a terminal
  // there.
  ASSERT_EQ(::dup2(terminal, STDOUT_FILENO), STDOUT_FILENO);
  rt::Ptr<ylog::Logger> log = ylog::New();
  log->SetFlags(0);
  log->SetStack(false);
  log->Error(Ctx(), "red");
  // Affects the console only; the writer has its own switch, and the last Warning is still
  // coloured with this set.
  log->SetStdoutColorDisabled(true);
  log->Error(Ctx(), "plain");
  std::ostringstream plain, coloured;
  log->To(&plain)->Warning(Ctx(), "w");
  log->SetWriterColorEnable(true);
  log->To(&coloured)->Warning(Ctx(), "w");
  char buf[256];
  std::string seen;
  // One read may return only part of the output, so pieces are collected until the second message
  // shows up.
  while (seen.find("plain") == std::string::npos) {
    const ssize_t n = ::read(master, buf, sizeof buf);
    ASSERT_GT(n, 0);
    seen.append(buf, static_cast<std::size_t>(n));
  }
  // The terminal turns each line feed into a carriage return and a line feed.
  EXPECT_EQ(seen, "\x1b[31m[ERRO]\x1b[0m red\r\n[ERRO] plain\r\n");
  EXPECT_EQ(plain.str(), "[WARN] w\n");
  EXPECT_EQ(coloured.str(), "\x1b[35m[WARN]\x1b[0m w\n");
}

TEST(Default, ColourOnATerminal) {
  const testutil::ChildRun run = testutil::RunThisTestInChild("Default.ColourOnATerminalChild", {"-NO_COLOR", "TERM=xterm"});
  EXPECT_EQ(run.status, 0) << run.output;
}

TEST(Default, NoColourWhenStdoutIsNoTerminal) {
  for (const char* env : {"NO_COLOR=1", "TERM=xterm"}) {
    const testutil::ChildRun run = testutil::RunThisTestInChild("Default.NoColourWhenStdoutIsNoTerminalChild", {env});
    EXPECT_EQ(run.status, 0) << run.output;
    // A skipped child would also end with status 0, so finding the line proves that it really
    // logged. The escape byte must then be absent from everything it printed.
    EXPECT_NE(run.output.find("[ERRO] plain\n"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find('\x1b'), std::string::npos) << run.output;
  }
}

}  // namespace
