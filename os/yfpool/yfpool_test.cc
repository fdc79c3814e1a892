#include "os/yfpool/yfpool.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/testutil/temp_folder.h"
#include "internal/testutil/testutil.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kAppend = O_WRONLY | O_CREAT | O_APPEND;
// How long a test waits for the watch callback or the expiry job, whose
// tasks a busy machine may hold up.
constexpr std::chrono::minutes kEventLimit{1};

// The descriptors of this process open on the file that /proc shows as
// target: its path, the path it was moved to, or its path and " (deleted)".
int DescriptorsOn(const std::string& target) {
  int count = 0;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    if (fs::read_symlink(entry.path(), ec).string() == target && !ec) ++count;
  }
  return count;
}

// A fresh folder per test; pools live as long as the process, so every test
// has paths of its own.
class Pooled : public testutil::TempFolder {
 protected:
  // A handle of the pool of the key, which must open.
  static rt::Ptr<yfpool::File> MustOpen(const std::string& path, int flag,
                                        std::chrono::nanoseconds ttl = std::chrono::nanoseconds::zero()) {
    auto [f, err] = yfpool::Open(path, flag, 0666, ttl);
    EXPECT_EQ(err, nullptr);
    EXPECT_FALSE(f.IsNil());
    return f;
  }
  static void Write(const rt::Ptr<yfpool::File>& f, std::string_view text) {
    auto [n, err] = f->Write(text);
    EXPECT_EQ(err, nullptr);
    EXPECT_EQ(n, static_cast<std::int64_t>(text.size()));
  }
  static std::int64_t Position(const rt::Ptr<yfpool::File>& f) { return f->Seek(0, SEEK_CUR).value; }
};

TEST_F(Pooled, OneKeySharesOnePool) {
  const std::string path = At("log");
  rt::Ptr<yfpool::File> first = MustOpen(path, kAppend);
  ASSERT_EQ(first->Close(), nullptr);
  rt::Ptr<yfpool::File> again = MustOpen(path, kAppend);
  EXPECT_EQ(again.get(), first.get()) << "the idle handle was not reused";

  // Another lifetime, mode or flag set is another pool: the idle handle of
  // the first one is not handed out there.
  ASSERT_EQ(again->Close(), nullptr);
  struct Case {
    int flag;
    yfile::FileMode perm;
    std::chrono::nanoseconds ttl;
  };
  for (const Case& c : {Case{kAppend, 0666, 1h}, Case{kAppend, 0644, 0ns}, Case{O_WRONLY | O_APPEND, 0666, 0ns}}) {
    auto [other, err] = yfpool::Open(path, c.flag, c.perm, c.ttl);
    ASSERT_EQ(err, nullptr);
    EXPECT_NE(other.get(), first.get()) << c.flag << " " << c.perm << " " << c.ttl.count();
    EXPECT_EQ(other->Close(), nullptr);
  }
  EXPECT_EQ(yfpool::Get(path, kAppend, 0666).get(), first.get());
}

TEST_F(Pooled, GetGivesTheIdleHandleAsItIsAndMakesNoPool) {
  const std::string path = At("data");
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(yfpool::Get(path, O_RDWR | O_CREAT, 0666).IsNil());
  EXPECT_FALSE(fs::exists(path)) << "Get opened the file";

  rt::Ptr<yfpool::File> f = MustOpen(path, O_RDWR | O_CREAT);
  Write(f, "abc");
  ASSERT_EQ(f->Close(), nullptr);
  rt::Ptr<yfpool::File> got = yfpool::Get(path, O_RDWR | O_CREAT, 0666);
  EXPECT_EQ(got.get(), f.get());
  EXPECT_EQ(Position(got), 3) << "Get moved the position";
  EXPECT_EQ(got->Stat().value.Size(), 0) << "Get read the information again";

  // With the idle handle taken, the pool opens one that was never handed
  // out and so has no information.
  rt::Ptr<yfpool::File> fresh = yfpool::Get(path, O_RDWR | O_CREAT, 0666);
  ASSERT_FALSE(fresh.IsNil());
  EXPECT_NE(fresh.get(), f.get());
  auto [info, err] = fresh->Stat();
  EXPECT_EQ(testutil::ErrorText(err), "file stat is empty");
  EXPECT_EQ(yerror::Code(err), ycode::CodeNil);
}

