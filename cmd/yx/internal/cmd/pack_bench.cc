// yx pack of a 200 MB folder of small and large files against
// tar -cf - <folder> | gzip -6 of the same folder, measured in the same
// run: wall time (as throughput) and the peak resident size of each.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "cmd/yx/internal/yxtest/yxtest.h"

namespace {

namespace fs = std::filesystem;

// Stays all zero when the process could not be spawned.
struct Measured {
  double seconds = 0;
  double peak_rss_mb = 0;  // of the process and the children it waited for
};

// Runs args in box.dir and waits for the end. args[0] must be a path, since posix_spawn does not
// search PATH.
Measured Measure(const yxtest::Sandbox& box, const std::vector<std::string>& args) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Reading standard input gives end of file at once, so a child that asks a question cannot hang
  // the run.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, box.dir.c_str());
  // argv and envp point into these copies, so both vectors must stay unchanged until posix_spawn
  // has returned.
  std::vector<std::string> argv_text = args, env_text = box.Environment();
  std::vector<char*> argv, envp;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = -1;
  Measured m;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    rusage usage{};
    // Unlike waitpid, wait4 also hands over the resource usage of this one child. The peak is that
    // of the largest single process, not a sum, so for the tar pipeline it is the largest of the
    // shell, tar and gzip.
    wait4(pid, &status, 0, &usage);
    m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Linux gives ru_maxrss in kilobytes: 51200 becomes 50 MB.
    m.peak_rss_mb = static_cast<double>(usage.ru_maxrss) / 1024.0;
  }
  posix_spawn_file_actions_destroy(&actions);
  return m;
}

// 2000 small text files of 1 to 16 KB and nine large files of 20 MB, half
// random bytes, half repeated text: about 200 MB in all.
std::int64_t MakeFolder(const std::string& root) {
  // The fixed seed gives the same folder in every run, which keeps results comparable.
  std::mt19937_64 random(42);
  std::int64_t total = 0;
  const std::string line = "the quick brown fox jumps over the lazy dog 0123456789\n";
  for (int i = 0; i < 2000; ++i) {
    const std::string folder = root + "/small/" + std::to_string(i % 20);
    fs::create_directories(folder);
    std::string text;
    // Sizes run from 1024 to 16383 bytes. Whole lines are appended until the size is reached, so a
    // file can end up to 58 bytes above it; total therefore counts the real text size.
    const std::size_t size = 1024 + random() % (15 * 1024);
    while (text.size() < size) text += line + std::to_string(random() % 1000) + "\n";
    std::ofstream(folder + "/f" + std::to_string(i) + ".txt", std::ios::binary) << text;
    total += static_cast<std::int64_t>(text.size());
  }
  fs::create_directories(root + "/large");
  std::string block(1 << 20, '\0');
  for (int i = 0; i < 9; ++i) {
    std::ofstream out(root + "/large/blob" + std::to_string(i) + ".bin", std::ios::binary);
    for (int mb = 0; mb < 20; ++mb) {
      // Blobs 0, 2, 4, 6 and 8 get random bytes, which gzip can hardly shrink; the four odd ones
      // get the repeated line, which shrinks well.
      if (i % 2 == 0) {
        // The block size is a multiple of 8, so whole words fill it with no rest.
        for (std::size_t b = 0; b + 8 <= block.size(); b += 8) {
          const std::uint64_t word = random();
          std::memcpy(block.data() + b, &word, 8);
        }
      } else {
        for (std::size_t b = 0; b < block.size(); ++b) block[b] = line[b % line.size()];
      }
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
      total += static_cast<std::int64_t>(block.size());
    }
  }
  return total;
}

void BM_PackAgainstTarGzip(benchmark::State& state) {
  yxtest::Sandbox box;
  // Built once, before the timed loop, so both tools read the same files in each iteration.
  const std::int64_t bytes = MakeFolder(box.Work() + "/data");
  double pack_s = 0, tar_s = 0, pack_rss = 0, tar_rss = 0;
  for (auto _ : state) {
    const Measured tar = Measure(box, {"/bin/sh", "-c", "/usr/bin/tar -cf - data | /usr/bin/gzip -6 > out.tar.gz"});
    // From the second iteration on, out.bin exists with content. Without -y the question would
    // read end of file, count as a refusal, and nothing would be packed.
    const Measured pack = Measure(box, {yxtest::Program(), "pack", "data", "out.bin", "-y"});
    // Only the pack time becomes the benchmark's own time; tar shows up in the counters alone.
    state.SetIterationTime(pack.seconds);
    pack_s += pack.seconds;
    tar_s += tar.seconds;
    pack_rss = std::max(pack_rss, pack.peak_rss_mb);
    tar_rss = std::max(tar_rss, tar.peak_rss_mb);
  }
  const double n = static_cast<double>(state.iterations());
  const double mb = static_cast<double>(bytes) / (1024.0 * 1024.0);
  // Size over mean time: 200 MB packed in 8 s over 2 iterations is 200 / (8 / 2) = 50 MB/s.
  state.counters["pack_MBps"] = mb / (pack_s / n);
  state.counters["tar_gzip_MBps"] = mb / (tar_s / n);
  state.counters["throughput_ratio"] = tar_s / pack_s;  // above 1: pack is faster
  state.counters["pack_rss_MB"] = pack_rss;
  state.counters["tar_gzip_rss_MB"] = tar_rss;
  state.counters["rss_ratio"] = pack_rss / tar_rss;
  // Compares the files left by the last iteration; below 1 means the pack is smaller than the tar
  // archive.
  state.counters["pack_size_ratio"] =
      static_cast<double>(fs::file_size(box.Work() + "/out.bin")) / static_cast<double>(fs::file_size(box.Work() + "/out.tar.gz"));
}
// UseManualTime makes the value given to SetIterationTime count instead of the loop's own time,
// which would include tar.
BENCHMARK(BM_PackAgainstTarGzip)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
