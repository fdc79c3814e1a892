#include "cmd/yx/internal/utility/utils/goimports.h"

#include <fcntl.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "internal/rt/context.h"
#include "internal/rt/env.h"
#include "internal/rt/format.h"
#include "os/yfile/yfile.h"
#include "os/yproc/yproc.h"
#include "text/ystr/ystr.h"

namespace utils {
namespace {

// Linux accepts at least this many bytes of arguments and environment
// together for a new program (its smallest ARG_MAX).
constexpr std::size_t kArgumentSpace = 128 * 1024;

// The temporary files of one batch, removed however the batch ends.
class TempFiles {
 public:
  TempFiles() = default;
  TempFiles(const TempFiles&) = delete;
  TempFiles& operator=(const TempFiles&) = delete;
  ~TempFiles() {
    for (const std::string& path : paths_) (void)yfile::Remove(path);
  }

  // Writes content to a new file beside target, named ".<name>.<n>.yxfmt";
  // its path, or empty text and the error. Being scratch, it is not
  // flushed to stable storage.
  rt::Result<std::string> Create(const std::string& target, const std::string& content) {
    static const std::uint64_t salt = static_cast<std::uint64_t>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    static std::atomic<std::uint64_t> counter{0};
    const std::string folder = yfile::Dir(target);
    if (rt::error err = yfile::Mkdir(folder)) return {"", err};
    rt::error err;
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::string path = yfile::Join(folder, "." + yfile::Basename(target) + "." + std::to_string(salt) +
                                                       "-" + std::to_string(counter.fetch_add(1)) + ".yxfmt");
      auto [file, open_err] = yfile::OpenFile(path, O_WRONLY | O_CREAT | O_EXCL, 0600);
      if (open_err) {
        err = open_err;
        if (!yfile::Exists(path)) break;  // not a clash of names
        continue;
      }
      paths_.push_back(path);
      if (auto [n, write_err] = file.Write(content); write_err) return {"", write_err};
      return {path, nullptr};
    }
    return {"", err};
  }

 private:
  std::vector<std::string> paths_;
};

// The members of one goimports run: indexes into the sources.
using Chunk = std::vector<std::size_t>;

// Splits the files so that each run's arguments fit beside the environment.
std::vector<Chunk> SplitIntoRuns(const std::vector<std::string>& temp_paths, const std::string& program) {
  std::size_t fixed = program.size() + 16 + 4 * sizeof(char*);
  for (const std::string& entry : rt::Environ()) fixed += entry.size() + 1 + sizeof(char*);
  const std::size_t space = fixed < kArgumentSpace / 2 ? kArgumentSpace - fixed : kArgumentSpace / 2;
  std::vector<Chunk> chunks;
  std::size_t used = 0;
  for (std::size_t i = 0; i < temp_paths.size(); ++i) {
    if (temp_paths[i].empty()) continue;
    const std::size_t cost = temp_paths[i].size() + 1 + sizeof(char*);
    if (chunks.empty() || (used + cost > space && !chunks.back().empty())) {
      chunks.emplace_back();
      used = 0;
    }
    chunks.back().push_back(i);
    used += cost;
  }
  return chunks;
}

// The whole content of the file, or the error that stopped the reading.
rt::Result<std::string> ReadAll(const std::string& path) {
  auto [file, err] = yfile::Open(path);
  if (err) return {"", err};
  std::string content;
  char buf[16384];
  for (;;) {
    auto [n, read_err] = file.Read(buf);
    if (read_err) return {"", read_err};
    if (n == 0) return {content, nullptr};
    content.append(buf, static_cast<std::size_t>(n));
  }
}

// Runs goimports over the chunk's files and records, per file, the lines
// of its report, each naming the target instead of the temporary file.
void RunChunk(const std::string& program, const Chunk& chunk, const std::vector<GoSource>& sources,
              const std::vector<std::string>& temp_paths, std::vector<Formatted>& results) {
  rt::Strings args{"-l", "-w"};
  for (std::size_t i : chunk) args.Append(temp_paths[i]);
  yproc::ProcessPtr process = yproc::NewProcess(program, args);
  auto output = std::make_shared<std::string>();
  auto report = std::make_shared<std::string>();
  process->Stdin = yproc::Stream::Buffer(std::make_shared<std::string>());
  process->Stdout = yproc::Stream::Buffer(output);
  process->Stderr = yproc::Stream::Buffer(report);
  const rt::error run_err = process->Run(rt::Background());
  if (!run_err) return;

  std::vector<std::string> lines(results.size());
  std::string unattributed;
  const rt::Strings report_lines = ystr::SplitAndTrim(*report, "\n");
  for (const std::string& line : report_lines) {
    bool attributed = false;
    for (std::size_t i : chunk) {
      if (line.find(temp_paths[i]) == std::string::npos) continue;
      if (!lines[i].empty()) lines[i] += '\n';
      lines[i] += ystr::Replace(line, temp_paths[i], sources[i].path);
      attributed = true;
      break;
    }
    if (!attributed) unattributed += (unattributed.empty() ? "" : "\n") + line;
  }
  // A report that names no file, or none at all, concerns the whole run.
  const std::string whole_run = unattributed.empty() ? run_err->Error() : unattributed;
  for (std::size_t i : chunk) {
    if (!lines[i].empty()) {
      results[i].err = rt::NewError(lines[i]);
    } else if (!unattributed.empty() || report_lines.Len() == 0) {
      results[i].err = rt::NewError(rt::Sprintf("goimports: %s", whole_run));
    }
  }
}

}  // namespace

std::vector<Formatted> FormatGoSources(const std::vector<GoSource>& sources) {
  std::vector<Formatted> results(sources.size());
  for (std::size_t i = 0; i < sources.size(); ++i) results[i].content = sources[i].content;
  if (sources.empty()) return results;

  const std::string program = yproc::SearchBinaryPath("goimports");
  if (program.empty()) {
    const rt::error err = rt::NewError("goimports not found in the folders of PATH");
    for (Formatted& result : results) result.err = err;
    return results;
  }

  TempFiles temps;
  std::vector<std::string> temp_paths(sources.size());
  for (std::size_t i = 0; i < sources.size(); ++i) {
    auto [path, err] = temps.Create(yfile::Abs(sources[i].path), sources[i].content);
    temp_paths[i] = path;
    results[i].err = err;
  }
  for (const Chunk& chunk : SplitIntoRuns(temp_paths, program)) {
    RunChunk(program, chunk, sources, temp_paths, results);
  }
  for (std::size_t i = 0; i < sources.size(); ++i) {
    if (results[i].err) continue;
    auto [formatted, err] = ReadAll(temp_paths[i]);
    if (err) {
      results[i].err = err;
    } else {
      results[i].content = std::move(formatted);
    }
  }
  return results;
}

}  // namespace utils