TEST_F(Pooled, StatGivesWhatTheHandoutRead) {
  const std::string path = At("stat");
  ASSERT_EQ(yfile::PutContents(path, "12345"), nullptr);
  rt::Ptr<yfpool::File> f = MustOpen(path, O_RDWR);
  auto [info, err] = f->Stat();
  ASSERT_EQ(err, nullptr);
  EXPECT_EQ(info.Name(), "stat");
  EXPECT_EQ(info.Size(), 5);

  Write(f, "1234567");
  EXPECT_EQ(f->Stat().value.Size(), 5) << "the stored information is that of the handout";
  EXPECT_EQ(f->FileStat().value.Size(), 7) << "the descriptor's own information";
  ASSERT_EQ(f->Close(), nullptr);
  EXPECT_EQ(MustOpen(path, O_RDWR)->Stat().value.Size(), 7);
}

TEST_F(Pooled, AppendingHandlesWriteAtTheEndAcrossTruncateAndMove) {
  const std::string path = At("app.log");
  rt::Ptr<yfpool::File> f = MustOpen(path, kAppend);
  Write(f, "one\n");
  ASSERT_EQ(f->Close(), nullptr);
  ASSERT_EQ(yfile::PutContentsAppend(path, "other\n"), nullptr);
  rt::Ptr<yfpool::File> again = MustOpen(path, kAppend);
  EXPECT_EQ(again.get(), f.get());
  EXPECT_EQ(Position(again), 10) << "not positioned at the end";
  Write(again, "two\n");
  ASSERT_EQ(again->Close(), nullptr);
  EXPECT_EQ(yfile::GetContents(path), "one\nother\ntwo\n");

  // Emptied by someone else: the pool goes on at the new end.
  ASSERT_EQ(::truncate(path.c_str(), 0), 0);
  rt::Ptr<yfpool::File> after_truncate = MustOpen(path, kAppend);
  Write(after_truncate, "three\n");
  ASSERT_EQ(after_truncate->Close(), nullptr);
  EXPECT_EQ(yfile::GetContents(path), "three\n");

  // Moved away: the next handle writes a new file at the path.
  ASSERT_EQ(yfile::Rename(path, path + ".1"), nullptr);
  rt::Ptr<yfpool::File> after_move = MustOpen(path, kAppend);
  Write(after_move, "four\n");
  ASSERT_EQ(after_move->Close(), nullptr);
  EXPECT_EQ(yfile::GetContents(path), "four\n");
  EXPECT_EQ(yfile::GetContents(path + ".1"), "three\n");
}

TEST_F(Pooled, TruncatingPoolEmptiesTheFileAtEachHandout) {
  const std::string path = At("state");
  const int flag = O_RDWR | O_CREAT | O_TRUNC;
  for (const std::string content : {"first", "second text", "x"}) {
    rt::Ptr<yfpool::File> f = MustOpen(path, flag);
    EXPECT_EQ(yfile::Size(path), 0) << "not emptied before writing " << content;
    EXPECT_EQ(Position(f), 0);
    Write(f, content);
    ASSERT_EQ(f->Close(), nullptr);
    EXPECT_EQ(yfile::GetContents(path), content);
  }
}

TEST_F(Pooled, FailedOpeningsNameThePathFlagsAndMode) {
  const std::string path = At("missing/file");
  auto [f, err] = yfpool::Open(path, kAppend, 0666);
  EXPECT_TRUE(f.IsNil());
  EXPECT_EQ(testutil::ErrorText(err), "os.OpenFile failed with name \"" + path + "\", flag \"1089\", perm \"-rw-rw-rw-\": open " +
                                path + ": no such file or directory");
  EXPECT_TRUE(yerror::HasStack(err));
}

