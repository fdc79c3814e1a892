// Case conversion: camel case, delimited (snake, kebab) case and snake case
// from the capitals of a camel-case text.

#include <re2/re2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "internal/utils/text.h"
#include "text/ystr/ystr.h"

namespace ystr {

namespace {

// The word-boundary patterns, compiled once on first use; they are fixed
// texts, so a failure to compile them is a broken build.
struct WordPatterns {
  // An optional letter, a run of digits, an optional letter.
  re2::RE2 number_sequence{R"(([a-zA-Z]{0,1})(\d+)([a-zA-Z]{0,1}))"};
  // A run of capitals followed by small letters, digits or underscores, or
  // the empty end of the text.
  re2::RE2 first_camel_case_start{R"(([A-Z]+)([A-Z]?[_a-z\d]+)|$)"};
  // The shortest prefix, then an optional underscore and a run of capitals
  // that ends the text.
  re2::RE2 first_camel_case_end{R"(([\w\W]*?)([_]?[A-Z]+)$)"};

  WordPatterns() {
    for (const re2::RE2* re : {&number_sequence, &first_camel_case_start, &first_camel_case_end}) {
      if (!re->ok()) {
        std::fprintf(stderr, "ystr: pattern %s does not compile: %s\n", re->pattern().c_str(),
                     re->error().c_str());
        std::abort();
      }
    }
  }
};

const WordPatterns& Patterns() {
  static const WordPatterns* patterns = new WordPatterns();
  return *patterns;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsWordSeparator(char c) { return c == ' ' || c == '-' || c == '.' || c == '_'; }

// A text as RE2 reads it; an empty view gets a real address so that a group
// matching the empty text is told apart from one that took no part.
re2::StringPiece Piece(std::string_view s) { return s.data() ? re2::StringPiece(s) : re2::StringPiece(""); }

// Puts a blank between a digit run and a letter on either side of it:
// "SQLServer2Db" -> "SQLServer 2 Db". A letter that ends one match cannot
// start the next, so "a1b2c" -> "a 1 b2 c".
std::string AddWordBoundariesToNumbers(std::string_view s) {
  if (std::none_of(s.begin(), s.end(), IsDigit)) return std::string(s);
  const re2::RE2& re = Patterns().number_sequence;
  const re2::StringPiece text = Piece(s);
  std::string out;
  out.reserve(s.size() + 8);
  std::size_t pos = 0;
  re2::StringPiece groups[4];
  while (pos < text.size() && re.Match(text, pos, text.size(), re2::RE2::UNANCHORED, groups, 4)) {
    const std::size_t begin = groups[0].data() - text.data();
    out.append(s.substr(pos, begin - pos));
    if (!groups[1].empty()) out.append(groups[1].data(), groups[1].size()).push_back(' ');
    out.append(groups[2].data(), groups[2].size());
    if (!groups[3].empty()) out.append(" ").append(groups[3].data(), groups[3].size());
    pos = begin + groups[0].size();
  }
  out.append(s.substr(pos));
  return out;
}

std::string_view TrimBlanks(std::string_view s) {
  const std::size_t first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

std::string ToCamelInitCase(std::string_view s, bool init_case) {
  const std::string bounded = AddWordBoundariesToNumbers(s);
  const std::string_view text = TrimBlanks(bounded);
  std::string out;
  out.reserve(text.size());
  bool cap_next = init_case;
  for (const char c : text) {
    if (utils::IsLetterUpper(c) || IsDigit(c)) {
      out.push_back(c);
    } else if (utils::IsLetterLower(c)) {
      out.push_back(cap_next ? static_cast<char>(c - 'a' + 'A') : c);
    }
    cap_next = IsWordSeparator(c);
  }
  return out;
}

bool CaseChangesAt(std::string_view s, std::size_t i) {
  if (i + 1 >= s.size()) return false;
  const char c = s[i], next = s[i + 1];
  return (utils::IsLetterUpper(c) && utils::IsLetterLower(next)) ||
         (utils::IsLetterLower(c) && utils::IsLetterUpper(next));
}

}  // namespace

std::string CaseCamel(std::string_view s) { return ToCamelInitCase(s, true); }

std::string CaseCamelLower(std::string_view s) {
  if (s.empty()) return std::string(s);
  std::string first_lowered(s);
  if (utils::IsLetterUpper(first_lowered[0])) first_lowered[0] = static_cast<char>(first_lowered[0] - 'A' + 'a');
  return ToCamelInitCase(first_lowered, false);
}

std::string CaseSnake(std::string_view s) { return CaseDelimited(s, '_'); }
std::string CaseSnakeScreaming(std::string_view s) { return CaseDelimitedScreaming(s, '_', true); }
std::string CaseKebab(std::string_view s) { return CaseDelimited(s, '-'); }
std::string CaseKebabScreaming(std::string_view s) { return CaseDelimitedScreaming(s, '-', true); }
std::string CaseDelimited(std::string_view s, char del) { return CaseDelimitedScreaming(s, del, false); }

std::string CaseDelimitedScreaming(std::string_view s, char del, bool screaming) {
  const std::string bounded = AddWordBoundariesToNumbers(s);
  const std::string_view text = TrimBlanks(bounded);
  std::string out;
  out.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (i > 0 && CaseChangesAt(text, i) && !out.empty() && out.back() != del) {
      if (utils::IsLetterUpper(c)) {
        out.push_back(del);
        out.push_back(c);
      } else {
        out.push_back(c);
        out.push_back(del);
      }
    } else if (IsWordSeparator(c)) {
      out.push_back(del);
    } else {
      out.push_back(c);
    }
  }
  return screaming ? ToUpper(out) : ToLower(out);
}

std::string CaseSnakeFirstUpper(std::string_view word, std::string_view underscore) {
  if (std::any_of(underscore.begin(), underscore.end(), utils::IsLetterUpper)) return std::string(word);
  const WordPatterns& patterns = Patterns();
  std::string out(word);

  // A text that ends in capitals: the final run becomes a word of its own.
  re2::StringPiece end[3];
  if (patterns.first_camel_case_end.Match(Piece(out), 0, out.size(), re2::RE2::UNANCHORED, end, 3)) {
    const std::size_t run_at = end[2].data() - out.data();
    const std::string run = utils::TrimLeft(ToLower(std::string_view(end[2].data(), end[2].size())), underscore);
    out = out.substr(0, run_at) + std::string(underscore) + run;
  }

  // Each run of capitals followed by small letters: "SQLS" -> "sql_s".
  // Every pass lowers at least one capital, so the loop ends.
  re2::StringPiece start[2];
  while (patterns.first_camel_case_start.Match(Piece(out), 0, out.size(), re2::RE2::UNANCHORED, start, 2) &&
         !start[1].empty()) {
    const std::string capitals(start[1].data(), start[1].size());
    const std::string lowered = ToLower(capitals);
    const std::string words = lowered.substr(0, lowered.size() - 1) + std::string(underscore) + lowered.back();
    out = Replace(out, capitals, words, 1);
  }
  return utils::TrimLeft(out, underscore);
}

}  // namespace ystr
