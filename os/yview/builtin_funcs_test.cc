/*
 * Renders short templates through the engine with the built-in function map and checks the text
 * and the error that come back. Most tests hand a table of templates and wanted texts to one
 * helper, which builds a new template for each row, so rows share no state. The include tests add
 * a callback that reads files from a temporary folder and renders them through that same helper,
 * which lets files nest. The product-mode dump check runs in a child process, started by a second
 * test that sets the mode in the environment.
 */
#include "os/yview/builtin_funcs.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "internal/rt/func.h"
#include "internal/testutil/temp_folder.h"
#include "internal/testutil/testutil.h"
#include "internal/tmpl/tmpl.h"
#include "os/ytime/ytime.h"
#include "util/yconv/yconv.h"

namespace {

// In the tables for ExpectRenders, want is the whole output; in FailuresStopTheRender it is a
// fragment of the error message.
struct Case {
  std::string text;  // the template
  std::string want;
};

// Renders text through the engine with the built-in functions; include
// renders through include.
rt::Result<std::string> Render(const std::string& text, const rt::Any& data, tmpl::Mode mode = tmpl::Mode::Text,
                               yview::IncludeFunc include = nullptr) {
  rt::Ptr<tmpl::Template> t = tmpl::New("page", mode);
  // A null include is only stored here. Calling an empty std::function throws
  // std::bad_function_call, so a template that includes a non-empty file name needs a real
  // callback.
  t->Funcs(yview::BuiltInFuncs(std::move(include)));
  // A parse error comes back with empty text, just as a failed call does, so callers check one err
  // for both stages.
  if (rt::error err = t->Parse(text)) return {"", err};
  return t->Execute(data);
}

// N is deduced from the array, so tables carry no row count. Tables that read a field such as
// .missing pass an empty map as data instead of the null default.
template <std::size_t N>
void ExpectRenders(const Case (&cases)[N], const rt::Any& data = nullptr) {
  for (const Case& c : cases) {
    auto [out, err] = Render(c.text, data);
    // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the appended
    // template tells which row it was.
    EXPECT_EQ(testutil::ErrorText(err), "<nil>") << c.text;
    EXPECT_EQ(out, c.want) << c.text;
  }
}

TEST(BuiltInFuncs, AllFortyByName) {
  const char* names[] = {"eq",        "ne",       "lt",     "le",       "gt",      "ge",         "text",    "html",
                         "htmlencode", "encode",  "htmldecode", "decode", "url",   "urlencode",  "urldecode", "date",
                         "substr",    "strlimit", "concat", "replace",  "compare", "hidestr",    "highlight", "toupper",
                         "tolower",   "nl2br",    "include", "dump",    "map",     "maps",       "json",    "xml",
                         "ini",       "yaml",     "yamli",  "toml",     "plus",    "minus",      "times",   "divide"};
  const tmpl::FuncMap funcs = yview::BuiltInFuncs(nullptr);
  // The listed names are distinct, so an equal size together with every name being found rules out
  // extra functions as well as missing ones. A new built-in must be added to the list.
  EXPECT_EQ(funcs.size(), std::size(names));
  for (const char* name : names) EXPECT_TRUE(funcs.contains(name)) << name;
}

// Two numeric texts are ordered as integers, so lt "10" "9" is false, while compare stays with
// text and gives -1 because '1' sorts before '9'. "1.5" and "1.9" both convert to 1, which makes
// lt false and le true. eq is true when the first value matches any later one, so it is false with
// none.
TEST(BuiltInFuncs, ComparesByText) {
  const Case cases[] = {
      {R"({{eq 1 "1"}})", "true"},
      {R"({{eq 1}})", "false"},
      {R"({{eq "c" "a" "b" "c"}})", "true"},
      {R"({{eq "c" "a" "b"}})", "false"},
      {R"({{eq .missing ""}})", "true"},
      {R"({{"1" | eq 1}})", "true"},
      {R"({{ne 1 "1"}})", "false"},
      {R"({{ne "a" "b"}})", "true"},
      {R"({{lt "10" "9"}})", "false"},
      {R"({{lt 9 10}})", "true"},
      {R"({{lt "b" "a9"}})", "false"},
      {R"({{lt "a9" "b"}})", "true"},
      {R"({{lt "1.5" "1.9"}})", "false"},
      {R"({{le "1.5" "1.9"}})", "true"},
      {R"({{le "b" "b"}})", "true"},
      {R"({{le "c" "b"}})", "false"},
      {R"({{gt "10" "9"}})", "true"},
      {R"({{gt "a" "b"}})", "false"},
      {R"({{ge "-2" "-3"}})", "true"},
      {R"({{ge "a" "b"}})", "false"},
      {R"({{compare "a" "b"}})", "-1"},
      {R"({{compare "b" "a"}})", "1"},
      {R"({{compare 1 "1"}})", "0"},
      {R"({{compare "10" "9"}})", "-1"},
  };
  ExpectRenders(cases, rt::AnyMap{});
}

// In "&copy2" the decoder finds no name "copy2", drops a letter, finds "copy" and leaves the "2"
// in place. "&nosuch;" and "&#;" match nothing and keep their "&". A bad URL escape renders its
// message as text, so that row still expects no render error.
TEST(BuiltInFuncs, MarkupAndUrls) {
  const Case cases[] = {
      {R"({{text "<p class=\"x\">a <b>b</b></p><!-- c -->"}})", "a b"},
      {R"({{html "<a href=\"x\">&'</a>"}})", "&lt;a href=&#34;x&#34;&gt;&amp;&#39;&lt;/a&gt;"},
      {R"({{htmlencode "a<b"}}{{encode "c>d"}})", "a&lt;bc&gt;d"},
      {R"({{html "\x00"}})", std::string(1, '\0')},
      {R"({{htmldecode "&lt;&eacute;&amp;&#39;&#x41;&#65;&quot;"}})", "<\u00e9&'AA\""},
      {R"({{decode "&amp &copy2 &nosuch; & &#; &NotEqualTilde;"}})", "& \u00a92 &nosuch; & &#; \u2242\u0338"},
      {R"({{htmldecode "&#128;&#0;&#x110000;"}})", "\u20ac\ufffd\ufffd"},
      {R"({{url "a b&c/é~"}})", "a+b%26c%2F%C3%A9~"},
      {R"({{urlencode "-_.~"}})", "-_.~"},
      {R"({{urldecode "a+b%26c%2f"}})", "a b&c/"},
      {R"({{urldecode "a%zz"}})", "invalid URL escape \"%zz\""},
  };
  ExpectRenders(cases);
}

// In HTML mode a pipeline ending in html is escaped once, by html.
TEST(BuiltInFuncs, HtmlInHtmlMode) {
  // The decoded "<i>" is an ordinary string to the engine, which escapes it again; that is why the
  // second paragraph shows the references.
  auto [out, err] = Render(R"(<p>{{"<b>&" | html}}</p><p>{{htmldecode "&lt;i&gt;"}}</p>)", nullptr, tmpl::Mode::Html);
  EXPECT_EQ(testutil::ErrorText(err), "<nil>");
  EXPECT_EQ(out, "<p>&lt;b&gt;&amp;</p><p>&lt;i&gt;</p>");
}

// The text comes last so that it can be piped in. A negative start counts from the end: -3 in
// "hello" begins at index 2, and -9 is held at 0. A negative length leaves characters off the end,
// so 1 and -1 give "ell". Positions count characters, not bytes, as "héllo" shows. "\r\n" and
// "\n\r" each make one break.
TEST(BuiltInFuncs, SubTextsAndReplacement) {
  const Case cases[] = {
      {R"({{substr 0 3 "hello"}})", "hel"},
      {R"({{"hello" | substr -3 2}})", "ll"},
      {R"({{substr 9 2 "hello"}})", ""},
      {R"({{substr -9 2 "hello"}})", "he"},
      {R"({{substr 1 -1 "hello"}})", "ell"},
      {R"({{substr 1 -9 "hello"}})", ""},
      {R"({{substr "1.9" 2 "hello"}})", "el"},
      {R"({{substr 1 2 "héllo"}})", "él"},
      {R"({{substr .none .none "hello"}})", ""},
      {R"({{strlimit 5 "..." "hello"}})", "hello..."},
      {R"({{strlimit 6 "..." "hello"}})", "hello"},
      {R"({{strlimit 2 "…" "héllo"}})", "hé…"},
      {R"({{strlimit 0 "." ""}})", "."},
      {R"({{concat "a" 1 2.5 true}})", "a12.5true"},
      {R"({{concat}})", ""},
      {R"({{replace "a" "b" "banana"}})", "bbnbnb"},
      {R"({{replace "aa" "b" "aaaaa"}})", "bba"},
      {R"({{replace "" "-" "ab"}})", "-a-b-"},
      {R"({{replace 1 2 1231}})", "2232"},
      {R"({{toupper "héllo"}}{{tolower "ÀB"}})", "HÉLLOàb"},
      {R"({{nl2br "a\r\nb\nc\rd\n\re\n\nf"}})", "a<br>b<br>c<br>d<br>e<br><br>f"},
      {R"({{highlight "b" "red" "abcb"}})", R"(a<span style="color:red;">b</span>c<span style="color:red;">b</span>)"},
      {R"({{highlight 1 2 "010"}})", R"(0<span style="color:2;">1</span>0)"},
  };
  ExpectRenders(cases, rt::AnyMap{});
}

TEST(BuiltInFuncs, Masking) {
  const Case cases[] = {
      {R"({{hidestr 50 "*" "abcdefghij"}})", "abc*****ij"},
      {R"({{hidestr 100 "*" "abcd"}})", "****"},
      {R"({{hidestr 0 "*" "abcd"}})", "abcd"},
      {R"({{hidestr 50 "*" "john@example.com"}})", "j**n@example.com"},
      {R"({{hidestr 100 "#" "ab@x@y"}})", "##@x"},
      {R"({{hidestr 50 "**" "abcd"}})", "a****d"},
      {R"({{hidestr 40 "*" "日本語の文"}})", "日**の文"},
      {R"({{hidestr 101 "*" "abcdefghij"}})", "**********"},
  };
  ExpectRenders(cases);
}

// Text that is not a number adds 0, and a zero divisor anywhere makes the quotient 0 instead of an
// error. A piped value arrives as the last argument, so 5 piped into divide 10 is 10 / 5.
TEST(BuiltInFuncs, Arithmetic) {
  const Case cases[] = {
      {R"({{plus 1 2}})", "3"},
      {R"({{plus 0.1 0.2}})", "0.30000000000000004"},
      {R"({{plus 1}})", "1"},
      {R"({{plus "1.5" 1 "x"}})", "2.5"},
      {R"({{minus 10 1 2}})", "7"},
      {R"({{minus 1 1.5}})", "-0.5"},
      {R"({{times 2 "2.5"}})", "5"},
      {R"({{times 1e10 1e10}})", "100000000000000000000"},
      {R"({{divide 1 4}})", "0.25"},
      {R"({{divide 1 0 5}})", "0"},
      {R"({{divide 10 5 0}})", "0"},
      {R"({{divide 1 3}})", "0.3333333333333333"},
      {R"({{5 | divide 10}})", "2"},
  };
  ExpectRenders(cases);
}

// The same instant in seconds, milliseconds, microseconds and nanoseconds must give the same
// second. The "Y" row lies in mid-July, so its year holds in every time zone.
TEST(BuiltInFuncs, DateFormatsTheTimestampOrNow) {
  const Case cases[] = {
      {R"({{date "U" 1677805507}})", "1677805507"},
      {R"({{date "U" 1677805507045}})", "1677805507"},
      {R"({{date "U" 1677805507045123}})", "1677805507"},
      {R"({{date "U" "1677805507045123456"}})", "1677805507"},
      {R"({{date "Y" 1689163200000}})", "2023"},
  };
  ExpectRenders(cases);

  // The clock moves during the test, so the result is bracketed between a reading before the
  // render and one after it. A missing timestamp and 0 both mean now.
  const std::int64_t before = ytime::Timestamp();
  for (const char* text : {R"({{date "U"}})", R"({{date "U" 0}})"}) {
    auto [out, err] = Render(text, nullptr);
    ASSERT_EQ(testutil::ErrorText(err), "<nil>");
    const std::int64_t now = yconv::Int64(out);
    EXPECT_GE(now, before) << text;
    EXPECT_LE(now, ytime::Timestamp()) << text;
  }
}

TEST(BuiltInFuncs, MapsAndDocuments) {
  // The maps written out as documents hold one key at each level, so the wanted texts do not
  // depend on key order.
  const rt::AnyMap data = {{"m", rt::AnyMap{{"a", 1}}},
                           {"deep", rt::AnyMap{{"a", rt::AnyMap{{"b", 1}}}}},
                           {"list", rt::AnyList{rt::AnyMap{{"a", 1}}, rt::AnyMap{{"a", 2}}}}};
  const Case cases[] = {
      {R"({{len map}}{{len maps}})", "00"},
      {R"({{(map .m).a}})", "1"},
      {R"({{(map "{\"k\":\"v\"}").k}})", "v"},
      {R"({{range maps .list}}{{.a}}{{end}})", "12"},
      {R"({{json .m}})", R"({"a":1})"},
      {R"({{json "x"}})", R"("x")"},
      {R"({{xml .m "doc"}})", "<doc><a>1</a></doc>"},
      {R"({{xml .m}})", "<a>1</a>"},
      {R"({{ini .deep}})", "[a]\nb=1\n"},
      {R"({{yaml .m}})", "a: 1\n"},
      {R"({{yamli .deep "    "}})", "    a:\n      b: 1\n"},  // the indent before every line
      {R"({{toml .m}})", "a = 1\n"},
  };
  ExpectRenders(cases, data);
}

