/*
 * Feeds short pieces of template text to the HTML context tracker and checks the context it ends
 * in, the text it writes back and the errors it reports. Most cases start from a default Context
 * and go through EscapeTextNode, either by way of After, which keeps only the context, or directly
 * when the rewritten text matters. The last two tests build a Context by hand, because they need a
 * state to start from rather than text that leads there. Expected contexts are compared in their
 * printed form, so a change to Context::String shows up here as well as a change to the
 * transitions.
 */
#include "internal/tmpl/html_transition.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tmpl::html {
namespace {

// Starts from the default Context, as at the top of a template, and drops the rewritten text and
// the changed flag. Tests that check those two call EscapeTextNode themselves.
Context After(std::string_view text) {
  std::string rewritten;
  bool changed = false;
  return EscapeTextNode(Context{}, text, &rewritten, &changed);
}

// The context after template text, as html/template reports it for a
// template that ends there.
TEST(HtmlTransition, ContextAfterTemplateText) {
  // Each pair is a text and the printed context at its end: state, delimiter, URL part, slash
  // meaning, attribute, element, error. The slash meaning depends on the last token. After "x = a"
  // a slash would divide, so jsCtxDivOp is expected; once " /" has been read as that division, an
  // operand must follow and the context is jsCtxRegexp again. In the same way "a++" ends an
  // operand, while "a+" waits for one.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"<a", "{stateTag delimNone urlPartNone jsCtxRegexp attrNone elementNone <nil>}"},
      {"<a href", "{stateAttrName delimNone urlPartNone jsCtxRegexp attrURL elementNone <nil>}"},
      {"<a href=", "{stateBeforeValue delimNone urlPartNone jsCtxRegexp attrURL elementNone <nil>}"},
      {"<a href=\"", "{stateURL delimDoubleQuote urlPartNone jsCtxRegexp attrURL elementNone <nil>}"},
      {"<a href='", "{stateURL delimSingleQuote urlPartNone jsCtxRegexp attrURL elementNone <nil>}"},
      {"<a href=x", "{stateURL delimSpaceOrTagEnd urlPartPreQuery jsCtxRegexp attrURL elementNone <nil>}"},
      {"<a href=\"x?", "{stateURL delimDoubleQuote urlPartQueryOrFrag jsCtxRegexp attrURL elementNone <nil>}"},
      {"<a href=\" x", "{stateURL delimDoubleQuote urlPartPreQuery jsCtxRegexp attrURL elementNone <nil>}"},
      {"<a onclick=\"", "{stateJS delimDoubleQuote urlPartNone jsCtxRegexp attrScript elementNone <nil>}"},
      {"<a onclick=\"f(&quot;", "{stateJSDqStr delimDoubleQuote urlPartNone jsCtxRegexp attrScript elementNone <nil>}"},
      {"<a onclick=\"x = a", "{stateJS delimDoubleQuote urlPartNone jsCtxDivOp attrScript elementNone <nil>}"},
      {"<a onclick=\"x = a /", "{stateJS delimDoubleQuote urlPartNone jsCtxRegexp attrScript elementNone <nil>}"},
      {"<a style=\"", "{stateCSS delimDoubleQuote urlPartNone jsCtxRegexp attrStyle elementNone <nil>}"},
      {"<a style=\"background: url(", "{stateCSSURL delimDoubleQuote urlPartNone jsCtxRegexp attrStyle elementNone <nil>}"},
      {"<a style=\"background: url('", "{stateCSSSqURL delimDoubleQuote urlPartNone jsCtxRegexp attrStyle elementNone <nil>}"},
      {"<a style='x: \"", "{stateCSSDqStr delimSingleQuote urlPartNone jsCtxRegexp attrStyle elementNone <nil>}"},
      {"<script>", "{stateJS delimNone urlPartNone jsCtxRegexp attrNone elementScript <nil>}"},
      {"<script>x = \"", "{stateJSDqStr delimNone urlPartNone jsCtxRegexp attrNone elementScript <nil>}"},
      {"<script>x = '", "{stateJSSqStr delimNone urlPartNone jsCtxRegexp attrNone elementScript <nil>}"},
      {"<script>x = `", "{stateJSBqStr delimNone urlPartNone jsCtxRegexp attrNone elementScript <nil>}"},
      {"<script>x = /", "{stateJSRegexp delimNone urlPartNone jsCtxRegexp attrNone elementScript <nil>}"},
      {"<script>x = a", "{stateJS delimNone urlPartNone jsCtxDivOp attrNone elementScript <nil>}"},
      {"<script>x = a++", "{stateJS delimNone urlPartNone jsCtxDivOp attrNone elementScript <nil>}"},
      {"<script>x = a+", "{stateJS delimNone urlPartNone jsCtxRegexp attrNone elementScript <nil>}"},
      {"<script>x = return", "{stateJS delimNone urlPartNone jsCtxRegexp attrNone elementScript <nil>}"},
      {"<script>x = 42.", "{stateJS delimNone urlPartNone jsCtxDivOp attrNone elementScript <nil>}"},
      {"<script>/*", "{stateJSBlockCmt delimNone urlPartNone jsCtxRegexp attrNone elementScript <nil>}"},
      {"<script>//", "{stateJSLineCmt delimNone urlPartNone jsCtxRegexp attrNone elementScript <nil>}"},
      {"<script type=\"text/javascript\">", "{stateJS delimNone urlPartNone jsCtxRegexp attrNone elementScript <nil>}"},
      {"<style>", "{stateCSS delimNone urlPartNone jsCtxRegexp attrNone elementStyle <nil>}"},
      {"<style>p { color: \"", "{stateCSSDqStr delimNone urlPartNone jsCtxRegexp attrNone elementStyle <nil>}"},
      {"<style>p { color: '", "{stateCSSSqStr delimNone urlPartNone jsCtxRegexp attrNone elementStyle <nil>}"},
      {"<style>p { background: url(\"", "{stateCSSDqURL delimNone urlPartNone jsCtxRegexp attrNone elementStyle <nil>}"},
      {"<style>/*", "{stateCSSBlockCmt delimNone urlPartNone jsCtxRegexp attrNone elementStyle <nil>}"},
      {"<style>//", "{stateCSSLineCmt delimNone urlPartNone jsCtxRegexp attrNone elementStyle <nil>}"},
      {"<title>", "{stateRCDATA delimNone urlPartNone jsCtxRegexp attrNone elementTitle <nil>}"},
      {"<textarea>", "{stateRCDATA delimNone urlPartNone jsCtxRegexp attrNone elementTextarea <nil>}"},
      {"<!--", "{stateHTMLCmt delimNone urlPartNone jsCtxRegexp attrNone elementNone <nil>}"},
      {"<img srcset=\"", "{stateSrcset delimDoubleQuote urlPartNone jsCtxRegexp attrSrcset elementNone <nil>}"},
      {"<a data-src=\"", "{stateURL delimDoubleQuote urlPartNone jsCtxRegexp attrURL elementNone <nil>}"},
      {"<p title=\"a", "{stateAttr delimDoubleQuote urlPartNone jsCtxRegexp attrNone elementNone <nil>}"},
      {"<a b", "{stateAttrName delimNone urlPartNone jsCtxRegexp attrNone elementNone <nil>}"},
      {"<a b c", "{stateAttrName delimNone urlPartNone jsCtxRegexp attrNone elementNone <nil>}"},
      {"<SCRIPT>", "{stateJS delimNone urlPartNone jsCtxRegexp attrNone elementScript <nil>}"},
      {"<a title=\"x\"", "{stateTag delimNone urlPartNone jsCtxRegexp attrNone elementNone <nil>}"},
      {"<a:b", "{stateTag delimNone urlPartNone jsCtxRegexp attrNone elementNone <nil>}"},
      {"<script>x = \"a\" /", "{stateJS delimNone urlPartNone jsCtxRegexp attrNone elementScript <nil>}"},
      {"<a onclick='", "{stateJS delimSingleQuote urlPartNone jsCtxRegexp attrScript elementNone <nil>}"},
      {"<a style=x", "{stateCSS delimSpaceOrTagEnd urlPartNone jsCtxRegexp attrStyle elementNone <nil>}"},
  };
  // The text is streamed into the failure message because the loop shares one line between the
  // cases.
  for (const auto& [text, want] : cases) EXPECT_EQ(After(text).String(), want) << text;
}

