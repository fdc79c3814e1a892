/*
 * Runs the escapers through the name table that templates use, so a wrong name or table entry
 * fails as well as a wrong output. The first two tests hold rows of an escaper name, one value and
 * the exact text expected, first for plain values and then for the safe-content types. Argument
 * lists of other lengths, nil interfaces and pointers have a test of their own, and the last two
 * tests call StripTags and DecodeCSS directly. The tests share no state.
 */
#include "internal/tmpl/html_escapers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/rt/rt.h"
#include "internal/tmpl/html_css.h"

namespace tmpl::html {
namespace {

// Calls the template function of that name as the pipeline calls it.
std::string Call(std::string_view name, std::vector<rt::Any> args) {
  // An unknown name records a failure without ending the test, so the rows after it still run. The
  // returned empty string alone would hide the mistake in a row that expects empty output, such as
  // the one for the comment escaper.
  for (const EscaperFunc& f : EscaperFuncs()) {
    if (f.name == name) return f.fn(args);
  }
  ADD_FAILURE() << "no escaper " << name;
  return "";
}

// The value is an rt::Any so that one table can mix strings, numbers, nil and typed content. The
// name is only a view and needs storage that outlives the row, which string literals have.
struct Case {
  std::string_view escaper;
  rt::Any value;
  std::string want;
};

// Outputs as Go 1.19's html/template writes them for the same value (with
// the fixes of its later releases).
TEST(HtmlEscapers, EachEscaperOnPlainText) {
  // The NUL row gives an explicit length because a bare literal would end at the NUL. Srcset
  // values are cut at commas: in "/a b.png 1x" the URL ends at the first blank, which leaves "
  // b.png 1x" as the descriptor, and its "." is neither blank nor alphanumeric, so the whole
  // candidate is replaced. The candidate " c d" passes and keeps its leading blank.
  const std::vector<Case> cases = {
      {"_html_template_htmlescaper", "<x>&'\"+", "&lt;x&gt;&amp;&#39;&#34;&#43;"},
      {"_html_template_htmlescaper", std::string("a\0b", 3), "a\uFFFDb"},
      {"_html_template_htmlescaper", 42, "42"},
      {"_html_template_attrescaper", "&amp;", "&amp;amp;"},
      {"_html_template_rcdataescaper", "</textarea>", "&lt;/textarea&gt;"},
      {"_html_template_nospaceescaper", "a b=c`d", "a&#32;b&#61;c&#96;d"},
      {"_html_template_nospaceescaper", "\uFDD0", "&#xfdd0;"},
      {"_html_template_commentescaper", "anything", ""},
      {"_html_template_htmlnamefilter", "Title", "title"},
      {"_html_template_htmlnamefilter", "onclick", "ZgotmplZ"},
      {"_html_template_htmlnamefilter", "href", "ZgotmplZ"},
      {"_html_template_htmlnamefilter", "a-b", "ZgotmplZ"},
      {"_html_template_htmlnamefilter", "", "ZgotmplZ"},
      {"_html_template_urlfilter", "javascript:alert(1)", "#ZgotmplZ"},
      {"_html_template_urlfilter", "HTTPS://x", "HTTPS://x"},
      {"_html_template_urlfilter", "mailto:x", "mailto:x"},
      {"_html_template_urlfilter", "/a:b", "/a:b"},
      {"_html_template_urlnormalizer", "http://x/a b?c=d", "http://x/a%20b?c=d"},
      {"_html_template_urlnormalizer", "a%20b%zz", "a%20b%25zz"},
      {"_html_template_urlescaper", "a b&c/d", "a%20b%26c%2fd"},
      {"_html_template_urlescaper", "\xc3\xa9'()", "%c3%a9%27%28%29"},
      {"_html_template_srcsetescaper", "a.png 1x, javascript:x 2x", "a.png 1x,#ZgotmplZ"},
      {"_html_template_srcsetescaper", "/a b.png 1x", "#ZgotmplZ"},
      {"_html_template_srcsetescaper", "/a b.png 1x, c d", "#ZgotmplZ, c d"},
      {"_html_template_srcsetescaper", "a.png 1x,b.png", "a.png 1x,b.png"},
      {"_html_template_jsstrescaper", "\"'&<>+/`\\ x", "\\u0022\\u0027\\u0026\\u003c\\u003e\\u002b\\/\\u0060\\\\ x"},
      {"_html_template_jsstrescaper", "\u2028\n\x01", "\\u2028\\n\\u0001"},
      {"_html_template_jsregexpescaper", "a.b", "a\\.b"},
      {"_html_template_jsregexpescaper", "", "(?:)"},
      {"_html_template_jsvalescaper", "<b>", "\"\\u003cb\\u003e\""},
      {"_html_template_jsvalescaper", 1, " 1 "},
      {"_html_template_jsvalescaper", true, " true "},
      {"_html_template_jsvalescaper", nullptr, " null "},
      {"_html_template_jsvalescaper", "\u2028", "\"\\u2028\""},
      {"_html_template_jsvalescaper", rt::AnyMap{{"b", rt::AnyList{1, "x"}}, {"a", nullptr}},
       "{\"a\":null,\"b\":[1,\"x\"]}"},
      {"_html_template_cssescaper", "a\"b;c", "a\\22 b\\3b c"},
      {"_html_template_cssescaper", "(", "\\28 "},
      {"_html_template_cssescaper", "\\", "\\\\"},
      {"_html_template_cssvaluefilter", "red", "red"},
      {"_html_template_cssvaluefilter", "expression(x)", "ZgotmplZ"},
      {"_html_template_cssvaluefilter", "Ex\\70ression", "ZgotmplZ"},
      {"_html_template_cssvaluefilter", "moz-binding", "ZgotmplZ"},
      {"_html_template_cssvaluefilter", "a--b", "ZgotmplZ"},
      {"_html_template_cssvaluefilter", "\\72 ed", "red"},
      {"_html_template_cssvaluefilter", "<b>", "ZgotmplZ"},
      {"_html_template_nospaceescaper", "", "ZgotmplZ"},
  };
  for (const Case& c : cases) {
    // EXPECT_EQ carries on after a mismatch, so the message names the escaper and the value to
    // tell the rows apart.
    EXPECT_EQ(Call(c.escaper, {c.value}), c.want) << c.escaper << " of " << rt::Sprintf("%#v", c.value);
  }
}

// A value of a safe-content type passes the escaper of its own kind and
// is escaped as text by the others.
TEST(HtmlEscapers, SafeContentKeepsItsKind) {
  // A kept kind does not always mean unchanged output. The attribute escaper strips the tags of
  // HTML and then escapes the quote but not "&", so "&amp;" is not doubled. The URL escaper
  // switches to normalising, so "%20" stays while the bare blank becomes "%20". The string escaper
  // leaves the backslash of a JSStr alone and still escapes its raw quote.
  const std::vector<Case> cases = {
      {"_html_template_htmlescaper", HTML{"<b>x</b>"}, "<b>x</b>"},
      {"_html_template_htmlescaper", CSS{"<b>"}, "&lt;b&gt;"},
      {"_html_template_attrescaper", HTML{"<b>a&amp;\"</b>"}, "a&amp;&#34;"},
      {"_html_template_rcdataescaper", HTML{"<b>&amp;</b>"}, "&lt;b&gt;&amp;&lt;/b&gt;"},
      {"_html_template_nospaceescaper", HTML{"<i>a b</i>"}, "a&#32;b"},
      {"_html_template_htmlnamefilter", HTMLAttr{"onclick=\"x\""}, "onclick=\"x\""},
      {"_html_template_urlfilter", URL{"javascript:ok()"}, "javascript:ok()"},
      {"_html_template_urlnormalizer", URL{"a b"}, "a%20b"},
      {"_html_template_urlescaper", URL{"a%20b c"}, "a%20b%20c"},
      {"_html_template_srcsetescaper", Srcset{"a.png 1x, b.png 2x"}, "a.png 1x, b.png 2x"},
      {"_html_template_srcsetescaper", URL{"a b,c"}, "a%20b%2cc"},
      {"_html_template_jsvalescaper", JS{"f()"}, "f()"},
      {"_html_template_jsvalescaper", JSStr{"a\\x"}, "\"a\\x\""},
      {"_html_template_jsstrescaper", JSStr{"a\\u0022\""}, "a\\u0022\\u0022"},
      {"_html_template_cssvaluefilter", CSS{"a;b"}, "a;b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Call(c.escaper, {c.value}), c.want) << c.escaper << " of " << rt::Sprintf("%#v", c.value);
  }
}

// Nil interfaces (a missing map entry) print as nothing; several
// arguments print as Go's Sprint prints them; pointers are followed.
TEST(HtmlEscapers, ArgumentsAreStringifiedAsGoDoes) {
  EXPECT_EQ(Call("_html_template_htmlescaper", {}), "");
  // A lone nil matches no safe-content type, so Stringify goes on to its printing loop, which
  // drops it and prints an empty list.
  EXPECT_EQ(Call("_html_template_htmlescaper", {rt::Any()}), "");
  // Sprint puts a blank between two operands when neither is a string, hence "1 2" here but "ab"
  // in the next check.
  EXPECT_EQ(Call("_html_template_htmlescaper", {1, 2}), "1 2");
  EXPECT_EQ(Call("_html_template_htmlescaper", {"a", rt::Any(), "b"}), "ab");
  rt::Ptr<HTML> safe = rt::New<HTML>(HTML{"<i>"});
  // The pointer is followed before the type is looked up, so the HTML kind is found and the markup
  // passes unescaped.
  EXPECT_EQ(Call("_html_template_htmlescaper", {safe}), "<i>");
  rt::Ptr<rt::Int> n = rt::New<rt::Int>(7);
  // With two arguments Stringify skips the safe-content lookup, and each pointer is followed on
  // its own before printing.
  EXPECT_EQ(Call("_html_template_htmlescaper", {n, n}), "7 7");
  // This function only joins its arguments, so "<" comes out unescaped.
  EXPECT_EQ(Call("_eval_args_", {"<", 1}), "<1");
}

TEST(HtmlEscapers, StripTagsKeepsTextOnly) {
  // The ">" inside the quoted title must not end the tag, and "<3" must not start one. The script
  // row shows that "<b>" within a script is neither kept as text nor read as a tag.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"plain", "plain"},
      {"<b>bold</b> text", "bold text"},
      {"<div title=\"1>2\">x</div>", "x"},
      {"I <3 Ponies!", "I <3 Ponies!"},
      {"a<!-- c -->b", "ab"},
      {"<script>var x = '<b>';</script>after", "after"},
      // Text up to the last "<" before the end tag is dropped with it.
      {"<textarea><b></textarea>t", "t"},
      {"<title>a</title>t", "at"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(StripTags(in), want) << in;
}

TEST(HtmlEscapers, DecodeCSSReadsEscapes) {
  // A blank after a hex escape ends it and is consumed, so "\41\42 C" gives "ABC". For "\110000"
  // the digits read are 11000, and the last "0" stays as text; the expected literal says the same,
  // since \U takes exactly eight digits. A surrogate becomes U+FFFD, and a lone backslash at the
  // end is dropped.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"abc", "abc"},
      {"\\A B", "\nB"},
      {"\\41\\42 C", "ABC"},
      {"\\\"x\\\\", "\"x\\"},
      // Beyond U+10FFFF: the escape ends a digit earlier.
      {"\\110000", "\U000110000"},
      {"\\d800", "\uFFFD"},
      {"a\\", "a"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(DecodeCSS(in), want) << in;
}

}  // namespace
}  // namespace tmpl::html
