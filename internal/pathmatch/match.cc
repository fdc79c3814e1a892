#include "internal/pathmatch/pathmatch.h"

#include "internal/platform/platform.h"
#include "internal/rt/utf8.h"

namespace pathmatch {
namespace {

constexpr char kSep = platform::kPathSeparator;
#ifdef _WIN32
constexpr bool kEscapes = false;  // "\\" is the separator there
#else
constexpr bool kEscapes = true;
#endif

// A pattern is read as chunks: the stars in front of a run of other terms,
// and that run.
struct Chunk {
  bool star = false;
  std::string_view terms;
};

// Takes the next chunk off the front of pattern. A "*" inside a set does not
// end the run; an escaped character belongs to it.
Chunk NextChunk(std::string_view& pattern) {
  Chunk chunk;
  while (!pattern.empty() && pattern.front() == '*') {
    pattern.remove_prefix(1);
    chunk.star = true;
  }
  bool in_set = false;
  std::size_t i = 0;
  for (; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '\\' && kEscapes) {
      if (i + 1 < pattern.size()) ++i;
    } else if (c == '[') {
      in_set = true;
    } else if (c == ']') {
      in_set = false;
    } else if (c == '*' && !in_set) {
      break;
    }
  }
  chunk.terms = pattern.substr(0, i);
  pattern.remove_prefix(i);
  return chunk;
}

// One character of a set (escaped or not), taken off the front of terms.
// Malformed: nothing there, an unescaped "-" or "]", an undecodable byte, or
// nothing after it (a set must be closed).
bool SetChar(std::string_view& terms, char32_t& c) {
  if (terms.empty() || terms.front() == '-' || terms.front() == ']') return false;
  if (terms.front() == '\\' && kEscapes) {
    terms.remove_prefix(1);
    if (terms.empty()) return false;
  }
  const rt::DecodedRune r = rt::DecodeRune(terms);
  terms.remove_prefix(r.width);
  c = r.value;
  return !(r.value == rt::kRuneError && r.width == 1) && !terms.empty();
}

enum class Outcome { kMatched, kFailed, kMalformed };

// Matches the terms of one chunk against the front of name; on a match the
// rest of name is left in name. After a mismatch the terms are still read
// to the end, so that a malformed one is found whatever the name.
Outcome MatchTerms(std::string_view terms, std::string_view& name) {
  std::string_view s = name;
  bool failed = false;
  while (!terms.empty()) {
    if (s.empty()) failed = true;
    const char t = terms.front();
    if (t == '[') {
      char32_t c = 0;
      if (!failed) {
        const rt::DecodedRune r = rt::DecodeRune(s);
        c = r.value;
        s.remove_prefix(r.width);
      }
      terms.remove_prefix(1);
      bool negated = false;
      if (!terms.empty() && terms.front() == '^') {
        negated = true;
        terms.remove_prefix(1);
      }
      bool in_set = false;
      for (int ranges = 0;; ++ranges) {
        if (ranges > 0 && !terms.empty() && terms.front() == ']') {
          terms.remove_prefix(1);
          break;
        }
        char32_t lo = 0;
        if (!SetChar(terms, lo)) return Outcome::kMalformed;
        char32_t hi = lo;
        if (terms.front() == '-') {
          terms.remove_prefix(1);
          if (!SetChar(terms, hi)) return Outcome::kMalformed;
        }
        if (lo <= c && c <= hi) in_set = true;
      }
      if (in_set == negated) failed = true;
      continue;
    }
    if (t == '?') {
      if (!failed) {
        if (s.front() == kSep) failed = true;
        s.remove_prefix(rt::DecodeRune(s).width);
      }
      terms.remove_prefix(1);
      continue;
    }
    if (t == '\\' && kEscapes) {
      terms.remove_prefix(1);
      if (terms.empty()) return Outcome::kMalformed;
    }
    if (!failed) {
      if (terms.front() != s.front()) failed = true;
      s.remove_prefix(1);
    }
    terms.remove_prefix(1);
  }
  if (failed) return Outcome::kFailed;
  name = s;
  return Outcome::kMatched;
}

// Whether the chunks left in pattern are well formed.
bool WellFormed(std::string_view pattern) {
  while (!pattern.empty()) {
    std::string_view none;
    if (MatchTerms(NextChunk(pattern).terms, none) == Outcome::kMalformed) return false;
  }
  return true;
}

rt::Result<bool> Malformed() { return {false, ErrBadPattern()}; }

}  // namespace

const rt::error& ErrBadPattern() {
  static const rt::error* err = new rt::error(rt::NewError("syntax error in pattern"));
  return *err;
}

rt::Result<bool> Match(std::string_view pattern, std::string_view name) {
  while (!pattern.empty()) {
    const Chunk chunk = NextChunk(pattern);
    if (chunk.star && chunk.terms.empty()) {
      // A trailing star takes the rest of the name up to a separator.
      return {name.find(kSep) == std::string_view::npos, nullptr};
    }
    // The chunk at the current place; the last chunk must end the name.
    std::string_view rest = name;
    Outcome here = MatchTerms(chunk.terms, rest);
    if (here == Outcome::kMatched && (rest.empty() || !pattern.empty())) {
      name = rest;
      continue;
    }
    if (here == Outcome::kMalformed) return Malformed();
    bool advanced = false;
    if (chunk.star) {
      // The star takes one more character each time, never a separator.
      for (std::size_t i = 0; i < name.size() && name[i] != kSep; ++i) {
        rest = name.substr(i + 1);
        here = MatchTerms(chunk.terms, rest);
        if (here == Outcome::kMatched) {
          if (pattern.empty() && !rest.empty()) continue;
          name = rest;
          advanced = true;
          break;
        }
        if (here == Outcome::kMalformed) return Malformed();
      }
    }
    if (advanced) continue;
    if (!WellFormed(pattern)) return Malformed();
    return {false, nullptr};
  }
  return {name.empty(), nullptr};
}

}  // namespace pathmatch
