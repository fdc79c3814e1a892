/*
 * Runs the template engine end to end: text is parsed, executed over boxed data, and the output or
 * the error's text is compared with an exact string. The table tests go through Render, which
 * makes a new template for each case, so definitions cannot leak from one to the next. The tests
 * on sets, clones and concurrency hold their templates themselves, since they check what
 * successive parses do to shared definitions, and there the order of the steps matters. The last
 * test skips execution and works on the parser's node trees directly.
 */
#include "internal/tmpl/tmpl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "internal/rt/method.h"
#include "internal/rt/panic.h"
#include "internal/rt/record.h"
#include "internal/testutil/testutil.h"
#include "internal/tmpl/parse.h"

namespace tmpltest {

// The lower-case secret field is refused by name in a template, yet it still takes a place when
// the whole record is printed: the blank before the closing brace in "{ann 30 [a b] }" is its
// empty value.
struct User {
  YX_RECORD(User, "example.com/app/model");
  YX_FIELD(Name, "", std::string);
  YX_FIELD(Age, "", rt::Int);
  YX_FIELD(Tags, "", rt::Strings);
  YX_FIELD(secret, "", std::string);
  std::string Greet(std::string greeting) const { return greeting + ", " + Name; }
  YX_METHOD(Greet);
  // Gives the tests both outcomes of a method that can fail: Half 4 yields 2, and Half 3 yields
  // the error, whose text must end up inside the execution error.
  rt::Result<rt::Int> Half(rt::Int n) const {
    if (n % 2 != 0) return {0, rt::NewError("odd number")};
    return {n / 2, nullptr};
  }
  YX_METHOD(Half);
  // A pointer receiver: reached through a pointer, or an addressable value.
  std::string Birthday() {
    // Changes the record it is called on, so data that has been through this method must not serve
    // a second case: bob goes from 41 to 42.
    ++Age;
    return Name + " is " + std::to_string(Age);
  }
  YX_METHOD(Birthday);
};

}  // namespace tmpltest

