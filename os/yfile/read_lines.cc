/*
 * Hands a file to a callback line by line out of one fixed buffer, in which start to end marks the
 * bytes read but not yet handed out. Each line is a view into that buffer, which later reads
 * overwrite, so f must copy what it keeps.
 */
#include <cstring>
#include <memory>

#include "os/yfile/yfile.h"

namespace yfile {
namespace {

// A line and its end must fit into this many bytes.
constexpr std::size_t kLineBuffer = 65536;

std::string_view WithoutCR(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

}  // namespace

rt::error ReadLines(std::string_view path, const std::function<rt::error(std::string_view line)>& f) {
  auto [file, err] = Open(path);
  if (err) return err;
  const std::unique_ptr<char[]> buf(new char[kLineBuffer]);
  std::size_t start = 0, end = 0;
  for (;;) {
    const std::string_view pending(buf.get() + start, end - start);
    const std::size_t nl = pending.find('\n');
    if (nl != std::string_view::npos) {
      if (rt::error e = f(WithoutCR(pending.substr(0, nl)))) return e;
      start += nl + 1;
      continue;
    }
    // Moves the unfinished line to the front to make room for the next read; the two ranges may
    // overlap, hence memmove.
    if (start > 0) {
      std::memmove(buf.get(), buf.get() + start, pending.size());
      end = pending.size();
      start = 0;
    }
    if (end == kLineBuffer) return nullptr;  // a line too long ends the reading
    auto [n, read_err] = file.Read(std::span<char>(buf.get() + end, kLineBuffer - end));
    if (read_err) return nullptr;
    if (n == 0) {
      // A last line without a newline is still passed on.
      if (end > 0) return f(WithoutCR(std::string_view(buf.get(), end)));
      return nullptr;
    }
    end += static_cast<std::size_t>(n);
  }
}

}  // namespace yfile
