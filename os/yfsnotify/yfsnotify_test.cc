#include "os/yfsnotify/yfsnotify.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/rt/panic.h"
#include "internal/testutil/temp_folder.h"
#include "internal/testutil/testutil.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using yfsnotify::CHMOD;
using yfsnotify::CREATE;
using yfsnotify::EventPtr;
using yfsnotify::Op;
using yfsnotify::REMOVE;
using yfsnotify::RENAME;
using yfsnotify::WRITE;

// The watcher's tasks can be held up for long on a busy machine: a test
// waits this long for what they deliver before it fails.
constexpr std::chrono::minutes kEventLimit{1};

// Appends text to the file (created when missing) with one write: one
// modification the host reports.
void Append(const std::string& path, std::string_view text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0) << path;
  ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ::close(fd);
}

struct Seen {
  std::string path;
  Op ops;
  bool operator==(const Seen&) const = default;
};

// What a callback received, in the order of its calls. The callback holds
// the record shared, as a call can still run after its test has ended.
class Recorder {
 public:
  yfsnotify::CallbackFunc Func() const {
    return [state = state_](const EventPtr& e) {
      std::lock_guard lock(state->mu);
      state->seen.push_back({e->Path, e->Ops});
    };
  }
  std::vector<Seen> Events() const {
    std::lock_guard lock(state_->mu);
    return state_->seen;
  }
  bool Has(const std::string& path, Op op) const {
    for (const Seen& s : Events()) {
      if (s.path == path && (s.ops & op) != 0) return true;
    }
    return false;
  }
  bool WaitFor(const std::string& path, Op op) const {
    return testutil::WaitFor([&] { return Has(path, op); }, kEventLimit);
  }
  int CountAt(const std::string& path) const { return CountOf(path, ~Op{0}); }
  int CountOf(const std::string& path, Op op) const {
    int n = 0;
    for (const Seen& s : Events()) n += s.path == path && (s.ops & op) != 0 ? 1 : 0;
    return n;
  }

 private:
  struct State {
    std::mutex mu;
    std::vector<Seen> seen;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// A callback that counts its calls and raises the exit signal.
yfsnotify::CallbackFunc CountAndExit(const std::shared_ptr<std::atomic<int>>& calls) {
  return [calls](const EventPtr&) {
    ++*calls;
    yfsnotify::Exit();
  };
}

// A watcher of the test's own, closed at the end, and a fresh folder.
class WatcherTest : public testutil::TempFolder {
 protected:
  void SetUp() override {
    TempFolder::SetUp();
    auto [w, err] = yfsnotify::New();
    ASSERT_EQ(err, nullptr) << err->Error();
    w_ = w;
  }
  void TearDown() override {
    EXPECT_EQ(w_.Close(), nullptr);
    TempFolder::TearDown();
  }

  yfsnotify::CallbackPtr MustAdd(const std::string& path, yfsnotify::CallbackFunc f, bool recursive = true) {
    auto [cb, err] = w_.Add(path, std::move(f), recursive);
    EXPECT_EQ(err, nullptr) << err->Error();
    EXPECT_NE(cb, nullptr);
    return cb;
  }