TEST(BuiltInFuncs, FailuresStopTheRender) {
  const rt::AnyMap data = {{"f", rt::Func<rt::Int()>([] { return rt::Int(1); })}};
  const Case cases[] = {
      {R"(a{{strlimit -1 "." "abc"}})", "strlimit: negative length -1"},
      {R"(a{{hidestr 250 "*" "abcdefghij"}})", "hidestr: 250 percent of 10 characters masks more than there are"},
      {R"(a{{json .f}})", "unsupported type"},
  };
  for (const Case& c : cases) {
    auto [out, err] = Render(c.text, data);
    // The "a" before the failing call must not survive: a failed render gives no partial text.
    EXPECT_EQ(out, "") << c.text;
    EXPECT_NE(testutil::ErrorText(err).find(c.want), std::string::npos) << c.text << ": " << testutil::ErrorText(err);
  }
}

// The dump's own text in develop mode: a test build in its source tree.
TEST(BuiltInFuncs, DumpInDevelopMode) {
  auto [out, err] = Render(R"({{dump "x" 1}})", nullptr);
  ASSERT_EQ(testutil::ErrorText(err), "<nil>");
  EXPECT_EQ(out, "\n<!--\n\"x\"\n1\n-->\n");
}

// Runs in a child process: the run mode is decided once per process.
TEST(BuiltInFuncs, DumpChild) {
  // An ordinary run skips this test, since its wanted text holds only in product mode.
  if (!testutil::InChild("BuiltInFuncs.DumpChild")) GTEST_SKIP() << "runs as a child of DumpInProductMode";
  auto [out, err] = Render(R"(a{{dump "secret" 1}}b)", nullptr);
  EXPECT_EQ(testutil::ErrorText(err), "<nil>");
  EXPECT_EQ(out, "a\n<!--\ndump feature is disabled as process is not running in develop mode\n-->\nb");
}

