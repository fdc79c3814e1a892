#include "cmd/yx/internal/utility/utils/download.h"

#include <fcntl.h>

#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "cmd/yx/internal/utility/mlog/mlog.h"
#include "cmd/yx/internal/utility/utils/http_client.h"
#include "errors/yerror/yerror.h"
#include "internal/rt/task.h"
#include "os/yfile/yfile.h"

namespace utils {
namespace {

constexpr std::chrono::seconds kProgressInterval{1};

// The one-shot channel between the download and its progress task: Send
// waits until the task has taken the count.
class CountHandoff {
 public:
  void Send(std::int64_t count) {
    std::unique_lock lock(mu_);
    count_ = count;
    cv_.notify_all();
    cv_.wait(lock, [&] { return taken_; });
  }
  // The count once sent, waiting for it at most wait.
  std::optional<std::int64_t> Take(std::chrono::nanoseconds wait) {
    std::unique_lock lock(mu_);
    if (!cv_.wait_for(lock, wait, [&] { return count_.has_value(); })) return std::nullopt;
    taken_ = true;
    cv_.notify_all();
    return count_;
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::optional<std::int64_t> count_;
  bool taken_ = false;
};

// The text of one progress line: the file's share of total, or nothing
// when total is 0 (an empty download has no share to show).
std::optional<std::string> PercentText(std::int64_t size, std::int64_t total) {
  if (total <= 0) return std::nullopt;
  const double share = static_cast<double>(size == 0 ? 1 : size) / static_cast<double>(total) * 100;
  return rt::Sprintf("%.0f%%", share);
}

// Prints the progress until the count arrives; a file that cannot be
// inspected skips that poll.
void doPrintDownloadPercent(const std::shared_ptr<CountHandoff>& handoff, const std::string& localPath,
                            std::int64_t total) {
  std::string last;
  for (std::chrono::nanoseconds wait{0};; wait = kProgressInterval) {
    if (handoff->Take(wait)) return;
    auto [info, err] = yfile::Stat(localPath);
    if (err) continue;
    std::optional<std::string> text = PercentText(info.Size(), total);
    if (text && *text != last) {
      mlog::Print(*text);
      last = *text;
    }
  }
}

rt::Result<std::int64_t> ContentLength(const HTTPResponse& head) {
  const std::optional<std::string> value = head.Header("Content-Length");
  std::int64_t total = -1;
  if (value) {
    const char* end = value->data() + value->size();
    auto [ptr, ec] = std::from_chars(value->data(), end, total);
    if (ec == std::errc() && ptr == end && total >= 0) return {total, nullptr};
  }
  const rt::error cause = value ? yerror::Newf("invalid Content-Length \"%s\"", *value)
                                : yerror::New("no Content-Length in the response");
  return {0, yerror::Wrap(cause, "retrieve Content-Length failed")};
}

// The GET of url into file: the byte count, and an error unless the
// server answered 200 with exactly total bytes.
rt::Result<std::int64_t> CopyBody(std::string_view url, const yfile::File& file, std::int64_t total) {
  std::int64_t copied = 0;
  auto [response, err] = HTTPGet(url, [&](std::string_view chunk) -> rt::error {
    auto [n, write_err] = file.Write(chunk);
    copied += n;
    return write_err;
  });
  if (err) return {copied, err};
  if (response.StatusCode != 200) {
    return {copied, yerror::Newf("the server answered with status %d", response.StatusCode)};
  }
  if (copied != total) {
    return {copied, yerror::Newf("received %d bytes of the %d announced", copied, total)};
  }
  return {copied, nullptr};
}

}  // namespace

rt::error HTTPDownloadFileWithPercent(std::string_view url, std::string_view localPath) {
  const auto start = std::chrono::steady_clock::now();
  const auto failed = [&](const rt::error& err) {
    return yerror::Wrapf(err, "download \"%s\" to \"%s\" failed", url, localPath);
  };
  auto [file, open_err] = yfile::OpenFile(localPath, O_RDWR | O_CREAT | O_TRUNC, yfile::DefaultPermOpen);
  if (open_err) return failed(open_err);
  auto [head, head_err] = HTTPHead(url);
  if (head_err) return failed(head_err);
  auto [total, length_err] = ContentLength(head);
  if (length_err) return failed(length_err);

  auto handoff = std::make_shared<CountHandoff>();
  rt::Go([handoff, path = std::string(localPath), total = total] { doPrintDownloadPercent(handoff, path, total); });
  auto [copied, copy_err] = CopyBody(url, file, total);
  handoff->Send(copied);
  if (copy_err) return failed(copy_err);

  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (seconds <= 60) {
    mlog::Printf("download completed in %.0fs", seconds);
  } else {
    mlog::Printf("download completed in %.0fm", seconds / 60);
  }
  return nullptr;
}

}  // namespace utils
