/*
 * Guesses a text's format by trying tests in a fixed order, where the first success decides. JSON
 * is settled by real validation; the other formats are told apart by regular expressions that
 * recognise typical lines without parsing them. The patterns overlap, so the order of the tests
 * and the patterns that rule a format out are part of the result. Text that fits nothing gives an
 * empty name.
 */
#include <re2/re2.h>

#include "encoding/yjson/loading.h"
#include "internal/json/json.h"

namespace yjson::detail {
namespace {

// Patterns over the text's bytes, each one read as a character, so that
// bytes that are no UTF-8 still match "." and "\S" as any other character.
struct Patterns {
  static RE2::Options Latin1() {
    RE2::Options o;
    o.set_encoding(RE2::Options::EncodingLatin1);
    o.set_log_errors(false);
    return o;
  }
  const RE2 xml{R"(^<.+>[\S\s]+<.+>\s*$)", Latin1()};
  const RE2 toml_multiline_basic{R"([\n\r]*[\s\t\w\-\."]+\s*=\s*"""[\s\S]+""")", Latin1()};
  const RE2 toml_multiline_literal{R"([\n\r]*[\s\t\w\-\."]+\s*=\s*'''[\s\S]+''')", Latin1()};
  const RE2 yaml[4] = {RE2(R"(^[\n\r]*[\w\-\s\t]+\s*:\s*".+")", Latin1()),
                       RE2(R"(^[\n\r]*[\w\-\s\t]+\s*:\s*\w+)", Latin1()),
                       RE2(R"([\n\r]+[\w\-\s\t]+\s*:\s*".+")", Latin1()),
                       RE2(R"([\n\r]+[\w\-\s\t]+\s*:\s*\w+)", Latin1())};
  const RE2 ini_comment_first{R"(^[\s\t\n\r]*;.+)", Latin1()};
  const RE2 ini_comment{R"([\s\t\n\r]+;.+)", Latin1()};
  const RE2 dotted_key{R"([\n\r]+[\s\t\w\-]+\.[\s\t\w\-]+\s*=\s*.+)", Latin1()};
  const RE2 quoted_value{R"([\n\r]*[\s\t\w\-\."]+\s*=\s*".+")", Latin1()};
  const RE2 word_value{R"([\n\r]*[\s\t\w\-\."]+\s*=\s*\w+)", Latin1()};
  const RE2 section{R"(\[[\w\.]+\])", Latin1()};
};

const Patterns& P() {
  // Compiled once, on the first call, and never destroyed, so the patterns stay usable while other
  // statics are torn down at exit.
  static const Patterns* p = new Patterns();
  return *p;
}

bool Any(std::string_view text, const RE2* patterns, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (RE2::PartialMatch(text, patterns[i])) return true;
  }
  return false;
}

bool Has(std::string_view text, const RE2& pattern) { return RE2::PartialMatch(text, pattern); }

}  // namespace

std::string SniffType(std::string_view text) {
  const Patterns& p = P();
  if (json::Valid(rt::BytesOf(text))) return "json";
  if (Has(text, p.xml)) return "xml";
  const bool key_value = Has(text, p.quoted_value) || Has(text, p.word_value);
  // A multi-line TOML string may hold lines that look like YAML: in a = """ followed by b: c"""
  // the second line matches a yaml pattern, so the triple quotes must rule YAML out first.
  if (!Has(text, p.toml_multiline_basic) && !Has(text, p.toml_multiline_literal) && Any(text, p.yaml, 4)) {
    return "yaml";
  }
  // A semicolon comment or a dotted key on a later line rules TOML out and leaves the text to the
  // ini and properties tests.
  if (!Has(text, p.ini_comment_first) && !Has(text, p.ini_comment) && !Has(text, p.dotted_key) && key_value) {
    return "toml";
  }
  if (Has(text, p.section) && key_value) return "ini";
  // Only unquoted values count here: ";x" followed by k="v" has no section and no word value, so
  // it ends with the empty name.
  if (Has(text, p.word_value)) return "properties";
  return "";
}

}  // namespace yjson::detail