// Moved away, or removed by another hand while the pool holds it open (the
// host then reports only the link count): the idle handles are closed at
// once, those handed out before when given back.
TEST_F(Pooled, HandlesOfAFileMovedAwayOrRemovedAreClosed) {
  struct Case {
    std::string name;
    std::function<void(const std::string& path)> take_away;
    std::string suffix;  // of the path the descriptors are on afterwards
  };
  const Case cases[] = {
      {"moved", [](const std::string& p) { ASSERT_EQ(yfile::Rename(p, p + ".old"), nullptr); }, ".old"},
      {"unlinked", [](const std::string& p) { ASSERT_EQ(::unlink(p.c_str()), 0); }, " (deleted)"},
  };
  for (const Case& c : cases) {
    const std::string path = At(c.name);
    const std::string gone = path + c.suffix;
    rt::Ptr<yfpool::File> out = MustOpen(path, kAppend);
    rt::Ptr<yfpool::File> idle = MustOpen(path, kAppend);
    ASSERT_NE(out.get(), idle.get());
    ASSERT_EQ(idle->Close(), nullptr);

    c.take_away(path);
    ASSERT_TRUE(testutil::WaitFor([&] { return DescriptorsOn(gone) == 1; }, kEventLimit))
        << c.name << ": the idle handle was not closed";
    EXPECT_EQ(out->Close(), nullptr);
    EXPECT_EQ(DescriptorsOn(gone), 0) << c.name << ": the outdated handle stayed open";

    rt::Ptr<yfpool::File> next = MustOpen(path, kAppend);
    EXPECT_NE(next.get(), out.get());
    EXPECT_NE(next.get(), idle.get());
    Write(next, "new\n");
    EXPECT_EQ(next->Close(), nullptr);
    EXPECT_EQ(yfile::GetContents(path), "new\n") << c.name;
  }
}

// The host reports a removal only once the last descriptor on the file is
// closed, so the pool's own handles hide it: each finds the path gone, or
// naming a new file, when handed out.
TEST_F(Pooled, RemovedFileIsCreatedAgainAndLeftClosed) {
  const std::string path = At("removed");
  rt::Ptr<yfpool::File> out = MustOpen(path, kAppend);
  rt::Ptr<yfpool::File> idle = MustOpen(path, kAppend);
  ASSERT_EQ(idle->Close(), nullptr);
  ASSERT_EQ(yfile::Remove(path), nullptr);
  EXPECT_EQ(out->Close(), nullptr);

  rt::Ptr<yfpool::File> first = MustOpen(path, kAppend);
  rt::Ptr<yfpool::File> second = MustOpen(path, kAppend);
  Write(first, "a\n");
  Write(second, "b\n");
  EXPECT_EQ(first->Close(), nullptr);
  EXPECT_EQ(second->Close(), nullptr);
  EXPECT_EQ(yfile::GetContents(path), "a\nb\n");
  EXPECT_TRUE(testutil::WaitFor([&] { return DescriptorsOn(path + " (deleted)") == 0; }, kEventLimit)) << "the removed file stayed open";
}

