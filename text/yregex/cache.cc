// The process-wide cache of compiled patterns and the compile errors in the
// words of Go's regexp package.

#include "text/yregex/cache.h"

#include <re2/re2.h>

#include <atomic>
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

struct Cache {
  std::shared_mutex mu;
  std::unordered_map<std::string, Owned, TextHash, std::equal_to<>> patterns;
  // Patterns displaced by a racing compilation of the same text: callers may
  // still hold them.
  std::vector<Owned> displaced;
  std::atomic<std::uint64_t> compiles{0};
};

// Lives until the process ends, like the patterns it holds.
Cache& TheCache() {
  static Cache* cache = new Cache();
  return *cache;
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

}  // namespace

rt::Result<Regexp> getRegexp(std::string_view pattern) {
  Cache& cache = TheCache();
  {
    std::shared_lock lock(cache.mu);
    if (auto it = cache.patterns.find(pattern); it != cache.patterns.end()) return {it->second.get(), nullptr};
  }
  // Compiled outside the lock: two callers missing the same pattern at once
  // both compile it, and the later store wins.
  auto [compiled, err] = Compile(pattern);
  if (err) return {nullptr, err};
  const re2::RE2* re = compiled.get();
  std::unique_lock lock(cache.mu);
  auto [it, inserted] = cache.patterns.try_emplace(std::string(pattern));
  if (!inserted) cache.displaced.push_back(std::move(it->second));
  it->second = std::move(compiled);
  return {re, nullptr};
}

std::uint64_t CompileCount() { return TheCache().compiles.load(std::memory_order_relaxed); }

}  // namespace yregex
