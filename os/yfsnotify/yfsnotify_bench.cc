// Events per second on a burst of writes to 10000 files of one watched
// folder, delivered to one callback, against a bare inotify read loop over
// the same burst (the baseline: the kernel's events read and counted, with
// nothing done for them).
#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "os/yfsnotify/yfsnotify.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 10000;

// The folder of the burst with its files, open for writing.
class Burst {
 public:
  Burst() {
    std::string templ = (fs::temp_directory_path() / "yfsnotify_bench_XXXXXX").string();
    dir_ = ::mkdtemp(templ.data());
    for (int i = 0; i < kFiles; ++i) {
      fds_.push_back(::open((dir_ + "/f" + std::to_string(i)).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    }
  }
  ~Burst() {
    for (const int fd : fds_) ::close(fd);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  const std::string& dir() const { return dir_; }
  // One write to every file: one event each.
  void Write() const {
    for (const int fd : fds_) {
      if (::pwrite(fd, "x", 1, 0) != 1) std::abort();
    }
  }

 private:
  std::string dir_;
  std::vector<int> fds_;
};

void BM_BareInotifyBurst(benchmark::State& state) {
  const Burst burst;
  const int fd = ::inotify_init1(IN_CLOEXEC);
  ::inotify_add_watch(fd, burst.dir().c_str(), IN_CREATE | IN_MOVED_TO | IN_MODIFY | IN_DELETE | IN_DELETE_SELF |
                                                   IN_MOVED_FROM | IN_MOVE_SELF | IN_ATTRIB);
  alignas(inotify_event) char buf[64 * 1024];
  for (auto _ : state) {
    burst.Write();
    std::int64_t seen = 0;
    while (seen < kFiles) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
        seen += (e->mask & IN_MODIFY) ? 1 : 0;
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
    }
  }
  ::close(fd);
  state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_BareInotifyBurst)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WatcherBurst(benchmark::State& state) {
  const Burst burst;
  auto [w, err] = yfsnotify::New();
  if (err) {
    state.SkipWithError(err->Error().c_str());
    return;
  }
  const auto calls = std::make_shared<std::atomic<std::int64_t>>(0);
  static_cast<void>(w.Add(burst.dir(), [calls](const yfsnotify::EventPtr&) { ++*calls; }, false));
  std::int64_t want = 0;
  for (auto _ : state) {
    burst.Write();
    want += kFiles;
    while (calls->load() < want) std::this_thread::yield();
  }
  static_cast<void>(w.Close());
  state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_WatcherBurst)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