  yfsnotify::Watcher w_;
};

TEST_F(WatcherTest, ChangesInAWatchedFolderReachItsCallback) {
  Recorder rec;
  MustAdd(dir_.string(), rec.Func());
  const std::string a = At("a");
  const std::string b = At("b");
  struct Case {
    const char* what;
    std::function<void()> act;
    std::string path;
    Op op;
  };
  const std::vector<Case> cases = {
      {"create", [&] { Append(a, ""); }, a, CREATE},
      {"write", [&] { Append(a, "x"); }, a, WRITE},
      {"chmod", [&] { ::chmod(a.c_str(), 0600); }, a, CHMOD},
      {"rename away", [&] { fs::rename(a, b); }, a, RENAME},
      {"rename in", [] {}, b, CREATE},
      {"remove", [&] { fs::remove(b); }, b, REMOVE},
  };
  for (const Case& c : cases) {
    c.act();
    EXPECT_TRUE(rec.WaitFor(c.path, c.op)) << c.what;
  }
}

TEST_F(WatcherTest, EditorReplacingAWatchedFileIsSeenAsRenameAndTheNewFileStaysWatched) {
  const std::string f = At("config.toml");
  Append(f, "a=1");
  Recorder rec;
  MustAdd(f, rec.Func());
  const std::string temp = At(".config.toml.swp");
  Append(temp, "a=2");
  fs::rename(temp, f);
  ASSERT_TRUE(rec.WaitFor(f, RENAME));
  EXPECT_EQ(rec.CountOf(f, REMOVE), 0);
  Append(f, "b=3");
  EXPECT_TRUE(rec.WaitFor(f, WRITE));
}

TEST_F(WatcherTest, NewFoldersBelowARecursiveCallbackAreWatchedAtOnce) {
  Recorder rec;
  MustAdd(dir_.string(), rec.Func());
  const std::string sub = At("s");
  fs::create_directory(sub);
  ASSERT_TRUE(rec.WaitFor(sub, CREATE));
  Append(sub + "/f", "x");
  EXPECT_TRUE(rec.WaitFor(sub + "/f", WRITE));

  // A tree made at once: its folders are watched as the creation is seen,
  // inner ones by the walk or by their own creation events, so the write
  // is repeated until one is reported.
  const std::string deep = At("t/u/v");
  fs::create_directories(deep);
  EXPECT_TRUE(testutil::WaitFor([&] {
    Append(deep + "/g", "x");
    return rec.Has(deep + "/g", WRITE);
  }, kEventLimit));
}

TEST_F(WatcherTest, NonRecursiveCallbackSeesOnlyTheEntriesDirectlyInItsFolder) {
  const std::string old_sub = At("old");
  fs::create_directory(old_sub);
  Recorder rec;
  MustAdd(dir_.string(), rec.Func(), false);
  const std::string new_sub = At("new");
  fs::create_directory(new_sub);
  ASSERT_TRUE(rec.WaitFor(new_sub, CREATE));
  Append(old_sub + "/f", "x");
  Append(new_sub + "/f", "x");
  const std::string direct = At("g");
  Append(direct, "x");
  ASSERT_TRUE(rec.WaitFor(direct, WRITE));
  EXPECT_EQ(rec.CountAt(old_sub + "/f"), 0);
  EXPECT_EQ(rec.CountAt(new_sub + "/f"), 0);
}

TEST_F(WatcherTest, TwoAddsOnOnePathGiveConsecutiveIdsAndBothAreCalled) {
  const std::string f = At("f");
  Append(f, "");
  Recorder first, second;
  const yfsnotify::CallbackPtr a = MustAdd(f, first.Func());
  const yfsnotify::CallbackPtr b = MustAdd(f, second.Func());
  EXPECT_EQ(b->Id, a->Id + 1);
  EXPECT_GE(a->Id, 1);
  EXPECT_EQ(a->Path, f);
  Append(f, "x");
  EXPECT_TRUE(first.WaitFor(f, WRITE));
  EXPECT_TRUE(second.WaitFor(f, WRITE));
}

TEST_F(WatcherTest, AddOnceAddsANameOnceUntilItsCallbackExits) {
  const std::string f = At("f");
  Append(f, "");
  const auto exits = std::make_shared<std::atomic<int>>(0);
  auto [cb, err] = w_.AddOnce("reload", f, CountAndExit(exits));
  ASSERT_EQ(err, nullptr);
  ASSERT_NE(cb, nullptr);
  auto [again, again_err] = w_.AddOnce("reload", f, [](const EventPtr&) {});
  EXPECT_EQ(again, nullptr);
  EXPECT_EQ(again_err, nullptr);

  Append(f, "x");
  Recorder rec;
  EXPECT_TRUE(testutil::WaitFor([&] { return w_.AddOnce("reload", f, rec.Func()).callback != nullptr; }, kEventLimit));
  EXPECT_GE(exits->load(), 1);

  // Remove leaves the names of the callbacks it drops.
  auto [kept, kept_err] = w_.AddOnce("kept", f, [](const EventPtr&) {});
  ASSERT_NE(kept, nullptr);
  ASSERT_EQ(w_.Remove(f), nullptr);
  EXPECT_EQ(w_.AddOnce("kept", f, [](const EventPtr&) {}).callback, nullptr);
}

TEST_F(WatcherTest, AMissingPathIsRefusedAndNothingIsRegistered) {
  for (const std::string& path : {At("missing"), std::string("no/such/file")}) {
    auto [cb, err] = w_.Add(path, [](const EventPtr&) {});
    EXPECT_EQ(cb, nullptr);
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(err->Error(), "\"" + path + "\" does not exist");
    EXPECT_EQ(yerror::Code(err).Code(), ycode::CodeInvalidParameter.Code());
  }
}

TEST_F(WatcherTest, RemoveOfAFolderKeepsTheWatchesAParentsRecursiveCallbackNeeds) {
  const std::string sub = At("sub");
  const std::string deep = sub + "/deep";
  fs::create_directories(deep);
  Recorder parent, own;
  MustAdd(dir_.string(), parent.Func());
  MustAdd(sub, own.Func());
  ASSERT_EQ(w_.Remove(sub), nullptr);
  Append(deep + "/f", "x");
  EXPECT_TRUE(parent.WaitFor(deep + "/f", WRITE));
  EXPECT_EQ(own.CountAt(deep + "/f"), 0);
}

TEST_F(WatcherTest, RemoveResolvesARelativePathAsAddDoes) {
  const std::string f = At("f");
  const std::string sentinel = At("sentinel");
  Append(f, "");
  Append(sentinel, "");
  Recorder removed, kept;
  MustAdd(f, removed.Func());
  MustAdd(sentinel, kept.Func());
  const std::string relative = fs::relative(f, fs::current_path()).string();
  ASSERT_NE(relative, f);
  EXPECT_EQ(w_.Remove(relative), nullptr);
  Append(f, "x");
  Append(sentinel, "x");
  ASSERT_TRUE(kept.WaitFor(sentinel, WRITE));
  EXPECT_EQ(removed.CountAt(f), 0);
}

TEST_F(WatcherTest, AfterTheLastCallbackExitedTheNextEventReachesNobody) {
  const std::string f = At("f");
  const std::string sentinel = At("sentinel");
  Append(f, "");
  Append(sentinel, "");
  const auto calls = std::make_shared<std::atomic<int>>(0);
  ASSERT_NE(w_.AddOnce("once", f, CountAndExit(calls)).callback, nullptr);
  Append(f, "x");
  // The name comes free when the callback is gone.
  Recorder rec;
  ASSERT_TRUE(testutil::WaitFor([&] { return w_.AddOnce("once", sentinel, rec.Func()).callback != nullptr; }, kEventLimit));
  const int before = calls->load();
  EXPECT_EQ(before, 1);
  Append(f, "y");
  Append(sentinel, "x");
  ASSERT_TRUE(rec.WaitFor(sentinel, WRITE));
  EXPECT_EQ(calls->load(), before);
}

TEST_F(WatcherTest, IdenticalEventsWithinAMillisecondAreDeliveredOnce) {
  // A file watched itself and through its folder: the host reports each
  // change twice, with one path and the same bits.
  const std::string f = At("f");
  const std::string sentinel = At("sentinel");
  Append(f, "");
  Recorder file, folder;
  MustAdd(f, file.Func());
  MustAdd(dir_.string(), folder.Func(), false);
  // The two reports are read together, but a task can be held up for more
  // than the filter's millisecond on a busy machine, so many rounds are
  // allowed; without the filter every round doubles.
  bool once = false;
  for (int round = 0; round < 50 && !once; ++round) {
    const int writes = file.CountOf(f, WRITE);
    Append(f, "x");
    Append(sentinel, std::to_string(round));
    ASSERT_TRUE(testutil::WaitFor([&] { return folder.CountOf(sentinel, WRITE) > round; }, kEventLimit));
    ASSERT_TRUE(testutil::WaitFor([&] { return file.CountOf(f, WRITE) > writes; }, kEventLimit));
    once = file.CountOf(f, WRITE) == writes + 1;
  }
  EXPECT_TRUE(once);

  // A write and a chmod at once are two events.
  const int writes = file.CountOf(f, WRITE);
  Append(f, "y");
  ::chmod(f.c_str(), 0600);
  EXPECT_TRUE(testutil::WaitFor([&] { return file.CountOf(f, WRITE) > writes && file.Has(f, CHMOD); }, kEventLimit));
}

// The events the host reports of the file at path to this process: the
// masks of the inotify watches on its inode, as /proc shows them.
std::uint32_t HostMaskOf(const std::string& path) {
  struct ::stat st;
  if (::stat(path.c_str(), &st) != 0) return 0;
  std::uint32_t mask = 0;
  for (const auto& entry : fs::directory_iterator("/proc/self/fdinfo")) {
    std::ifstream info(entry.path());
    for (std::string line; std::getline(info, line);) {
      unsigned long long ino = 0;
      unsigned bits = 0;
      if (std::sscanf(line.c_str(), "inotify wd:%*d ino:%llx sdev:%*x mask:%x", &ino, &bits) == 2 &&
          ino == st.st_ino) {
        mask |= bits;
      }
    }
  }
  return mask;
}

TEST_F(WatcherTest, CallbacksNamingFewerOperationsAreCalledAndReportedOnlyForThose) {
  const std::string f = At("f");
  Append(f, "");
  Recorder narrow;
  auto [cb, err] = w_.Add(f, narrow.Func(), false, CHMOD | REMOVE);
  ASSERT_EQ(err, nullptr);
  EXPECT_EQ(cb->ops, CHMOD | REMOVE);
  const std::uint32_t mask = HostMaskOf(f);
  EXPECT_EQ(mask & IN_MODIFY, 0u) << "writes are reported";
  EXPECT_NE(mask & IN_ATTRIB, 0u);
  EXPECT_NE(mask & IN_DELETE_SELF, 0u);
  Append(f, "x");
  ::chmod(f.c_str(), 0600);
  EXPECT_TRUE(narrow.WaitFor(f, CHMOD));

  // A callback for everything widens what the host reports; the narrow one
  // is still not called for writes.
  Recorder all;
  MustAdd(f, all.Func(), false);
  EXPECT_NE(HostMaskOf(f) & IN_MODIFY, 0u);
  Append(f, "y");
  EXPECT_TRUE(all.WaitFor(f, WRITE));
  ::chmod(f.c_str(), 0644);
  EXPECT_TRUE(testutil::WaitFor([&] { return narrow.CountOf(f, CHMOD) == 2; }, kEventLimit));
  EXPECT_EQ(narrow.CountOf(f, WRITE), 0);

  // A folder's watch serves the entries in it: it reports everything.
  Recorder folder;
  ASSERT_EQ(w_.Add(dir_.string(), folder.Func(), false, CREATE).err, nullptr);
  EXPECT_NE(HostMaskOf(dir_.string()) & IN_MODIFY, 0u);
}

TEST_F(WatcherTest, RecursiveAddDoesNotFollowLinkedFolderCycles) {
  const std::string a = At("a");
  fs::create_directories(a + "/b");
  fs::create_directory_symlink(dir_.string(), a + "/up");
  fs::create_directory_symlink("..", a + "/b/parent");
  Recorder rec;
  MustAdd(dir_.string(), rec.Func());
  Append(a + "/b/f", "x");
  EXPECT_TRUE(rec.WaitFor(a + "/b/f", WRITE));
  // A folder created with a link cycle inside is walked the same way.
  const std::string c = At("c");
  fs::create_directories(c + "/d");
  fs::create_directory_symlink(c, c + "/d/loop");
  EXPECT_TRUE(testutil::WaitFor([&] {
    Append(c + "/d/g", "x");
    return rec.Has(c + "/d/g", WRITE);
  }, kEventLimit));
}

// The first event a callback received.
struct FirstEvent {
  std::mutex mu;
  EventPtr event;

