/*
 * Borrows rt::Quote's escapes and swaps the outer quotes for single ones; both quote characters
 * are answered beforehand because their escaping differs.
 */
#include "internal/json/quote.h"

#include "internal/rt/format.h"
#include "internal/rt/utf8.h"

namespace json::detail {

std::string QuoteChar(unsigned char c) {
  if (c == '\'') return "'\\''";
  if (c == '"') return "'\"'";
  std::string utf8;
  rt::AppendRune(utf8, c);
  std::string q = rt::Quote(utf8);
  q.front() = '\'';
  q.back() = '\'';
  return q;
}

}  // namespace json::detail
