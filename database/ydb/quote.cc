/*
 * Turns names and comma-separated lists into quoted SQL text, and reads a table name back out of
 * such text. The free functions build on each other: doQuoteTableName puts the prefix in and hands
 * each name to doQuoteString, which cuts it into dotted parts for doQuoteWord. The Core methods
 * supply the quote characters and prefix of the outer object, or of the core itself when db() is
 * null. Expressions such as COUNT(1) are not plain words and pass through unquoted.
 */
#include "database/ydb/quote.h"

#include <string>
#include <vector>

#include "database/ydb/db.h"
#include "internal/utils/text.h"
#include "text/ystr/ystr.h"
#include "util/yconv/yconv.h"

namespace ydb {
namespace {

bool isAsciiWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// An empty text fails, which is the + of both patterns; doQuoteWord relies on it to return an
// empty word without quotes.
bool allOf(std::string_view s, bool (*ok)(char)) {
  if (s.empty()) return false;
  for (char c : s) {
    if (!ok(c)) return false;
  }
  return true;
}

std::string join(const std::vector<std::string>& parts, std::string_view sep) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += sep;
    out += parts[i];
  }
  return out;
}

// Plain split: every piece kept as it is.
std::vector<std::string> splitPlain(std::string_view s, char sep) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // The loop runs one step past the end to take the last piece. Even an empty text gives one
  // piece, so front() and back() are valid on the result.
  for (std::size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == sep) {
      parts.emplace_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

bool equalFoldNull(std::string_view s) {
  // Setting bit 0x20 folds an ASCII capital onto its small letter: 'N' is 0x4E and becomes 0x6E,
  // 'n'.
  return s.size() == 4 && (s[0] | 0x20) == 'n' && (s[1] | 0x20) == 'u' && (s[2] | 0x20) == 'l' &&
         (s[3] | 0x20) == 'l';
}

}  // namespace

bool matchQuoteWordReg(std::string_view word) {
  return allOf(word, [](char c) { return isAsciiWordChar(c) || c == '-'; });
}

bool matchRegularFieldNameRegPattern(std::string_view name) {
  return allOf(name, [](char c) { return isAsciiWordChar(c) || c == '-' || c == '.'; });
}

const rt::Strings& structTagPriority() {
  // Built once on first use and never deleted, so the reference stays valid while other statics
  // are destroyed at exit.
  static const rt::Strings* priority = [] {
    auto* p = new rt::Strings{"orm"};
    p->Append(yconv::StructTagPriority());
    return p;
  }();
  return *priority;
}

std::string doQuoteWord(std::string_view word, std::string_view left, std::string_view right) {
  const std::string quotes = std::string(left) + std::string(right);
  // The search for quote characters matters when a quote is itself a letter, digit, _ or -; other
  // quotes already fail the word pattern.
  if (!matchQuoteWordReg(word) || (!quotes.empty() && word.find_first_of(quotes) != std::string_view::npos)) {
    return std::string(word);
  }
  std::string out;
  out.reserve(left.size() + word.size() + right.size());
  return out.append(left).append(word).append(right);
}

std::string doQuoteString(std::string_view s, std::string_view left, std::string_view right) {
  // One plain word, the common case, is quoted as a word.
  if (!s.empty() && matchQuoteWordReg(s) && !equalFoldNull(s)) return doQuoteWord(s, left, right);
  std::vector<std::string> items = utils::SplitAndTrim(s, ",");
  for (std::string& item : items) {
    std::vector<std::string> words = utils::SplitAndTrim(item, " ");
    std::vector<std::string> parts = splitPlain(utils::Trim(words[0]), '.');
    if (parts.size() == 1) {
      // NULL in either letter case stays bare when it stands alone; in u.null it is a column and
      // is quoted.
      if (!equalFoldNull(parts[0])) parts[0] = doQuoteWord(parts[0], left, right);
    } else {
      parts.front() = doQuoteWord(parts.front(), left, right);
      parts.back() = doQuoteWord(parts.back(), left, right);
    }
    words[0] = join(parts, ".");
    item = join(words, " ");
  }
  return join(items, ",");
}

std::string doQuoteTableName(std::string_view table, std::string_view prefix, std::string_view left,
                             std::string_view right) {
  // Going through doQuoteString lets a prefix hold a dot: prefix "db.t_" and table "user" give
  // db.t_user, quoted as two parts.
  if (!table.empty() && matchQuoteWordReg(table)) {
    // A name equal to the prefix does not count as prefixed: with t_, the table t_ becomes t_t_,
    // while t_user stays.
    const bool prefixed = table.size() > prefix.size() && table.starts_with(prefix);
    return doQuoteString(prefixed ? std::string(table) : std::string(prefix) + std::string(table), left, right);
  }
  const std::string quotes = std::string(left) + std::string(right);
  std::vector<std::string> items = utils::SplitAndTrim(table, ",");
  for (std::string& item : items) {
    std::vector<std::string> words = utils::SplitAndTrim(item, " ");
    // Old quotes come off before the prefix goes in, since the prefix belongs inside them. This
    // trim takes the outermost quotes; the loop below takes those next to the dots.
    std::vector<std::string> parts = splitPlain(utils::Trim(words[0], quotes), '.');
    for (std::string& part : parts) part = utils::Trim(part, quotes);
    std::string& name = parts.back();
    if (!(name.size() > prefix.size() && name.starts_with(prefix))) name.insert(0, prefix);
    words[0] = doQuoteString(join(parts, "."), left, right);
    item = join(words, " ");
  }
  return join(items, ",");
}

std::string Core::QuoteWord(std::string_view s) {
  // Blanks come off first, because doQuoteWord returns a word with blanks around it unquoted.
  const std::string word = utils::Trim(s);
  if (word.empty()) return word;
  const auto [left, right] = (db() ? db() : this)->GetChars();
  return doQuoteWord(word, left, right);
}

std::string Core::QuoteString(std::string_view s) {
  const auto [left, right] = (db() ? db() : this)->GetChars();
  return doQuoteString(s, left, right);
}

std::string Core::QuotePrefixTableName(std::string_view table) {
  DB* outer = db() ? db() : this;
  const auto [left, right] = outer->GetChars();
  return doQuoteTableName(table, outer->GetPrefix(), left, right);
}

std::string Core::guessPrimaryTableName(std::string_view table) {
  if (table.empty()) return {};
  // A plain name is its own primary table.
  if (matchQuoteWordReg(table)) return std::string(table);
  const std::vector<std::string> items = utils::SplitAndTrim(table, ",");
  if (items.empty()) return {};
  const std::vector<std::string> words = utils::SplitAndTrim(items[0], " ");
  const std::vector<std::string> parts = utils::SplitAndTrim(words[0], ".");
  if (parts.empty()) return {};
  std::string name = parts.size() >= 2 ? parts[1] : parts[0];
  const auto [left, right] = (db() ? db() : this)->GetChars();
  if (!left.empty() || !right.empty()) name = ystr::Trim(name, left + right);
  // A subquery such as (SELECT id FROM user) AS t is cut down to "(SELECT", whose bracket fails
  // the pattern, so the result is empty.
  return matchRegularFieldNameRegPattern(name) ? name : std::string();
}

}  // namespace ydb