// Text the browser reads as text stays in the text context.
TEST(HtmlTransition, TextThatEndsInText) {
  // The closing tag ends a script even inside an open string, so "<script>x = \"</script>" is back
  // in text. A script of type text/template is not followed as JavaScript, and the "<" of "a<3"
  // starts no tag because a digit follows it.
  for (std::string_view text : {"", "plain", "<a title=\"x\">", "<script type=\"text/template\">",
                                "<script>x = \"</script>", "<p>a</p>", "<!-- c -->", "a<3", "<style>p{}</style>"}) {
    EXPECT_EQ(After(text).String(), Context{}.String()) << text;
  }
}

// Where the text itself is rewritten: a "<" that starts no tag, HTML
// comments, and comments of script and style outside attributes.
TEST(HtmlTransition, TextIsRewritten) {
  // When changed is false, want is left empty and is not compared.
  struct Case {
    std::string text;
    bool changed;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"1 < 2", true, "1 &lt; 2"},
      {"<p><", true, "<p>&lt;"},
      {"<!DOCTYPE html><p>x", false, ""},
      {"a<!-- c -->b", true, "ab"},
      {"a<!-- c", true, "a"},
      {"<script>/* c */ x // y\nz</script>", true, "<script>  x \nz</script>"},
      {"<script>a/* x\ny */b</script>", true, "<script>a\nb</script>"},
      {"<style>p /* c */ {}</style>", true, "<style>p   {}</style>"},
      {"<a onclick=\"/* c */\">", false, ""},
      {"<textarea>a < b</textarea>", true, "<textarea>a &lt; b</textarea>"},
      {"<p title=\"a < b\">", false, ""},
  };
  for (const Case& c : cases) {
    // Fresh for each case, so output from one text cannot leak into the comparison for the next.
    std::string rewritten;
    bool changed = false;
    EscapeTextNode(Context{}, c.text, &rewritten, &changed);
    EXPECT_EQ(changed, c.changed) << c.text;
    // For unchanged text the flag is the whole result; what the buffer holds then is not part of
    // the check.
    if (c.changed) EXPECT_EQ(rewritten, c.want) << c.text;
  }
}