// Without O_CREAT a handle whose file was removed is given back without an
// error and never handed out again: the next handout opens the path, which
// fails while nothing is there. A removal through yfile is seen at once, one
// by another hand once the watch has reported it.
TEST_F(Pooled, HandleOfARemovedFileIsNotHandedOutAgainWithoutCreate) {
  struct Case {
    std::string name;
    std::function<void(const std::string&)> remove;
    bool seen_at_once;
  };
  const Case cases[] = {
      {"removed", [](const std::string& p) { ASSERT_EQ(yfile::Remove(p), nullptr); }, true},
      {"unlinked", [](const std::string& p) { ASSERT_EQ(::unlink(p.c_str()), 0); }, false},
  };
  for (const Case& c : cases) {
    const std::string path = At(c.name);
    ASSERT_EQ(yfile::PutContents(path, ""), nullptr);
    yfpool::Pool pool = yfpool::New(path, O_WRONLY | O_APPEND, 0666);
    auto [out, err] = pool.File();
    ASSERT_EQ(err, nullptr) << c.name;
    c.remove(path);
    EXPECT_EQ(out->Close(), nullptr) << c.name;
    out = nullptr;

    const auto handout_fails = [&] {
      auto [f, e] = pool.File();
      if (!e) {
        Write(f, "lost\n");
        EXPECT_EQ(f->Close(), nullptr);
        return false;
      }
      EXPECT_EQ(testutil::ErrorText(e), "open " + path + ": no such file or directory") << c.name;
      return true;
    };
    if (c.seen_at_once) {
      EXPECT_TRUE(handout_fails()) << c.name << ": the handle of the removed file was handed out";
    } else {
      EXPECT_TRUE(testutil::WaitFor(handout_fails, kEventLimit)) << c.name << ": the handle of the removed file stays in use";
    }
    EXPECT_TRUE(testutil::WaitFor([&] { return DescriptorsOn(path + " (deleted)") == 0; }, kEventLimit))
        << c.name << ": the removed file stayed open";

    ASSERT_EQ(yfile::PutContents(path, "again\n"), nullptr);
    auto [next, next_err] = pool.File();
    ASSERT_EQ(next_err, nullptr) << c.name;
    Write(next, "next\n");
    EXPECT_EQ(next->Close(), nullptr);
    EXPECT_EQ(yfile::GetContents(path), "again\nnext\n") << c.name;
  }
}

// A file moved away by another hand is seen through the watch: the handles
// write to a new file at the path from then on.
TEST_F(Pooled, FileMovedByAnotherHandIsSeenThroughTheWatch) {
  const std::string path = At("outside.log");
  const std::string moved = path + ".1";
  rt::Ptr<yfpool::File> f = MustOpen(path, kAppend);
  Write(f, "old\n");
  ASSERT_EQ(f->Close(), nullptr);
  ASSERT_EQ(::rename(path.c_str(), moved.c_str()), 0);
  EXPECT_TRUE(testutil::WaitFor([&] {
    rt::Ptr<yfpool::File> next = MustOpen(path, kAppend);
    Write(next, "new\n");
    EXPECT_EQ(next->Close(), nullptr);
    return yfile::Exists(path);
  }, kEventLimit)) << "the handles went on writing to the moved file";
  EXPECT_EQ(yfile::GetContents(path), "new\n");
  EXPECT_TRUE(yfile::GetContents(moved).starts_with("old\n"));
  EXPECT_TRUE(testutil::WaitFor([&] { return DescriptorsOn(moved) == 0; }, kEventLimit)) << "the moved file stayed open";
}

// Rotation as a logger does it: lines through the pool, the file moved
// away (closed with the flag first every other time), lines again.
TEST_F(Pooled, RotationsLeaveNoDescriptorOpen) {
  const std::string path = At("rotated.log");
  constexpr int kRotations = 6;
  for (int r = 0; r < kRotations; ++r) {
    for (int line = 0; line < 3; ++line) {
      rt::Ptr<yfpool::File> f = MustOpen(path, kAppend);
      Write(f, std::to_string(r) + "\n");
      ASSERT_EQ(f->Close(line == 2 && r % 2 == 1), nullptr);
    }
    ASSERT_EQ(yfile::Rename(path, path + "." + std::to_string(r)), nullptr);
  }
  rt::Ptr<yfpool::File> last = MustOpen(path, kAppend);
  Write(last, "end\n");
  ASSERT_EQ(last->Close(), nullptr);

  for (int r = 0; r < kRotations; ++r) {
    const std::string rotated = path + "." + std::to_string(r);
    const std::string line = std::to_string(r) + "\n";
    EXPECT_EQ(yfile::GetContents(rotated), line + line + line);
    EXPECT_TRUE(testutil::WaitFor([&] { return DescriptorsOn(rotated) == 0; }, kEventLimit)) << rotated << " stayed open";
  }
  EXPECT_LE(DescriptorsOn(path), 1) << "more than the one idle handle";
  EXPECT_EQ(yfile::GetContents(path), "end\n");
}