TEST(BuiltInFuncs, DumpInProductMode) {
  // The name must match the one DumpChild checks; if they drift apart after a rename, the child
  // may skip or run nothing and still exit with 0.
  const testutil::ChildRun run = testutil::RunThisTestInChild("BuiltInFuncs.DumpChild", {"YX_YMODE=product"});
  EXPECT_EQ(run.status, 0) << run.output;
}

// include renders files of a folder with their parameters, as a view does.
class Include : public testutil::TempFolder {
 protected:
  // The callback holds this, so it must not outlive the fixture. Each render gets a new Includer,
  // so an included file can include others.
  yview::IncludeFunc Includer() {
    return [this](const std::string& file, const rt::AnyMap& params) -> rt::Result<std::string> {
      const std::string path = At(file);
      std::ifstream in(path);
      if (!in) return {"", rt::NewError("template file \"" + file + "\" not found")};
      std::stringstream text;
      text << in.rdbuf();
      // Counted after the file has opened, so a missing file adds nothing.
      ++renders_;
      return Render(text.str(), params, tmpl::Mode::Html, Includer());
    };
  }
  int renders_ = 0;
};

TEST_F(Include, RendersTheFileWithTheFirstParameterMap) {
  Write("part.html", "<b>{{.name}}</b>");
  Write("outer.html", R"(<i>{{include "part.html" .}}</i>)");
  // The two names differ so that the row passing both maps shows which one was used: "x" comes
  // from .other, the first.
  const rt::AnyMap data = {{"name", "a<b"}, {"other", rt::AnyMap{{"name", "x"}}}};
  const struct {
    std::string text;
    tmpl::Mode mode;
    std::string want;
  } cases[] = {
      {R"(<div>{{include "part.html" .}}</div>)", tmpl::Mode::Html, "<div><b>a&lt;b</b></div>"},
      {R"({{include "part.html" .other .}})", tmpl::Mode::Text, "<b>x</b>"},
      {R"({{include "part.html"}})", tmpl::Mode::Html, "<b></b>"},
      {R"({{include "part.html" .missing}})", tmpl::Mode::Html, "<b></b>"},
      {R"({{include "outer.html" .}})", tmpl::Mode::Html, "<i><b>a&lt;b</b></i>"},
      {R"([{{include ""}}])", tmpl::Mode::Html, "[]"},
      {R"([{{include "missing.html"}}])", tmpl::Mode::Text, R"([template file "missing.html" not found])"},
  };
  // Included text is marked as HTML, so "a<b" is escaped once, inside part.html, even through
  // outer.html. A missing file puts its message in the output and leaves err nil.
  for (const auto& c : cases) {
    auto [out, err] = Render(c.text, data, c.mode, Includer());
    EXPECT_EQ(testutil::ErrorText(err), "<nil>") << c.text;
    EXPECT_EQ(out, c.want) << c.text;
  }
}

TEST_F(Include, EmptyFileNameRendersNothing) {
  auto [out, err] = Render(R"({{include .none}})", rt::AnyMap{}, tmpl::Mode::Html, Includer());
  EXPECT_EQ(testutil::ErrorText(err), "<nil>");
  EXPECT_EQ(out, "");
  // The missing field converts to an empty name, and include returns before it calls the callback.
  EXPECT_EQ(renders_, 0);
}

}  // namespace