namespace tmpl {
namespace {

using tmpltest::User;

// ann and bob are held by pointer and cid by value, so the cases can try Birthday both ways. A
// null pointer stored under a key is not a missing key: reading a field through it is an error
// instead of "<no value>".
rt::Any Users() {
  rt::Slice<rt::Ptr<User>> users;
  users.Append(rt::New<User>(User{.Name = "ann", .Age = 30, .Tags = {"a", "b"}}));
  users.Append(rt::New<User>(User{.Name = "bob", .Age = 41}));
  rt::AnyMap m = rt::AnyMap::Make();
  m.Set("users", users);
  m.Set("first", User{.Name = "cid", .Age = 7});
  m.Set("nilptr", rt::Ptr<User>());
  return m;
}

struct Case {
  const char* name;
  const char* text;
  const char* want;  // the output, or the error's text when it fails
};

// Folds success and failure into one string, so a case needs a single expected text. A parse error
// returns before anything is executed.
std::string Render(std::string_view text, const rt::Any& data, const FuncMap& funcs = {}) {
  rt::Ptr<Template> t = New("t");
  // The functions must be in place before Parse, because a name unknown at that point already
  // fails the parse.
  t->Funcs(funcs);
  if (rt::error err = t->Parse(text)) return err->Error();
  auto [out, err] = t->Execute(data);
  return err ? err->Error() : out;
}

// All cases share this one data map, so a case added here must only read it.
TEST(Execute, Constructs) {
  rt::AnyMap data = rt::AnyMap::Make();
  data.Set("n", rt::Int(3));
  data.Set("s", std::string("a<b"));
  data.Set("l", rt::AnyList{rt::Int(1), rt::Int(2), rt::Int(3)});
  rt::AnyMap m = rt::AnyMap::Make();
  m.Set("b", rt::Int(2));
  m.Set("a", rt::Int(1));
  data.Set("m", m);
  data.Set("empty", rt::AnyList{});
  const Case cases[] = {
      {"text only", "plain", "plain"},
      {"field", "{{.n}}", "3"},
      {"map in key order", "{{.m}}", "map[a:1 b:2]"},
      {"missing key", "{{.nope}} {{.nope.deeper}}", "<no value> <no value>"},
      {"pipeline passes the value last", R"({{.n | printf "%d-%s" 1}})", "1-%!s(int=3)"},
      {"parenthesised pipeline", "{{len (slice .l 1)}}", "2"},
      {"declare and assign", "{{$x := 1}}{{$x = .n}}{{$x}}", "3"},
      {"variable scope ends at end", "{{$x := 1}}{{if .n}}{{$x := 2}}{{$x}}{{end}}{{$x}}", "21"},
      {"if else if else", "{{if not .n}}a{{else if eq .n 3}}b{{else}}c{{end}}", "b"},
      {"range with index and element", "{{range $i, $e := .l}}{{$i}}:{{$e}} {{end}}", "0:1 1:2 2:3 "},
      {"range over a map", "{{range $k, $v := .m}}{{$k}}{{$v}}{{end}}", "a1b2"},
      {"range else", "{{range .empty}}x{{else}}none{{end}}", "none"},
      {"break and continue", "{{range .l}}{{if eq . 1}}{{continue}}{{end}}{{if eq . 3}}{{break}}{{end}}{{.}}{{end}}", "2"},
      {"with else", "{{with .nope}}x{{else}}{{with .s}}{{.}}{{end}}{{end}}", "a<b"},
      {"define and template", R"({{define "d"}}[{{.}}]{{end}}{{template "d" .n}})", "[3]"},
      {"a define under the name being parsed", R"({{define "t"}}x{{end}}y)", "template: t:1: template: multiple definition of template \"t\""},
      {"block", R"({{block "b" .s}}<{{.}}>{{end}})", "<a<b>"},
      {"trim markers", "a  {{- .n -}}  b", "a3b"},
      {"comment", "a{{/* note */}}b", "ab"},
      {"and or return the deciding value", R"({{and 1 0 2}} {{or 0 "" "x"}})", "0 x"},
      {"comparisons", R"({{lt 1 2}} {{le 2 2}} {{gt 1 2}} {{ge 2 3}} {{ne .s "x"}} {{eq .n 1 2 3}})", "true true false false true true"},
      {"index with several indexes", R"({{index .m "b"}} {{index .l 2}})", "2 3"},
      {"print family", R"({{print 1 2 "a"}}|{{println "x" 1}}|{{printf "%05.1f" 2.5}})", "1 2a|x 1\n|002.5"},
      {"escapers", R"({{html .s}} {{js "it's"}} {{urlquery "a b&c"}})", "a&lt;b it\\'s a+b%26c"},
      {"literals", R"({{0x1F}} {{1e2}} {{'a'}} {{"\u00e9"}} {{`r`}} {{true}} {{1_000}})", "31 100 97 é r true 1000"},
      {"parse error", "{{if .n}}", "template: t:1: unexpected EOF"},
      {"undefined variable", "{{$x}}", "template: t:1: undefined variable \"$x\""},
      {"unmatched end", "{{end}}", "template: t:1: unexpected {{end}}"},
      {"exec error", "\n {{index .l 5}}", "template: t:2:3: executing \"t\" at <index .l 5>: error calling index: index out of range: 5"},
      {"range over an integer", "{{range .n}}{{end}}", "template: t:1:8: executing \"t\" at <.n>: range can't iterate over 3"},
  };
  for (const Case& c : cases) EXPECT_EQ(Render(c.text, data), c.want) << c.name;
}

// Covers access to records through fields, methods and pointers. The reported column is that of
// the failing part, not of the action: in "{{.first.Nope}}" the name .first fills columns 2 to 7,
// so .Nope is reported at 8. A call with too few arguments is reported at the 0 inside the
// parentheses, column 16, and not at .Greet.
TEST(Execute, RecordsFieldsAndMethods) {
  const Case cases[] = {
      {"field", "{{range .users}}{{.Name}}:{{.Age}} {{end}}", "ann:30 bob:41 "},
      {"method with an argument", R"({{(index .users 0).Greet "hi"}})", "hi, ann"},
      {"method result and error", "{{(index .users 0).Half 4}}", "2"},
      {"method error", "{{(index .users 0).Half 3}}",
       "template: t:1:18: executing \"t\" at <(index .users 0).Half>: error calling Half: odd number"},
      {"pointer receiver through a pointer", "{{(index .users 1).Birthday}}", "bob is 42"},
      {"pointer receiver on a value in a map", "{{.first.Birthday}}",
       "template: t:1:8: executing \"t\" at <.first.Birthday>: can't evaluate field Birthday in type interface {}"},
      {"unexported field", "{{.first.secret}}",
       "template: t:1:8: executing \"t\" at <.first.secret>: secret is an unexported field of struct type interface {}"},
      {"unknown field", "{{.first.Nope}}",
       "template: t:1:8: executing \"t\" at <.first.Nope>: can't evaluate field Nope in type interface {}"},
      {"nil pointer", "{{.nilptr.Name}}",
       "template: t:1:9: executing \"t\" at <.nilptr.Name>: nil pointer evaluating interface {}.Name"},
      {"record printed through its pointer", "{{index .users 0}}", "{ann 30 [a b] }"},
      {"list field", "{{range (index .users 0).Tags}}<{{.}}>{{end}}", "<a><b>"},
      {"method as a pipeline stage", R"({{"yo" | (index .users 0).Greet}})", "yo, ann"},
      {"method arguments counted", "{{(index .users 0).Greet}}",
       "template: t:1:16: executing \"t\" at <0>: wrong number of args for Greet: want 1 got 0"},
  };
  // Users() is called anew for every case, which keeps the change Birthday makes from reaching
  // later ones.
  for (const Case& c : cases) EXPECT_EQ(Render(c.text, Users()), c.want) << c.name;
}

// A missing key prints as "<no value>" but must arrive in a function as a nil value, whether it is
// passed as a plain argument, through a pipeline or among variadic arguments.
TEST(Execute, MissingKeyReachesFunctionsAsNil) {
  FuncMap funcs;
  funcs["isnil"] = rt::Func<bool(rt::Any)>([](rt::Any v) { return v.IsNil(); });
  funcs["count"] = rt::Func<rt::Int(rt::Variadic<rt::Any>)>([](rt::Variadic<rt::Any> v) {
    rt::Int nils = 0;
    // Of the three arguments .gone, .here and .gone.deeper, only .here holds a value, so the count
    // is 2.
    for (std::size_t i = 0; i < v.Len(); ++i) nils += v[i].IsNil() ? 1 : 0;
    return nils;
  });
  rt::AnyMap data = rt::AnyMap::Make();
  data.Set("here", std::string("x"));
  EXPECT_EQ(Render("{{.gone}}|{{isnil .gone}}|{{.gone | isnil}}|{{isnil .here}}|{{count .gone .here .gone.deeper}}",
                   data, funcs),
            "<no value>|true|true|false|2");
}

// One function fails through the runtime's own Throw and the other with a standard C++ exception.
// Both must come back from Execute as an ordinary error naming the function and its position,
// instead of unwinding into the caller.
TEST(Execute, FailuresInsideFunctionsBecomeErrors) {
  FuncMap funcs;
  funcs["panics"] = rt::Func<std::string()>([]() -> std::string { rt::Throw(rt::NewError("gave up")); });
  funcs["throws"] = rt::Func<std::string()>([]() -> std::string { throw std::runtime_error("out of range"); });
  EXPECT_EQ(Render("{{panics}}", nullptr, funcs), "template: t:1:2: executing \"t\" at <panics>: error calling panics: gave up");
  EXPECT_EQ(Render("{{throws}}", nullptr, funcs),
            "template: t:1:2: executing \"t\" at <throws>: error calling throws: out of range");
}

TEST(Execute, OptionsForMissingKeys) {
  // The map has a concrete value type, so missingkey=zero has a zero to print: the 0 of rt::Int.
  rt::Map<std::string, rt::Int> data = rt::Map<std::string, rt::Int>::Make();
  data.Set("a", 1);
  const std::pair<const char*, const char*> cases[] = {
      {"missingkey=default", "1 <no value>"},
      {"missingkey=invalid", "1 <no value>"},
      {"missingkey=zero", "1 0"},
      {"missingkey=error", "template: t:1:9: executing \"t\" at <.b>: map has no entry for key \"b\""},
  };
  for (const auto& [option, want] : cases) {
    rt::Ptr<Template> t = New("t");
    // The default and invalid settings are expected to print alike. Under missingkey=error the 1
    // for .a does not appear in the expected text, since only the error is compared.
    t->Option(option);
    ASSERT_FALSE(t->Parse("{{.a}} {{.b}}"));
    auto [out, err] = t->Execute(data);
    EXPECT_EQ(err ? err->Error() : out, want) << option;
  }
  // An unknown option panics instead of returning an error, unlike a faulty template text.
  EXPECT_EQ(testutil::PanicText([] { New("t")->Option("missingkey=maybe"); }), "unrecognized option: missingkey=maybe");
}

// The steps build on each other: every parse changes the set that the later checks read, so they
// cannot be reordered.
TEST(Set, AssociatedTemplatesShareDefinitions) {
  rt::Ptr<Template> root = New("root");
  ASSERT_FALSE(root->Parse(R"({{define "item"}}[{{.}}]{{end}}{{range .}}{{template "item" .}}{{end}})"));
  // Made from root, so it joins root's set and can call "item", which only root's text has
  // defined.
  rt::Ptr<Template> other = root->New("other");
  ASSERT_FALSE(other->Parse(R"(other {{template "item" .}})"));
  EXPECT_EQ(root->Execute(rt::AnyList{1, 2}).value, "[1][2]");
  EXPECT_EQ(other->Execute(std::string("x")).value, "other [x]");
  EXPECT_EQ(root->ExecuteTemplate("item", std::string("y")).value, "[y]");
  ASSERT_TRUE(root->Lookup("other"));
  EXPECT_FALSE(root->Lookup("nope"));
  // The names are expected in alphabetical order, not in the order of definition.
  EXPECT_EQ(root->DefinedTemplates(), R"(; defined templates are: "item", "other", "root")");
  EXPECT_EQ(testutil::ErrorText(root->ExecuteTemplate("nope", nullptr).err),
            R"(template: no template "nope" associated with template "root")");

  // A later parse replaces a definition; a body of blanks and comments does not.
  ASSERT_FALSE(other->Parse(R"({{define "item"}}<{{.}}>{{end}})"));
  // The new "item" was parsed through other, yet root renders with it, because the definitions
  // belong to the set.
  EXPECT_EQ(root->Execute(rt::AnyList{1}).value, "<1>");
  ASSERT_FALSE(other->Parse("{{define \"item\"}}  {{/* nothing */}}\n{{end}}"));
  EXPECT_EQ(root->Execute(rt::AnyList{1}).value, "<1>");
  // The last two texts parsed into other held nothing but a define, so their own bodies were empty
  // and the earlier body of other had to survive.
  EXPECT_EQ(other->Execute(std::string("x")).value, "other <x>");
  // A failed parse changes nothing.
  EXPECT_TRUE(root->Parse(R"({{define "item"}}changed{{end}}{{if}})"));
  // The rejected text has a complete new "item" before the broken {{if}}. Seeing the old one here
  // shows that definitions are installed only once the whole text has parsed.
  EXPECT_EQ(root->Execute(rt::AnyList{1}).value, "<1>");
}

// The block both defines "body" and calls it in place, so redefining "body" in the clone changes
// what the clone's page prints. The base must keep its own definition.
TEST(Set, CloneIsIndependent) {
  rt::Ptr<Template> base = New("page");
  ASSERT_FALSE(base->Parse(R"(<{{block "body" .}}base{{end}}>)"));
  auto [clone, err] = base->Clone();
  ASSERT_FALSE(err);
  ASSERT_FALSE(clone->Parse(R"({{define "body"}}clone {{.}}{{end}})"));
  EXPECT_EQ(base->Execute(std::string("x")).value, "<base>");
  EXPECT_EQ(clone->Execute(std::string("x")).value, "<clone x>");
}

TEST(Set, DelimitersAndFunctions) {
  rt::Ptr<Template> t = New("t");
  // Both settings have to come before Parse, which needs the delimiters to split the text and the
  // functions to resolve names.
  t->Delims("${{", "}}").Funcs({{"twice", rt::Func<std::string(std::string)>([](std::string s) { return s + s; })}});
  ASSERT_FALSE(t->Parse("{{.}} ${{ twice . }} ${{- /* c */ -}} !"));
  // With the longer left delimiter, a plain {{.}} is ordinary text. The trim markers around the
  // comment remove the blanks on both sides, which joins "abab" and "!".
  EXPECT_EQ(t->Execute(std::string("ab")).value, "{{.}} abab!");
  // Misuse of Funcs, by a name that is no identifier or a value that is no function, panics; the
  // caller gets no error to check.
  EXPECT_EQ(testutil::PanicText([] { New("t")->Funcs({{"bad name", rt::Func<rt::Int()>([] { return rt::Int(1); })}}); }),
            "function name \"bad name\" is not a valid identifier");
  EXPECT_EQ(testutil::PanicText([] { New("t")->Funcs({{"n", rt::Any(rt::Int(1))}}); }), "value for n not a function");
  // Functions are known at parse time: an unknown name fails the parse.
  EXPECT_EQ(testutil::ErrorText(New("t")->Parse("{{nofunc}}")), "template: t:1: function \"nofunc\" not defined");
}

// Inputs deep or long enough to exhaust the call stack if each level cost too much of it, or to
// show up wrong output in a large text.
TEST(Limits, DeepNestingAndLongTemplates) {
  constexpr int kLevels = 10000;
  std::string nested;
  // Each round opens two blocks, so the text nests 20000 deep. The data is true, which keeps every
  // if and with on its main branch down to the innermost word.
  for (int i = 0; i < kLevels; ++i) nested += "{{if .}}{{with .}}";
  nested += "deep";
  for (int i = 0; i < kLevels; ++i) nested += "{{end}}{{end}}";
  EXPECT_EQ(Render(nested, true), "deep");

  std::string parens = "{{" + std::string(kLevels, '(') + "1" + std::string(kLevels, ')') + "}}";
  EXPECT_EQ(Render(parens, nullptr), "1");

  const FuncMap dec = {{"dec", rt::Func<rt::Int(rt::Int)>([](rt::Int n) { return n - 1; })}};
  // Each call prints a dot and calls itself with one less, until 0 counts as false and ends the
  // recursion: 10000 as input gives 10000 dots.
  const std::string recursive = R"({{define "r"}}{{if .}}.{{template "r" dec .}}{{end}}{{end}}{{template "r" .}})";
  EXPECT_EQ(Render(recursive, rt::Int(kLevels), dec), std::string(kLevels, '.'));
  // Endless recursion stops at Go's depth limit with Go's error.
  EXPECT_EQ(Render(R"({{define "r"}}{{template "r"}}{{end}}{{template "r"}})", nullptr),
            "template: t:1:25: executing \"r\" at <{{template \"r\"}}>: exceeded maximum template depth (100000)");

  std::string big;
  while (big.size() < (1 << 20)) big += "line {{.}} of text\n";
  const std::string out = Render(big, rt::Int(7));
  // Each line has 19 bytes, and replacing the five bytes of {{.}} with "7" shortens it by 4. The
  // loop stops at 55189 lines or 1048591 bytes, so the output has 1048591 - 220756 = 827835 bytes.
  EXPECT_EQ(out.size(), big.size() - (big.size() / 19) * 4);
  EXPECT_EQ(out.substr(0, 20), "line 7 of text\nline ");
}

// Four threads render while this one keeps redefining "v". A render may see either definition, but
// never an error or a mixture.
TEST(Concurrency, RendersRunWhileTheSetIsParsed) {
  rt::Ptr<Template> t = New("t");
  ASSERT_FALSE(t->Parse(R"({{define "v"}}one{{end}}[{{template "v"}}])"));
  std::atomic<bool> stop{false};
  std::atomic<int> renders{0};
  std::atomic<int> wrong{0};
  std::vector<std::thread> readers;
  for (int i = 0; i < 4; ++i) {
    // The threads use the template and the counters by reference, so they must be joined before
    // this scope ends.
    readers.emplace_back([&] {
      while (!stop) {
        auto [out, err] = t->Execute(nullptr);
        if (err || (out != "[one]" && out != "[two]")) ++wrong;
        ++renders;
      }
    });
  }
  // Even rounds install "two" and odd ones "one". The texts hold only a define, so the body that
  // calls "v" stays in place.
  for (int i = 0; i < 200; ++i) ASSERT_FALSE(t->Parse(i % 2 ? R"({{define "v"}}one{{end}})" : R"({{define "v"}}two{{end}})"));
  // Waits until more than 100 renders have finished; otherwise the threads might be stopped before
  // they had checked much.
  EXPECT_TRUE(testutil::WaitFor([&] { return renders > 100; }));
  stop = true;
  for (std::thread& r : readers) r.join();
  EXPECT_EQ(wrong, 0);
}

// Setting the mode and parsing must work with or without an escaper; its absence may show only
// when the template is executed.
TEST(HtmlMode, UsesTheEscaper) {
  rt::Ptr<Template> t = New("page", Mode::Html);
  ASSERT_FALSE(t->Parse("<p>{{.}}</p>"));
  EXPECT_EQ(t->mode(), Mode::Html);
  auto [out, err] = t->Execute(std::string("<x>"));
  // The escaper of this build decides; either it escapes or it says why not.
  if (err) EXPECT_EQ(err->Error(), "html mode is not available");
  else EXPECT_EQ(out, "<p>&lt;x&gt;</p>");
}

TEST(Tree, CopiesAreDeepAndPrintAsTemplateText) {
  // Written exactly as NodeString prints it, so the parsed tree can be compared with its own
  // source. The name break_ must stay one identifier and not be read as the keyword break.
  const std::string text = R"({{if $v := .a}}{{$v | printf "%d" | print}}{{else}}{{range $i, $e := .l}})"
                           R"({{template "y" (index . 1).x}}{{end}}{{end}}{{with .b}}{{break_}}{{end}})";
  detail::ParseRequest request;
  request.name = "t";
  request.text = text;
  auto [trees, err] = detail::Parse(request);
  ASSERT_FALSE(err);
  const Tree& tree = *trees.at("t");
  EXPECT_EQ(NodeString(*tree.root), text);
  std::shared_ptr<Tree> copy = tree.CopyAs("t$copy");
  // The unchecked casts depend on the text above: the first node is the if, and the first node in
  // its list is the action that prints $v. Changing the start of the text means changing these
  // casts too.
  auto& action = static_cast<ActionNode&>(*static_cast<BranchNode&>(*copy->root->nodes[0]).list->nodes[0]);
  auto escaper = std::make_unique<CommandNode>(action.pos);
  escaper->args.push_back(std::make_unique<IdentifierNode>(action.pos, "html"));
  // Adds html as a last pipeline stage in the copy alone. If the copy shared any of these nodes,
  // the original would print differently below.
  action.pipe->cmds.push_back(std::move(escaper));
  EXPECT_EQ(copy->name, "t$copy");
  EXPECT_EQ(NodeString(*tree.root), text);
  EXPECT_NE(NodeString(*copy->root).find(R"({{$v | printf "%d" | print | html}})"), std::string::npos);
}

}  // namespace
}  // namespace tmpl