  static yfsnotify::CallbackFunc Keep(const std::shared_ptr<FirstEvent>& first) {
    return [first](const EventPtr& e) {
      std::lock_guard lock(first->mu);
      if (!first->event) first->event = e;
    };
  }
  EventPtr Wait() {
    EventPtr e;
    testutil::WaitFor([&] {
      std::lock_guard lock(mu);
      e = event;
      return e != nullptr;
    }, kEventLimit);
    return e;
  }
};

TEST_F(WatcherTest, EventsNameTheirWatcher) {
  const std::string f = At("f");
  Append(f, "");
  const auto first = std::make_shared<FirstEvent>();
  MustAdd(f, FirstEvent::Keep(first));
  Append(f, "x");
  const EventPtr kept = first->Wait();
  ASSERT_NE(kept, nullptr);
  const std::optional<yfsnotify::Watcher> from_event = kept->Watcher();
  ASSERT_TRUE(from_event.has_value());
  // The handle from the event is the watcher itself.
  Recorder rec;
  auto [cb, err] = from_event->Add(f, rec.Func());
  ASSERT_NE(cb, nullptr);
  ::chmod(f.c_str(), 0600);
  EXPECT_TRUE(rec.WaitFor(f, CHMOD));
}

// Tests that make their own watcher or use the default one.
using Watcher = testutil::TempFolder;
using Default = testutil::TempFolder;

TEST_F(Watcher, CloseWhileChangesComeInEndsTheTasksAndReleasesTheWatcher) {
  const std::string f = At("f");
  Append(f, "");
  const auto first = std::make_shared<FirstEvent>();
  {
    auto [w, err] = yfsnotify::New();
    ASSERT_EQ(err, nullptr);
    ASSERT_NE(w.Add(f, FirstEvent::Keep(first)).callback, nullptr);
    // Changes keep coming while the watcher closes.
    std::atomic<bool> stop{false};
    std::thread writer([&] {
      while (!stop.load()) Append(f, "x");
    });
    ASSERT_NE(first->Wait(), nullptr);
    EXPECT_EQ(w.Close(), nullptr);
    EXPECT_EQ(w.Close(), nullptr);
    stop.store(true);
    writer.join();
  }
  // Once its tasks have ended, nothing holds the watcher: not even the
  // event a callback kept.
  const EventPtr kept = first->Wait();
  EXPECT_TRUE(testutil::WaitFor([&] { return !kept->Watcher().has_value(); }, kEventLimit));
}

TEST(Event, StringQuotesTheRawPathAndNamesTheRawOperations) {
  struct Case {
    std::string path;
    Op ops;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"/srv/a.go", WRITE, R"("/srv/a.go": WRITE)"},
      {R"(C:\app\x"y.go)", CHMOD | RENAME | WRITE | REMOVE | CREATE,
       R"("C:\\app\\x\"y.go": CREATE|REMOVE|WRITE|RENAME|CHMOD)"},
      {"a\tb\x01", REMOVE | CHMOD, R"("a\tb\x01": REMOVE|CHMOD)"},
      {"none", 0, R"("none": )"},
  };
  for (const Case& c : cases) {
    yfsnotify::Event e;
    e.raw = {c.path, c.ops};
    EXPECT_EQ(e.String(), c.want);
  }
  // The tests read the rewritten bits; the text the raw ones.
  yfsnotify::Event e;
  e.raw = {"/f", REMOVE};
  e.Path = "/f";
  e.Ops = RENAME;
  EXPECT_TRUE(e.IsRename());
  EXPECT_FALSE(e.IsRemove());
  EXPECT_FALSE(e.IsCreate() || e.IsWrite() || e.IsChmod());
  EXPECT_EQ(e.String(), R"("/f": REMOVE)");
  EXPECT_FALSE(e.Watcher().has_value());
}