// Markup that cannot be escaped safely fails with html/template's
// descriptions.
TEST(HtmlTransition, BadMarkupFails) {
  // Both the code and the exact wording are compared, since the description quotes the offending
  // part of the text.
  struct Case {
    std::string text;
    ErrorCode code;
    std::string description;
  };
  // The descriptions contain text that is itself quoted, so the literals are escaped twice. The
  // script text ending in a single backslash after "a is reported as "a\\", with the backslash
  // doubled by the quoting and doubled again in the C++ literal.
  const std::vector<Case> cases = {
      {"<a b\"c>", ErrorCode::kBadHTML, "\"\\\"\" in attribute name: \" b\\\"c>\""},
      {"<a title=x'y>", ErrorCode::kBadHTML, "\"'\" in unquoted attr: \"x'y\""},
      {"<script>var x = \"a\\", ErrorCode::kPartialEscape, "unfinished escape sequence in JS string: \"a\\\\\""},
      {"<script>x = /[a", ErrorCode::kPartialCharset, "unfinished JS regexp charset: \"[a\""},
      {"<style>p { color: \"a\\", ErrorCode::kPartialEscape,
       "unfinished escape sequence in CSS string: \"a\\\\\""},
      {"<a =x>", ErrorCode::kBadHTML, "expected space, attr name, or end of tag, but got \"=x>\""},
  };
  for (const Case& c : cases) {
    Context got = After(c.text);
    // This has to be an ASSERT: err is dereferenced below, and a context that is not in the error
    // state prints its error as <nil>. A failure here also ends the test before the later cases
    // run.
    ASSERT_EQ(got.state, State::kError) << c.text;
    EXPECT_EQ(got.err->code, c.code) << c.text;
    EXPECT_EQ(got.err->description, c.description) << c.text;
  }
}

// With js_ctx unknown, the slash in "/a/" may open a regexp or divide, and the two readings would
// leave the rest of the script in different states, so an error is expected instead of a guess.
// ContextAfterText is called directly because After cannot start from a given context.
TEST(HtmlTransition, JoinedJsContextMakesSlashAmbiguous) {
  Context c;
  c.state = State::kJS;
  c.element = Element::kScript;
  c.js_ctx = JsCtx::kUnknown;
  auto [got, n] = ContextAfterText(c, "/a/");
  ASSERT_EQ(got.state, State::kError);
  EXPECT_EQ(got.err->description, "'/' could start a division or regexp: \"/a/\"");
}

// The default context leaves a name as it is. Other contexts add "$htmltemplate_" and the state,
// followed by the parts that differ from their defaults, joined by underscores. The URL case
// therefore names its delimiter and attribute, but not urlPartNone or jsCtxRegexp.
TEST(HtmlTransition, MangledNames) {
  Context c;
  EXPECT_EQ(c.Mangle("x"), "x");
  c.state = State::kURL;
  c.delim = Delim::kDoubleQuote;
  c.attr = Attr::kURL;
  EXPECT_EQ(c.Mangle("x"), "x$htmltemplate_stateURL_delimDoubleQuote_attrURL");
  // Reset first, or the delimiter and attribute of the URL case would turn up in the next name.
  c = Context{};
  c.state = State::kJS;
  c.js_ctx = JsCtx::kDivOp;
  c.element = Element::kScript;
  EXPECT_EQ(c.Mangle("x"), "x$htmltemplate_stateJS_jsCtxDivOp_elementScript");
}

}  // namespace
}  // namespace tmpl::html
