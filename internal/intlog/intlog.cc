/*
 * Builds and writes the lines of the internal debug log. PrintFunc checks the switch before it
 * calls its function, while WriteLine checks nothing and relies on its callers for that. WriteLine
 * puts the time, caller, trace id, content and optional stack into one string and hands it over as
 * a whole, so that a line is normally a single write.
 */
#include "internal/intlog/intlog.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "debug/ydebug/ydebug.h"

namespace intlog {
namespace {

const rt::Strings& Filters() {
  static const rt::Strings* filters = new rt::Strings{"/internal/intlog"};  // never destroyed
  return *filters;
}

// "2006-01-02 15:04:05.000" in local time.
std::string Now() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t secs = std::chrono::system_clock::to_time_t(now);
  // What is left of the milliseconds since the epoch after whole seconds, so 12345 ms gives 345.
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  localtime_r(&secs, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(millis));
  return buf;
}

std::string BaseName(const std::string& path) {
  // An empty path, as when no caller was found, gives "." as the file name.
  if (path.empty()) return ".";
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "{32 hex digits} " for a span with a trace id that is not all zero.
std::string TraceIdText(const rt::Context& ctx) {
  const auto span = rt::SpanFromContext(ctx);
  if (!span) return "";
  bool zero = true;
  for (auto b : span->trace_id) zero = zero && b == 0;
  if (zero) return "";
  static const char kHex[] = "0123456789abcdef";
  std::string out = "{";
  for (auto b : span->trace_id) {
    // High half first: the byte 0xab gives "ab".
    out += kHex[b >> 4];
    out += kHex[b & 0xf];
  }
  return out + "} ";
}

// Writes straight to the descriptor, past stdio's buffer, and goes on after a short write with the
// bytes that are left.
void WriteAll(const std::string& s) {
  const char* p = s.data();
  size_t left = s.size();
  while (left > 0) {
    const ssize_t n = ::write(STDOUT_FILENO, p, left);
    if (n < 0 && errno == EINTR) continue;
    // Any other failure drops the rest of the line, and the caller is not told.
    if (n <= 0) return;
    p += n;
    left -= static_cast<size_t>(n);
  }
}

}  // namespace

namespace detail {

void WriteLine(const rt::Context& ctx, std::string_view content, bool with_stack) {
  const ydebug::CallerInfo caller = ydebug::CallerWithFilter(Filters());
  std::string line = Now();
  line += " [INTE] ";
  line += BaseName(caller.path);
  line += ':';
  line += std::to_string(caller.line);
  line += ' ';
  line += TraceIdText(ctx);
  line += content;
  line += '\n';
  if (with_stack) {
    line += "Caller Stack:\n";
    line += ydebug::StackWithFilters(Filters());
  }
  WriteAll(line);
}

}  // namespace detail

void PrintFunc(const rt::Context& ctx, const std::function<std::string()>& f) {
  if (!utils::IsDebugEnabled()) return;
  const std::string content = f();
  if (content.empty()) return;
  detail::WriteLine(ctx, content, false);
}

}  // namespace intlog