TEST_F(Default, PackageFunctionsUseTheDefaultWatcher) {
  const std::string f = At("f");
  Append(f, "");
  Recorder rec;
  auto [cb, err] = yfsnotify::AddOnce("default-test", f, rec.Func());
  ASSERT_EQ(err, nullptr);
  ASSERT_NE(cb, nullptr);
  Append(f, "x");
  ASSERT_TRUE(rec.WaitFor(f, WRITE));
  EXPECT_EQ(yfsnotify::AddOnce("default-test", f, [](const EventPtr&) {}).callback, nullptr);
  EXPECT_EQ(yfsnotify::Remove(f), nullptr);
  EXPECT_EQ(yfsnotify::Add(At("missing"), [](const EventPtr&) {}).callback, nullptr);
}

using CallbackPanic = testutil::TempFolder;

TEST_F(CallbackPanic, Child) {
  if (!testutil::InChild("CallbackPanic.Child")) GTEST_SKIP() << "runs as a child of CallbackPanic.EndsTheProcess";
  const std::string f = At("f");
  Append(f, "");
  ASSERT_NE(yfsnotify::Add(f, [](const EventPtr&) { rt::Throw(rt::Any("callback failed")); }).callback, nullptr);
  // The panic ends the process before the deadline.
  EXPECT_FALSE(testutil::WaitFor([&] {
    Append(f, "x");
    return false;
  }, kEventLimit));
}

TEST_F(CallbackPanic, EndsTheProcess) {
  const testutil::ChildRun run = testutil::RunThisTestInChild("CallbackPanic.Child", {});
  EXPECT_EQ(run.status, 2) << run.output;
  EXPECT_NE(run.output.find("panic: callback failed"), std::string::npos) << run.output;
}

}  // namespace