// A handle closed with the flag gives its descriptor number back to the
// system; when the number is reused, neither the handle's expiry nor its
// failed update may close it.
TEST_F(Pooled, ClosedHandleNeverClosesItsDescriptorNumberAgain) {
  struct Case {
    std::string name;
    int flag;
    std::chrono::nanoseconds ttl;  // below 0: expired as soon as given back
    std::string want_err;
  };
  const std::string kept = At("kept");
  ASSERT_EQ(yfile::PutContents(kept, "kept"), nullptr);
  const Case cases[] = {
      {"expired", kAppend, -1ns, "<nil>"},
      {"updated", O_WRONLY | O_APPEND, 0ns, "seek " + At("updated") + ": bad file descriptor"},
  };
  for (const Case& c : cases) {
    const std::string path = At(c.name);
    ASSERT_EQ(yfile::PutContents(path, ""), nullptr);
    rt::Ptr<yfpool::File> f = MustOpen(path, c.flag, c.ttl);
    const int number = f->Fd();
    const int other = ::open(kept.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(f->Close(true), nullptr);
    ASSERT_EQ(::dup2(other, number), number);
    ::close(other);

    auto [next, err] = yfpool::Open(path, c.flag, 0666, c.ttl);
    EXPECT_EQ(testutil::ErrorText(err), c.want_err) << c.name;
    next = nullptr;
    f = nullptr;  // the last holder of the handle
    char buf[8] = {};
    EXPECT_EQ(::pread(number, buf, sizeof buf, 0), 4) << c.name << ": the reused number was closed";
    EXPECT_EQ(std::string(buf), "kept") << c.name;
    ::close(number);
  }
}

TEST_F(Pooled, ClosedPoolRefusesHandlesAndClosesThem) {
  const std::string path = At("closed");
  yfpool::Pool pool = yfpool::New(path, kAppend, 0666);
  auto [idle, e1] = pool.File();
  auto [out, e2] = pool.File();
  ASSERT_EQ(e1, nullptr);
  ASSERT_EQ(e2, nullptr);
  ASSERT_EQ(idle->Close(), nullptr);
  pool.Close();

  const rt::error err = out->Close();
  EXPECT_EQ(testutil::ErrorText(err), "pool is closed");
  EXPECT_EQ(yerror::Code(err), ycode::CodeInvalidOperation);
  EXPECT_TRUE(testutil::WaitFor([&] { return DescriptorsOn(path) == 0; }, kEventLimit)) << "handles of the closed pool stayed open";

  auto [later, e3] = pool.File();
  ASSERT_EQ(e3, nullptr);
  EXPECT_NE(later.get(), idle.get());
  Write(later, "late\n");
  EXPECT_EQ(yfile::GetContents(path), "late\n");
  EXPECT_EQ(testutil::ErrorText(later->Close()), "pool is closed");
}

TEST_F(Pooled, TasksShareOnePool) {
  const std::string path = At("shared.log");
  constexpr int kTasks = 4;
  constexpr int kLines = 200;
  std::vector<std::thread> tasks;
  for (int t = 0; t < kTasks; ++t) {
    tasks.emplace_back([&path, t] {
      const std::string line = std::string(20, static_cast<char>('a' + t)) + "\n";
      for (int i = 0; i < kLines; ++i) {
        auto [f, err] = yfpool::Open(path, kAppend, 0666);
        ASSERT_EQ(err, nullptr);
        ASSERT_EQ(f->Write(line).err, nullptr);
        ASSERT_EQ(f->Close(), nullptr);
      }
    });
  }
  for (std::thread& t : tasks) t.join();
  EXPECT_EQ(yfile::Size(path), kTasks * kLines * 21);
  EXPECT_LE(DescriptorsOn(path), kTasks);
}

}  // namespace
