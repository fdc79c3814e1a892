/*
 * Renders small templates in the HTML mode and compares the text, or the error, with exact
 * strings. Two tables of Case rows drive the first tests: DataOf turns a row's JSON into render
 * data, and a new Template parses the row's text and executes it. Other tests render one Template
 * several times, because the first render of a name escapes its trees in place and later renders
 * have to work with the result. The rest cover a failed escape, very deep nesting and renders on
 * several threads.
 */
#include "internal/tmpl/html_escape.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "internal/json/json.h"
#include "internal/rt/rt.h"
#include "internal/tmpl/html_content.h"
#include "internal/tmpl/tmpl.h"

namespace tmpl {
namespace {

// The data of a case as JSON; {"$html": "..."} and {"$url": "..."} stand
// for values of the safe-content types.
rt::Any DataOf(std::string_view text) {
  rt::Any data;
  // EXPECT and not ASSERT, since an ASSERT can only be used in a function that returns void; a row
  // with bad JSON is reported and goes on with whatever data holds.
  EXPECT_FALSE(json::Unmarshal(rt::BytesOf(text), &data)) << text;
  if (const auto* m = data.As<rt::AnyMap>()) {
    // Only the top-level object is looked at, and its other keys are dropped. A marker deeper in
    // the data stays an ordinary map.
    if (const rt::Any* h = m->Find("$html")) return HTML{h->Get<std::string>()};
    if (const rt::Any* u = m->Find("$url")) return URL{u->Get<std::string>()};
  }
  return data;
}

// An empty error means that the render must succeed and give want, which may be empty too, as for
// {{.x}} with {}. With a non-empty error, want is not compared.
struct Case {
  std::string text;
  std::string data;
  std::string want;
  std::string error;
};

// Template text, data, and the output or the error html/template gives.
const std::vector<Case>& Cases() {
  // The rows give like data to different contexts: "a b" becomes a&#32;b in an unquoted title,
  // a%20b in an href, and stays "a b" inside a quoted CSS font name. In "var a =  1 " the first
  // blank after "=" is the template's own and the other two come from the escaper, which sets them
  // around a number but not around a string. ZgotmplZ is what a filter writes in place of a value
  // it refuses, with a "#" before it in a URL.
  static const std::vector<Case> cases = {
      {"<b>{{.}}</b>", "\"<x>&'\\\"+\"", "<b>&lt;x&gt;&amp;&#39;&#34;&#43;</b>", ""},
      {"1 < 2 {{.}}", "\"y\"", "1 &lt; 2 y", ""},
      {"<!-- c {{.}} -->x", "\"y\"", "x", ""},
      {"{{.x}}", "{}", "", ""},
      {"<p>{{.}}", "\"\\u0000\"", "<p>�", ""},
      {"<a title=\"{{.}}\">", "\"a\\\"b'c\"", "<a title=\"a&#34;b&#39;c\">", ""},
      {"<a title='{{.}}'>", "\"a'b\"", "<a title='a&#39;b'>", ""},
      {"<a title={{.}}>", "\"a b\"", "<a title=a&#32;b>", ""},
      {"<a title={{.}}>", "\"a=b`c\"", "<a title=a&#61;b&#96;c>", ""},
      {"<a title={{.}}>", "\"\\ufdd0\"", "<a title=&#xfdd0;>", ""},
      {"<p title={{if .}}{{.}}{{end}}>", "\"x y\"", "<p title=x&#32;y>", ""},
      {"<a {{.}}>", "\"onclick\"", "<a ZgotmplZ>", ""},
      {"<a {{.}}>", "\"Title\"", "<a title>", ""},
      {"<a {{.}}>", "\"\"", "<a ZgotmplZ>", ""},
      {"<div {{.}}=\"x\">", "\"title\"", "<div title=\"x\">", ""},
      {"<a {{.}}={{.}}>", "\"x\"", "<a x=x>", ""},
      {"<a href=\"{{.}}\">", "\"javascript:alert(1)\"", "<a href=\"#ZgotmplZ\">", ""},
      {"<a href=\"{{.}}\">", "\"http://x/a b?c=d\"", "<a href=\"http://x/a%20b?c=d\">", ""},
      {"<a href=\"/x?q={{.}}\">", "\"a b&c\"", "<a href=\"/x?q=a%20b%26c\">", ""},
      {"<a href=\"x?{{.}}\">", "\"&amp;\"", "<a href=\"x?%26amp%3b\">", ""},
      {"<a href={{.}}>", "\"a b\"", "<a href=a%20b>", ""},
      {"<a href=\"{{.}}\">", "\"a%20b%zz\"", "<a href=\"a%20b%25zz\">", ""},
      {"<a data-url=\"{{.}}\">", "\"javascript:x\"", "<a data-url=\"#ZgotmplZ\">", ""},
      {"<a xlink:href=\"{{.}}\">", "\"javascript:x\"", "<a xlink:href=\"#ZgotmplZ\">", ""},
      {"<img srcset=\"{{.}}\">", "\"a.png 1x, javascript:x 2x\"", "<img srcset=\"a.png 1x,#ZgotmplZ\">", ""},
      {"<script>var a = \"{{.}}\"</script>", "\"\\\"'&<>+/`\\\\ x\"", "<script>var a = \"\\u0022\\u0027\\u0026\\u003c\\u003e\\u002b\\/\\u0060\\\\ x\"</script>", ""},
      {"<script>var a = '{{.}}'</script>", "\"a'b\"", "<script>var a = 'a\\u0027b'</script>", ""},
      {"<script>var a = {{.}}</script>", "\"<b>\"", "<script>var a = \"\\u003cb\\u003e\"</script>", ""},
      {"<script>var a = {{.}}</script>", "1", "<script>var a =  1 </script>", ""},
      {"<script>var a = {{.}}</script>", "null", "<script>var a =  null </script>", ""},
      {"<script>var a = {{.x}}</script>", "{}", "<script>var a =  null </script>", ""},
      {"<script>{{.}}</script>", "{\"b\":[1,\"x\"],\"a\":null}", "<script>{\"a\":null,\"b\":[1,\"x\"]}</script>", ""},
      {"<script>x = /{{.}}/</script>", "\"a.b\"", "<script>x = /a\\.b/</script>", ""},
      {"<script>x = /{{.}}/</script>", "\"\"", "<script>x = /(?:)/</script>", ""},
      {"<script>var x = 1 / {{.}}</script>", "2", "<script>var x = 1 /  2 </script>", ""},
      {"<script>var x = a/{{.}}</script>", "2", "<script>var x = a/ 2 </script>", ""},
      {"<script>/* c */ x // y\nz</script>", "1", "<script>  x \nz</script>", ""},
      {"<script type=\"text/template\">{{.}}</script>", "\"<x>\"", "<script type=\"text/template\">&lt;x&gt;</script>", ""},
      {"<a onclick=\"f({{.}})\">", "\"a\\\"b\"", "<a onclick=\"f(&#34;a\\&#34;b&#34;)\">", ""},
      {"<a onclick='{{.}}'>", "{\"a\":\"<>\"}", "<a onclick='{&#34;a&#34;:&#34;\\u003c\\u003e&#34;}'>", ""},
      {"<p style=\"color: {{.}}\">", "\"red\"", "<p style=\"color: red\">", ""},
      {"<p style=\"color: {{.}}\">", "\"expression(x)\"", "<p style=\"color: ZgotmplZ\">", ""},
      {"<a style=\"{{.}}\">", "\"color: red\"", "<a style=\"color: red\">", ""},
      {"<style>p { font-family: \"{{.}}\" }</style>", "\"a b\"", "<style>p { font-family: \"a b\" }</style>", ""},
      {"<style>p { background: url({{.}}) }</style>", "\"javascript:x\"", "<style>p { background: url(#ZgotmplZ) }</style>", ""},
      {"<style>p { background: url(\"{{.}}\") }</style>", "\"a b\"", "<style>p { background: url(\"a%20b\") }</style>", ""},
      {"<textarea>{{.}}</textarea>", "\"<x>\"", "<textarea>&lt;x&gt;</textarea>", ""},
      {"<title>{{.}}</title>", "\"</title>\"", "<title>&lt;/title&gt;</title>", ""},
      {"{{define \"x\"}}<a href=\"{{.}}\">{{end}}{{template \"x\" .}}", "\"javascript:y\"", "<a href=\"#ZgotmplZ\">", ""},
      {"{{define \"a\"}}x{{end}}<a href=\"{{template \"a\"}}\">", "1", "<a href=\"x\">", ""},
      {"{{define \"v\"}}{{.}}{{end}}<p>{{template \"v\" .}}</p><a title=\"{{template \"v\" .}}\">", "\"<'>\"", "<p>&lt;&#39;&gt;</p><a title=\"&lt;&#39;&gt;\">", ""},
      {"{{html .}}", "\"<\"", "&lt;", ""},
      {"{{printf \"%s\" . | urlquery}}", "\"<\"", "%3C", ""},
      {"{{html .a .b}}", "{\"a\":\"<\",\"b\":\">\"}", "&lt;&gt;", ""},
      {"<a href=\"{{. | urlquery}}\">", "\"a b\"", "<a href=\"a&#43;b\">", ""},
      {"{{range .}}<li>{{.}}</li>{{end}}", "[\"<a>\",\"b\"]", "<li>&lt;a&gt;</li><li>b</li>", ""},
      {"{{range .}}{{break}}{{end}}x", "[1]", "x", ""},
      {"{{range .}}{{if .}}{{continue}}{{end}}{{.}}{{end}}", "[1,0]", "0", ""},
      {"{{with .x}}{{.}}{{else}}none{{end}}", "{\"x\":\"<y>\"}", "&lt;y&gt;", ""},
      {"{{$x := .}}<a href=\"{{$x}}\">", "\"javascript:1\"", "<a href=\"#ZgotmplZ\">", ""},
      {"<!DOCTYPE html><p>{{.}}", "\"x\"", "<!DOCTYPE html><p>x", ""},
      {"<script>var s = \"{{.}}\"</script>", "\"\\u2028\"", "<script>var s = \"\\u2028\"</script>", ""},
      {"<a onclick=\"{{.}}\">", "\"a\"", "<a onclick=\"&#34;a&#34;\">", ""},
      {"<a title=\"{{.}}\">", "\"\\u0000\"", "<a title=\"�\">", ""},
      {"<p>{{.}}</p>", "[1,\"a\",null]", "<p>[1 a &lt;nil&gt;]</p>", ""},
      {"<a href=\"{{.}}\">", "\"HTTPS://x\"", "<a href=\"HTTPS://x\">", ""},
      {"<a href=\" {{.}}\">", "\"javascript:x\"", "<a href=\" #ZgotmplZ\">", ""},
      {"<script>var a = `{{.}}`</script>", "\"x\"", "", "html/template:t:1:19: {{.}} appears in a JS template literal"},
      {"{{if .}}<a href=\"{{end}}", "1", "", "html/template:t:1:5: {{if}} branches end in different contexts: {stateURL delimDoubleQuote urlPartNone jsCtxRegexp attrURL elementNone <nil>}, {stateText delimNone urlPartNone jsCtxRegexp attrNone elementNone <nil>}"},
      {"{{range .}}<a href=\"{{end}}", "[1]", "", "html/template:t:1:8: on range loop re-entry: {{range}} branches end in different contexts: {stateURL delimDoubleQuote urlPartNone jsCtxRegexp attrURL elementNone <nil>}, {stateTag delimNone urlPartNone jsCtxRegexp attrNone elementNone <nil>}"},
      {"<a title={{html .}}>", "\"<\"", "", "html/template:t:1:11: predefined escaper \"html\" disallowed in template"},
      {"{{. | html | print}}", "\"<\"", "", "html/template:t:1:2: predefined escaper \"html\" disallowed in template"},
      {"<a href=\"{{if .}}?{{end}}{{.}}\">", "1", "", "html/template:t:1:27: {{.}} appears in an ambiguous context within a URL"},
      {"{{template \"nope\"}}", "1", "", "html/template:t:1:11: no such template \"nope\""},
      {"<a b\"c>", "1", "", "html/template:t: \"\\\"\" in attribute name: \" b\\\"c>\""},
      {"<a href=\"{{.}}", "1", "", "html/template:t: ends in a non-text context: {stateURL delimDoubleQuote urlPartNone jsCtxRegexp attrURL elementNone <nil>}"},
      {"<script>{{if .}}x{{end}}/a/</script>", "1", "", "html/template:t: '/' could start a division or regexp: \"/a/\""},
      {"{{range .}}<a href=\"{{break}}\">{{end}}", "[1]", "", "html/template:t:1:22: at range loop break: at range loop break: {{range}} branches end in different contexts: {stateURL delimDoubleQuote urlPartNone jsCtxRegexp attrURL elementNone <nil>}, {stateTag delimNone urlPartNone jsCtxRegexp attrNone elementNone <nil>}"},
      {"{{range .}}{{if .}}<a title=\"{{continue}}{{end}}\">{{end}}", "[1]", "", "html/template:t:1:31: at range loop continue: {{range}} branches end in different contexts: {stateText delimNone urlPartNone jsCtxRegexp attrNone elementNone <nil>}, {stateAttr delimDoubleQuote urlPartNone jsCtxRegexp attrNone elementNone <nil>}"},
      {"{{with .}}<p title={{.}}{{end}}>", "\"x y\"", "", "html/template:t:1:7: {{with}} branches end in different contexts: {stateAttr delimSpaceOrTagEnd urlPartNone jsCtxRegexp attrNone elementNone <nil>}, {stateText delimNone urlPartNone jsCtxRegexp attrNone elementNone <nil>}"},
      {"{{range .}}<a{{end}}", "[1]", "", "html/template:t:1: on range loop re-entry: \"<\" in attribute name: \"<a\""},
      {"{{define \"r\"}}{{if .}}<a href=\"{{template \"r\" 0}}{{end}}{{end}}{{template \"r\" .}}", "1", "", "html/template:t: \"<\" in attribute name: \"<a href=\\\"\""},
      {"{{define \"r\"}}{{if .}}{{template \"r\" 0}}{{end}}<b>{{.}}</b>{{end}}{{template \"r\" .}}", "1", "<b>0</b><b>1</b>", ""},
      {"<a title=\"{{.}}\">", "{\"$html\":\"<b>a&amp;\\\"</b>\"}", "<a title=\"a&amp;&#34;\">", ""},
      {"<p>{{.}}</p>", "{\"$html\":\"<b>x</b>\"}", "<p><b>x</b></p>", ""},
      {"<a href=\"{{.}}\">", "{\"$url\":\"javascript:ok()\"}", "<a href=\"javascript:ok%28%29\">", ""},
  };
  return cases;
}

TEST(HtmlEscape, RendersAsHtmlTemplateDoes) {
  for (const Case& c : Cases()) {
    // A new template for each row, as escaping rewrites the trees of the set. Its name, "t", is
    // part of the expected error texts.
    rt::Ptr<Template> t = New("t", Mode::Html);
    // Contexts are worked out at the first render, not here, so the rows that expect an error must
    // parse as well. A failed ASSERT ends the whole test, and the rows after it do not run.
    ASSERT_FALSE(t->Parse(c.text)) << c.text;
    auto [out, err] = t->Execute(DataOf(c.data));
    if (c.error.empty()) {
      EXPECT_FALSE(err) << c.text << ": " << (err ? err->Error() : "");
      // In the recursive row that gives <b>0</b><b>1</b>, the call with 1 first calls itself with
      // 0, which skips the if and writes <b>0</b>, and then writes its own <b>1</b>.
      EXPECT_EQ(out, c.want) << c.text << " with " << c.data;
    } else {
      ASSERT_TRUE(err) << c.text << " gave " << out;
      // The position in the message is compared too. For {{range .}}<a href="{{end}} the first
      // walk ends inside the URL; the second starts there, its quote closes the value, and it ends
      // in stateTag, hence the two contexts named. The {{break}} row has its prefix twice: after
      // the first failure ComputeOutCtx walks the template again from the failed context, and
      // JoinRange puts the prefix before the same error once more.
      EXPECT_EQ(err->Error(), c.error) << c.text;
    }
  }
}

// Where Go 1.19.8 lets values change a page's structure and later releases
// of Go 1.19 do not, the later releases are followed.
TEST(HtmlEscape, FixedHolesOfGo1198StayClosed) {
  const std::vector<Case> cases = {
      // An empty unquoted value would make the text after it the value.
      {"<a title={{.}} href=/x>", "\"\"", "<a title=ZgotmplZ href=/x>", ""},
      {"<a title={{.missing}}>", "{}", "<a title=ZgotmplZ>", ""},
      // Angle brackets in a style value could close the style element
      // together with the template's own "/".
      {"<style>p{x:{{.a}}/{{.b}}}</style>", "{\"a\":\"<\",\"b\":\"style><img src=x>\"}",
       "<style>p{x:ZgotmplZ/ZgotmplZ}</style>", ""},
      // Every Unicode blank counts as one before a "/": here it starts a
      // regexp, so the value is escaped for one.
      {"<script>x = a +\u00a0/{{.}}/</script>", "\"y.\"", "<script>x = a +\u00a0/y\\./</script>", ""},
      {"<script>x = (\u3000/{{.}}/</script>", "\"y.\"", "<script>x = (\u3000/y\\./</script>", ""},
  };
  // The error field is not read here: each of these rows has to render.
  for (const Case& c : cases) {
    rt::Ptr<Template> t = New("t", Mode::Html);
    ASSERT_FALSE(t->Parse(c.text)) << c.text;
    auto [out, err] = t->Execute(DataOf(c.data));
    ASSERT_FALSE(err) << c.text << ": " << err->Error();
    EXPECT_EQ(out, c.want) << c.text;
  }
}

// A failed escape changes nothing: the next render fails the same way, and
// the text mode's view of the same text is untouched.
TEST(HtmlEscape, FailureLeavesTemplateAsItWas) {
  rt::Ptr<Template> t = New("t", Mode::Html);
  // The root ends inside the href value, so the pass fails only at its end, after it has walked
  // "ok" and collected the edits for it. Those edits must be dropped, not made.
  ASSERT_FALSE(t->Parse(R"({{define "ok"}}<b>{{.}}</b>{{end}}{{template "ok" .}}<a href="{{.}})"));
  auto [out1, err1] = t->Execute("x");
  ASSERT_TRUE(err1);
  auto [out2, err2] = t->Execute("x");
  ASSERT_TRUE(err2);
  EXPECT_EQ(err1->Error(), err2->Error());
  // "ok" is sound by itself, so it still renders after the two failures, with its value escaped
  // exactly once.
  auto [ok, err3] = t->ExecuteTemplate("ok", "<i>");
  EXPECT_FALSE(err3) << err3->Error();
  EXPECT_EQ(ok, "<b>&lt;i&gt;</b>");
}

// Renders the templates of t in the order given, each with data, and
// checks each text.
void ExpectRenders(const rt::Ptr<Template>& t, const rt::Any& data,
                   const std::vector<std::pair<std::string, std::string>>& renders) {
  // The order matters: the first render of each name runs an escaping pass over what earlier
  // passes left. A failed ASSERT leaves only this helper, not the test that called it.
  for (const auto& [name, want] : renders) {
    auto [out, err] = t->ExecuteTemplate(name, data);
    ASSERT_FALSE(err) << name << ": " << err->Error();
    EXPECT_EQ(out, want) << name;
  }
}

// A template called from two contexts is escaped once for each, and later
// renders of the escaped set give the same text.
TEST(HtmlEscape, CalledTemplatesGetACopyPerContext) {
  rt::Ptr<Template> t = New("page", Mode::Html);
  // "v" is called in HTML text, in a URL query and in script inside a quoted attribute. The first
  // call uses its own tree and the other two get copies.
  ASSERT_FALSE(t->Parse(R"({{define "v"}}{{.}}{{end}})"
                        R"x(<p>{{template "v" .}}</p><a href="/?q={{template "v" .}}" onclick="f({{template "v" .}})">)x"));
  const std::string page = R"x(<p>&lt;a b&gt;</p><a href="/?q=%3ca%20b%3e" onclick="f(&#34;\u003ca b\u003e&#34;)">)x";
  // Rendering "v" last checks that its own tree kept only the escaper for text: a second one would
  // give &amp;lt; for the "<".
  ExpectRenders(t, "<a b>", {{"page", page}, {"page", page}, {"v", "&lt;a b&gt;"}});
}

// Templates escaped for one render are not escaped again for the next
// one that reaches them, whatever their pipelines became.
TEST(HtmlEscape, LaterRendersReuseEscapedTemplates) {
  rt::Ptr<Template> t = New("a", Mode::Html);
  // In "h" the predefined escapers end their pipelines, which is allowed. Once the pass has
  // appended its own escaper after html, html is no longer last, and checking that pipeline afresh
  // would fail with "predefined escaper disallowed". This is why EscapeAction skips the check in a
  // tree that an earlier pass escaped.
  ASSERT_FALSE(t->Parse(R"({{define "i"}}{{.}}{{end}})"
                        R"({{define "h"}}<script>var x = {{. | html}};</script><p>{{. | urlquery}}</p>)"
                        R"(<a title="{{template "i" .}}">{{end}})"
                        R"({{define "b"}}[{{template "h" .}}]{{end}}<div>{{template "h" .}}</div>)"));
  const std::string h = R"x(<script>var x = "\u0026lt;x y\u0026gt;";</script><p>%3Cx&#43;y%3E</p><a title="&lt;x y&gt;">)x";
  // "a" escapes "h" and the attribute copy of "i". "b" and "h" then reach the escaped "h" by new
  // ways, while "i" has its own tree escaped only when it is rendered itself.
  ExpectRenders(t, "<x y>",
                {{"a", "<div>" + h + "</div>"}, {"b", "[" + h + "]"}, {"h", h}, {"i", "&lt;x y&gt;"}, {"a", "<div>" + h + "</div>"}});
}

// Nesting as deep as the text goes escapes without running out of stack.
TEST(HtmlEscape, DeepNesting) {
  constexpr int kDepth = 10000;
  std::string text;
  // Each body starts and ends in HTML text, so both sides of every if agree. The data is a
  // non-empty string, so all levels are rendered.
  for (int i = 0; i < kDepth; ++i) text += "{{if .}}<b title=\"{{.}}\">";
  for (int i = 0; i < kDepth; ++i) text += "{{end}}";
  std::string calls;
  for (int i = 0; i < kDepth; ++i) calls += rt::Sprintf(R"({{define "t%d"}}<i>{{template "t%d" .}}{{end}})", i, i + 1);
  // The name has to match kDepth: the last template of the loop calls "t" followed by that number,
  // and without it the pass would report no such template.
  calls += R"({{define "t10000"}}{{.}}{{end}})";
  // The first text nests branches, the second chains calls. As the chain starts inside a title
  // value, each template in it is escaped in a copy for that context, and the <i> tags are plain
  // attribute text there.
  for (const std::string& t : {text, calls + R"(<p title="{{template "t0" .}}">)"}) {
    rt::Ptr<Template> tmpl = New("deep", Mode::Html);
    ASSERT_FALSE(tmpl->Parse(t));
    auto [out, err] = tmpl->Execute("<x>");
    ASSERT_FALSE(err) << err->Error();
    EXPECT_TRUE(out.ends_with("&lt;x&gt;\">") || out.ends_with("&lt;x&gt;\">")) << out.substr(out.size() - 40);
  }
}

// Renders of one escaped template run at once on several threads.
TEST(HtmlEscape, ConcurrentRendersAgree) {
  rt::Ptr<Template> t = New("t", Mode::Html);
  ASSERT_FALSE(t->Parse(R"({{range .}}<a href="{{.}}" title={{.}}>{{.}}</a>{{end}})"));
  const rt::AnyList data{"javascript:x", "a b", "<c>"};
  // Sized before the threads start and not resized after, so the reference each thread holds to
  // its own string stays valid and no two threads write the same one.
  std::vector<std::string> outs(4);
  std::vector<std::thread> threads;
  for (auto& out : outs) {
    threads.emplace_back([&] {
      // Nothing is rendered beforehand, so the threads may meet at the first render, the one that
      // escapes the trees; the later rounds run on the escaped template.
      for (int i = 0; i < 50; ++i) out = t->Execute(data).value;
    });
  }
  for (auto& th : threads) th.join();
  for (const auto& out : outs) {
    // Each item passes three contexts: "<c>" is percent-encoded in the href and entity-encoded in
    // the title and the text, while "javascript:x" is refused only as a URL.
    EXPECT_EQ(out,
              R"(<a href="#ZgotmplZ" title=javascript:x>javascript:x</a>)"
              R"(<a href="a%20b" title=a&#32;b>a b</a><a href="%3cc%3e" title=&lt;c&gt;>&lt;c&gt;</a>)");
  }
}

}  // namespace
}  // namespace tmpl
