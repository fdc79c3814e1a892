// The process-wide cache of compiled patterns and the compile errors in the
// words of Go's regexp package.
//
// The shared table maps every pattern text that compiled to its compiled
// form behind a reader-writer lock. In front of it each thread keeps a small
// bounded table of the patterns it used last, so a repeated pattern is found
// without touching the lock or any memory that other threads write. The
// per-thread entries point at the shared table's own keys and patterns,
// which live until the process ends, so they never dangle.

#include "text/yregex/cache.h"

#include <re2/re2.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "errors/yerror/yerror.h"

namespace yregex {

namespace {

struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

using Owned = std::unique_ptr<const re2::RE2>;

// A pattern text, viewed in the shared table's key, and its compiled form;
// an empty entry holds no pattern.
struct Entry {
  std::string_view pattern;
  Regexp re = nullptr;

  bool Holds(std::string_view text) const { return re && pattern == text; }
};

struct Cache {
  std::shared_mutex mu;
  // Entries are never erased, so the keys stay where they are.
  std::unordered_map<std::string, Owned, TextHash, std::equal_to<>> patterns;
  // Patterns displaced by a racing compilation of the same text: callers and
  // the per-thread tables may still hold them.
  std::vector<Owned> displaced;
  std::atomic<std::uint64_t> compiles{0};
};

// Lives until the process ends, like the patterns it holds.
Cache& TheCache() {
  static Cache* cache = new Cache();
  return *cache;
}

// What this thread used last: the latest pattern, checked before anything
// is hashed, and sets of four entries, the set chosen by a hash of the text,
// the newest entry of a set first. A pattern pushed out of its set is fetched
// from the shared table again. Trivially destructible, so a thread pays
// nothing to start or end with them.
using RecentSet = std::array<Entry, 4>;
constexpr int kRecentSetBits = 5;
thread_local Entry latest;
thread_local std::array<RecentSet, std::size_t{1} << kRecentSetBits> recent;

std::uint64_t WordAt(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// The set of a pattern text: a hash over its 8-byte words (the last one
// overlapping the one before), each word mixed on its own and the results
// summed, so that the set is known soon after the text is read.
RecentSet& RecentSetOf(std::string_view text) {
  constexpr std::uint64_t kMix = 0x9E3779B97F4A7C15;
  constexpr std::size_t kWord = sizeof(std::uint64_t);
  const std::size_t size = text.size();
  std::uint64_t hash = size * kMix;
  std::size_t at = 0;
  for (; at + kWord <= size; at += kWord) hash += (WordAt(text.data() + at) ^ at) * kMix;
  if (size >= kWord) {
    if (at < size) hash += (WordAt(text.data() + size - kWord) ^ at) * kMix;
  } else {
    std::uint64_t tail = 0;
    for (const char c : text) tail = tail << 8 | static_cast<unsigned char>(c);
    hash += tail * kMix;
  }
  return recent[static_cast<std::size_t>(hash >> (64 - kRecentSetBits))];
}

// Puts entry first in set, dropping the oldest, and makes it the latest.
Regexp Remember(RecentSet& set, Entry entry) {
  std::move_backward(set.begin(), set.end() - 1, set.end());
  set.front() = latest = entry;
  return entry.re;
}

std::string_view GoErrorCode(re2::RE2::ErrorCode code) {
  switch (code) {
    case re2::RE2::ErrorBadEscape: return "invalid escape sequence";
    case re2::RE2::ErrorBadCharClass: return "invalid character class";
    case re2::RE2::ErrorBadCharRange: return "invalid character class range";
    case re2::RE2::ErrorMissingBracket: return "missing closing ]";
    case re2::RE2::ErrorMissingParen: return "missing closing )";
    case re2::RE2::ErrorUnexpectedParen: return "unexpected )";
    case re2::RE2::ErrorTrailingBackslash: return "trailing backslash at end of expression";
    case re2::RE2::ErrorRepeatArgument: return "missing argument to repetition operator";
    case re2::RE2::ErrorRepeatSize: return "invalid repeat count";
    case re2::RE2::ErrorRepeatOp: return "invalid nested repetition operator";
    case re2::RE2::ErrorBadPerlOp: return "invalid or unsupported Perl syntax";
    case re2::RE2::ErrorBadUTF8: return "invalid UTF-8";
    case re2::RE2::ErrorBadNamedCapture: return "invalid named capture";
    case re2::RE2::ErrorPatternTooLarge: return "expression too large";
    default: return "regexp/syntax: internal error";
  }
}

std::string SyntaxErrorText(std::string_view code, std::string_view expr) {
  std::string text = "error parsing regexp: ";
  text.append(code).append(": `").append(expr).append("`");
  return text;
}

// The text of a pattern that does not compile, or empty text. Go refuses a
// group name used twice, which RE2 lets through.
std::string SyntaxError(const re2::RE2& re, std::string_view pattern) {
  if (!re.ok()) {
    std::string_view expr = re.error_arg();
    const auto code = re.error_code();
    if (expr.empty() && (code == re2::RE2::ErrorBadUTF8 || code == re2::RE2::ErrorPatternTooLarge)) {
      expr = pattern;
    }
    return SyntaxErrorText(GoErrorCode(code), expr);
  }
  std::set<std::string_view> names;
  for (const auto& [index, name] : re.CapturingGroupNames()) {
    if (!names.insert(name).second) return SyntaxErrorText("invalid named capture", "(?P<" + name + ">");
  }
  return "";
}

rt::Result<Owned> Compile(std::string_view pattern) {
  re2::RE2::Options options;
  options.set_log_errors(false);
  auto re = std::make_unique<const re2::RE2>(re2::StringPiece(pattern.data(), pattern.size()), options);
  TheCache().compiles.fetch_add(1, std::memory_order_relaxed);
  if (std::string text = SyntaxError(*re, pattern); !text.empty()) {
    return {nullptr, yerror::Wrapf(rt::NewError(std::move(text)), "regexp.Compile failed for pattern \"%s\"",
                                   std::string(pattern))};
  }
  return {std::move(re), nullptr};
}

// The pattern from the shared table, compiled and stored there on a miss,
// and remembered in the thread's set. Kept out of line, so that a hit in
// the thread's own table runs without this path's stack frame.
[[gnu::noinline]] rt::Result<Regexp> FromSharedTable(std::string_view pattern, RecentSet& set) {
  Cache& cache = TheCache();
  {
    std::shared_lock lock(cache.mu);
    if (auto it = cache.patterns.find(pattern); it != cache.patterns.end()) {
      return {Remember(set, Entry{it->first, it->second.get()}), nullptr};
    }
  }
  // Compiled outside the lock: two callers missing the same pattern at once
  // both compile it, and the later store wins.
  auto compiled = Compile(pattern);
  if (compiled.err) return {nullptr, std::move(compiled.err)};
  std::unique_lock lock(cache.mu);
  auto stored = cache.patterns.try_emplace(std::string(pattern));
  Owned& re = stored.first->second;
  if (!stored.second) cache.displaced.push_back(std::move(re));
  re = std::move(compiled.value);
  return {Remember(set, Entry{stored.first->first, re.get()}), nullptr};
}

}  // namespace

rt::Result<Regexp> getRegexp(std::string_view pattern) {
  if (latest.Holds(pattern)) return {latest.re, nullptr};
  RecentSet& set = RecentSetOf(pattern);
  for (const Entry& entry : set) {
    if (entry.Holds(pattern)) {
      latest = entry;
      return {entry.re, nullptr};
    }
  }
  return FromSharedTable(pattern, set);
}

std::uint64_t CompileCount() { return TheCache().compiles.load(std::memory_order_relaxed); }

}  // namespace yregex
