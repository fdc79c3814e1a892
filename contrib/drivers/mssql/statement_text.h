// The first rewrite of a statement for the SQL Server and Oracle dialects:
// each "?" outside literals becomes a numbered placeholder, and the double
// quotes the layer put around plain names are removed. Text literals,
// other quoted names and comments pass byte for byte.
//
//   mssql::NumberAndUnquote(R"(SELECT "id" FROM "t" WHERE a=? AND b='say "hi"?')", mssql::kSqlServerText);
//   // SELECT id FROM t WHERE a=@p1 AND b='say "hi"?'
//   mssql::NumberAndUnquote(R"(SELECT "my col" FROM t WHERE a=?)", mssql::kOracleText);
//   // SELECT "my col" FROM t WHERE a=:v1
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mssql {

// How a dialect writes placeholders and literals.
struct TextDialect {
  // The placeholder's text before its number: "@p" or ":v".
  std::string_view placeholder;
  // [name] is a quoted name (SQL Server).
  bool bracket_names = false;
  // Block comments nest (SQL Server).
  bool nested_comments = false;
  // q'[...]' and nq'{...}' are text literals (Oracle).
  bool q_quotes = false;
};

inline constexpr TextDialect kSqlServerText{"@p", true, true, false};
inline constexpr TextDialect kOracleText{":v", false, false, true};

// One piece of a statement: code, or a literal (a quoted text or name, a
// comment) kept byte for byte.
struct TextPiece {
  std::string_view text;
  bool literal = false;
};

// The pieces of sql in order; together they are sql. An open literal at
// the end runs to the end.
std::vector<TextPiece> SplitText(std::string_view sql, const TextDialect& dialect);

// Whether the name is one the layer quotes and the server reads unquoted
// as the same name: a letter or "_", then letters, digits and "_".
bool IsPlainName(std::string_view name);

// The statement trimmed, with every run of blanks, tabs and line breaks
// made one blank.
std::string CollapseBlanks(std::string_view sql);

// text as a quoted text literal, apostrophes doubled, so that it stays one
// literal whatever it holds.
std::string TextLiteral(std::string_view text);

// The number of a LIMIT clause's digits; none when it does not fit.
std::optional<std::int64_t> LimitNumber(std::string_view digits);

// sql with its "?" numbered 1, 2, ... and the quotes around plain names
// removed, both outside literals.
std::string NumberAndUnquote(std::string_view sql, const TextDialect& dialect);

}  // namespace mssql
