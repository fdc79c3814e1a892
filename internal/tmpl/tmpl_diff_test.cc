// The differential check: every case is rendered by this engine and by Go's
// own text/template, or html/template for the cases in mode "html" (the
// program in testdata/difftmpl, built with the Go tool chain), and both must
// give the same output, or the same kind of error with the same text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "internal/json/json.h"
#include "internal/rt/panic.h"
#include "internal/rt/slice.h"
#include "internal/tmpl/diff_funcs.h"
#include "internal/tmpl/tmpl.h"

namespace tmpl {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const fs::path& p, std::string_view text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

// Bad JSON is recorded as a test failure without stopping, and the caller gets whatever was
// decoded.
rt::Any DecodeJson(std::string_view text) {
  rt::Any v;
  if (rt::error err = json::Unmarshal(rt::BytesOf(text), &v)) ADD_FAILURE() << err->Error();
  return v;
}

// A value that is not a string reads as "". Generated cases set just name, template and data, so
// their mode, delimiters and option all come out empty here.
std::string Text(const rt::AnyMap& m, const char* key) {
  const rt::Any& v = m.Get(key);
  const std::string* s = v.As<std::string>();
  return s ? *s : "";
}

// On success kind and error are empty; otherwise kind is "parse", "exec" or "panic", error holds
// the message, and output stays empty.
struct Outcome {
  std::string output, error, kind;
};

Outcome RenderHere(const rt::AnyMap& c, const FuncMap& funcs) {
  const std::string name = Text(c, "name");
  rt::Ptr<Template> t = New(name, Text(c, "mode") == "html" ? Mode::Html : Mode::Text);
  // Both calls must come before Parse, which reads the delimiters and checks function names. Empty
  // delimiters restore the defaults, so a case may leave them out.
  t->Delims(Text(c, "left"), Text(c, "right")).Funcs(funcs);
  // Option panics on an empty string, so a case without one must skip the call.
  if (!Text(c, "option").empty()) t->Option(Text(c, "option"));
  if (rt::error err = t->Parse(Text(c, "template"))) return {"", err->Error(), "parse"};
  auto [out, err] = t->Execute(c.Get("data"));
  if (err) return {"", err->Error(), "exec"};
  return {out, "", ""};
}

// Expressions rendered over each data set below.
const char* const kExpressions[] = {
    "{{.}}", "{{.a}}", "{{.c}}", "{{.d}}", "{{.d.x}}", "{{.missing}}", "{{.missing.x}}", "{{.a.b}}",
    "{{index .c 1}}", "{{index .d \"x\"}}", "{{index . 0}}", "{{index . 1}}", "{{len .}}", "{{len .c}}",
    "{{slice .c 1}}", "{{slice .b 1 2}}", "{{slice . 1}}", "{{if .e}}T{{else}}F{{end}}",
    "{{if .f}}T{{else}}F{{end}}", "{{range .c}}[{{.}}]{{end}}", "{{range $i, $e := .c}}{{$i}}={{$e}},{{end}}",
    "{{range $k, $v := .d}}{{$k}}:{{$v}};{{end}}", "{{range .}}<{{.}}>{{else}}empty{{end}}",
    "{{range $k, $v := .}}{{$k}}={{$v}};{{end}}", "{{with .d}}{{.x}}{{end}}",
    "{{with .missing}}x{{else}}none{{end}}", "{{and .a .b}}", "{{or .k .l .b}}", "{{not .e}}", "{{eq .a 1}}",
    "{{eq .a 1.0}}", "{{eq .b \"two\"}}", "{{ne .a 2.0}}", "{{lt .a 2.0}}", "{{lt .b \"z\"}}", "{{le .a .a}}",
    "{{gt .g 1.0}}", "{{ge .g 1.5}}", "{{eq .c .c}}", "{{lt .a .b}}", "{{eq . nil}}", "{{print .a .b}}",
    "{{printf \"%v-%s-%d\" .a .b 3}}", "{{printf \"%5.2f\" .g}}", "{{println .a .missing}}", "{{html .h}}",
    "{{js .h}}", "{{urlquery .h}}", "{{.h | html}}", "{{.b | printf \"%q\"}}", "{{upper .b}}", "{{.b | upper}}",
    "{{pair .a .b}}", "{{$x := .a}}{{$x}}", "{{$x := .c}}{{$x = .d}}{{$x}}", "{{(index .c 0)}}", "{{(.d).x}}",
    "{{len (slice .c 1)}}", "{{.c.x}}", "{{.a | len}}", "{{index .c 5}}", "{{index .c -1}}", "{{slice .c 2 1}}",
    "{{.b.x}}", "{{template \"t\" .}}{{define \"t\"}}<{{.}}>{{end}}", "{{block \"b\" .a}}[{{.}}]{{end}}",
    "{{range .c}}{{if eq . 2.0}}{{break}}{{end}}{{.}}{{end}}", "{{range .c}}{{if eq . 2.0}}{{continue}}{{end}}{{.}}{{end}}",
    "a {{- .b -}} c", "{{with $x := .d}}{{$x.x}}{{end}}", "{{if and .e .a}}y{{end}}",
    "{{if .i}}y{{else if .j}}j{{else}}n{{end}}", "{{.d.z | printf \"%03d\"}}", "{{index .d .b}}",
    "{{printf \"%T\" .}}", "{{printf \"%T\" .a}}", "{{printf \"%v %+v %#v\" .d .c .e}}", "{{len .h}}",
    "{{range .rows}}{{.n}}={{.v}} {{end}}", "{{range .rows}}{{upper .n}}{{end}}", "{{index .rows 0 \"n\"}}",
    "{{.rows.n}}", "{{js .}}", "{{html .}}", "{{urlquery .}}", "{{print .}}", "{{not .}}", "{{and . .a}}",
    "{{or .missing .f}}", "{{if not .}}empty{{else}}full{{end}}", "{{eq .k 0}} {{eq .l \"\"}}",
};

// Cases runs every expression over each of these, and picks entries 0, 1 and 5 by position for the
// random templates; reordering them changes what those render.
const char* const kDataSets[] = {
    R"({"a":1,"b":"two","c":[1,2,3],"d":{"x":"y","z":0},"e":true,"f":null,"g":1.5,"h":"<b>&'\"x=1","i":[],"j":{},"k":0,"l":""})",
    R"([1,"a",null,{"k":"v"}])",
    R"("text")",
    R"(42)",
    R"(null)",
    R"({"rows":[{"n":"a","v":1},{"n":"b","v":2.5}],"c":[],"d":null})",
};

// Random templates built from pieces of the language, the same on every run.
class RandomTemplates {
 public:
  // Starts with a definition of "sub", which the template statements below call, then adds one to
  // four pieces of plain text or statements. The generator is not reseeded here, so each call
  // continues the sequence and a template depends on all those made before it.
  std::string Template() {
    vars_ = 0;
    std::string out = Pick(2) ? "{{define \"sub\"}}<{{.}}>{{end}}" : "{{define \"sub\"}}{{if .}}{{len .}}{{end}}{{end}}";
    const int n = 1 + Pick(4);
    for (int i = 0; i < n; ++i) out += Pick(3) == 0 ? std::string(" t ") : Statement(0);
    return out;
  }

 private:
  // A number from 0 to n - 1, so Pick(4) == 0 holds about one time in four. The standard fixes the
  // output of mt19937 but not that of its distributions, so taking the remainder keeps the picks
  // independent of the library.
  int Pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }
  template <std::size_t N>
  const char* OneOf(const char* const (&items)[N]) {
    return items[Pick(N)];
  }

  std::string Operand(int depth) {
    static const char* const kAtoms[] = {
        ".a", ".b", ".c", ".d", ".d.x", ".missing", ".e", ".f", ".g", ".h", ".rows", ".k", ".l", ".i", ".j",
        "1", "0", "1.5", "-2", "0x1F", "'a'", "1e2", "\"s\"", "\"\"", "`r`", "true", "false", "nil", "$", ".",
        "$.a", "$.d.z", "$v", "$i"};
    // The depth limit ends the recursion: from depth 0, Operand may nest a Pipeline at depth 1,
    // whose operand may nest one at depth 2, and there only atoms are left. A trailing ".x" asks
    // for a field of the nested result.
    if (depth < 2 && Pick(4) == 0) return "(" + Pipeline(depth + 1) + ")" + (Pick(4) == 0 ? ".x" : "");
    std::string atom = OneOf(kAtoms);
    // A variable not yet declared would fail the whole template at parse time, hiding everything
    // else in it, so "$" takes its place.
    if ((atom == "$v" && vars_ < 1) || (atom == "$i" && ranges_ < 1)) return "$";
    return atom;
  }

  // A bare operand, or a function with one or two operands added; some entries already carry a
  // first argument. Operand types are not matched to the function, so many cases compare error
  // texts rather than output.
  std::string Command(int depth) {
    static const char* const kFuncs1[] = {"len", "not", "html", "js", "print", "urlquery", "println", "upper", "pair 1"};
    static const char* const kFuncs2[] = {"index", "eq", "ne", "lt", "le", "gt", "ge", "and", "or", "slice",
                                          "printf \"%v\"", "printf \"%d %s\"", "join \",\"", "pair", "print"};
    switch (Pick(3)) {
      case 0:
        return Operand(depth);
      case 1:
        return std::string(OneOf(kFuncs1)) + " " + Operand(depth);
      default:
        return std::string(OneOf(kFuncs2)) + " " + Operand(depth) + " " + Operand(depth);
    }
  }

  // A stage gets the piped value as its last argument: ".a | eq 1" calls eq with 1 and then .a,
  // and ".a | slice \"abc\"" uses .a as the index.
  std::string Pipeline(int depth) {
    static const char* const kStages[] = {"print", "len", "not", "html", "printf \"%v\"", "printf \"%T\"",
                                          "index .c", "eq 1", "upper", "js", "and 1", "or 0", "slice \"abc\""};
    std::string out = Command(depth);
    if (Pick(3) == 0) out += std::string(" | ") + OneOf(kStages);
    return out;
  }

  std::string Body(int depth) {
    std::string out = Statement(depth);
    if (Pick(3) == 0) out += Statement(depth);
    return out;
  }

  std::string Statement(int depth) {
    // Made before the switch updates the counters, so a first "$v := ..." does not use $v on its
    // own right side, nor an outermost range its own $i.
    const std::string pipe = Pipeline(depth);
    // The plain delimiter is listed twice, which makes a trimming one come up about one time in
    // three on each side.
    static const char* const kOpen[] = {"{{", "{{- ", "{{"};
    static const char* const kClose[] = {"}}", " -}}", "}}"};
    const std::string open = OneOf(kOpen), close = OneOf(kClose);
    // Nested bodies go one level deeper each time, so at depth 3 only a plain action is written
    // and the recursion ends.
    if (depth >= 3) return open + pipe + close;
    // Picks 7, 8 and 9 fall to the default, making about three in ten statements plain actions.
    switch (Pick(10)) {
      case 0:
        return "{{if " + pipe + "}}" + Body(depth + 1) +
               (Pick(2) ? "{{else if " + Pipeline(depth) + "}}" + Body(depth + 1) : "") +
               (Pick(2) ? "{{else}}" + Body(depth + 1) : "") + "{{end}}";
      case 1: {
        // Raised only around the body, the one place where $i is in scope; it must be lowered
        // again before the else branch and what follows.
        ++ranges_;
        std::string body = Body(depth + 1);
        // Placed last in the body: a break there ends the loop after its first full pass, while
        // the continue is taken for a nonzero $i and skipped at index 0, since zero counts as
        // false.
        if (Pick(3) == 0) body += Pick(2) ? "{{break}}" : "{{if $i}}{{continue}}{{end}}";
        --ranges_;
        return "{{range $i, $e := " + pipe + "}}{{$i}}:" + body + (Pick(2) ? "{{else}}none" : "") + "{{end}}";
      }
      case 2:
        return "{{with " + pipe + "}}" + Body(depth + 1) + (Pick(3) == 0 ? "{{else}}" + Body(depth + 1) : "") + "{{end}}";
      case 3:
        // Counts declarations inside nested bodies as well, so a later $v can land outside the
        // block that declared it; the two engines must then agree on the error.
        ++vars_;
        return "{{$v := " + pipe + "}}[{{$v}}]";
      case 4:
        // An assignment needs an earlier declaration, so until there is one a comment action is
        // written instead.
        return vars_ > 0 ? "{{$v = " + pipe + "}}" : "{{/* c */}}";
      case 5:
        return "{{template \"sub\" " + pipe + "}}";
      case 6:
        // The blanks and the newline around the comment give the trim markers something to remove.
        return " \n " + open + "/* note */" + close + " ";
      default:
        return open + pipe + close;
    }
  }

  // The fixed seed keeps a failing case such as "random_17" reproducible; a new seed, or a change
  // in the number of picks made, gives other templates under the same names.
  std::mt19937 rng_{20261227};
  int vars_ = 0;    // variables declared so far at the top level
  int ranges_ = 0;  // ranges around the statement being made
};

rt::AnyList Cases() {
  const char* src = std::getenv("YX_TEST_SOURCE_DIR");
  EXPECT_NE(src, nullptr);
  // Every testdata/diff_corpus*.json file, in name order: a file per mode
  // or subject keeps each one's cases apart.
  std::vector<fs::path> files;
  for (const fs::directory_entry& e : fs::directory_iterator(fs::path(src ? src : ".") / "internal/tmpl/testdata")) {
    const std::string name = e.path().filename().string();
    if (name.starts_with("diff_corpus") && name.ends_with(".json")) files.push_back(e.path());
  }
  // A directory iterator promises no order, so sorting is what makes the case order repeatable.
  std::sort(files.begin(), files.end());
  EXPECT_FALSE(files.empty());
  rt::AnyList cases;
  for (const fs::path& file : files) cases.Append(DecodeJson(ReadFile(file)).Get<rt::AnyList>());
  for (std::size_t e = 0; e < std::size(kExpressions); ++e) {
    for (std::size_t d = 0; d < std::size(kDataSets); ++d) {
      rt::AnyMap c = rt::AnyMap::Make();
      // The name holds both indexes: "gen_3_0" is expression 3, "{{.d}}", over data set 0.
      c.Set("name", "gen_" + std::to_string(e) + "_" + std::to_string(d));
      c.Set("template", std::string(kExpressions[e]));
      c.Set("data", DecodeJson(kDataSets[d]));
      cases.Append(c);
    }
  }
  RandomTemplates random;
  // Decoded once and taken in turn by the loop: random_4 has 4 % 3 = 1 and gets the second entry,
  // random_5 gets the third.
  const rt::Any data[] = {DecodeJson(kDataSets[0]), DecodeJson(kDataSets[1]), DecodeJson(kDataSets[5])};
  for (int i = 0; i < 5000; ++i) {
    rt::AnyMap c = rt::AnyMap::Make();
    c.Set("name", "random_" + std::to_string(i));
    c.Set("template", random.Template());
    c.Set("data", data[i % std::size(data)]);
    cases.Append(c);
  }
  return cases;
}

// Builds the Go program and renders the cases with it.
rt::AnyList RenderWithGo(const rt::AnyList& cases) {
  const char* src = std::getenv("YX_TEST_SOURCE_DIR");
  // Must be absolute, because the build command changes directory before it uses these paths.
  const fs::path work = fs::absolute("difftmpl_work");
  fs::create_directories(work);
  const fs::path program = work / "difftmpl";
  // The build and module caches go under the work directory, so the build does not touch the
  // user's own, and compiler messages land in build.log for the failure text.
  const std::string build = "cd '" + std::string(src) + "/internal/tmpl/testdata/difftmpl' && GO111MODULE=off GOFLAGS= GOCACHE='" +
                            (work / "gocache").string() + "' GOPATH='" + (work / "gopath").string() +
                            "' go build -o '" + program.string() + "' main.go 2>'" + (work / "build.log").string() + "'";
  if (std::system(build.c_str()) != 0) {
    ADD_FAILURE() << "building the Go program failed (is Debian's golang-go installed?): " << ReadFile(work / "build.log");
    // The empty list differs in length from the cases, so the test stops at its length check after
    // this failure.
    return {};
  }
  auto [encoded, err] = json::Marshal(cases);
  EXPECT_FALSE(err);
  WriteFile(work / "cases.json", std::string_view(reinterpret_cast<const char*>(encoded.data()), encoded.Len()));
  // The program takes the case file as its argument and prints the results as JSON; its error
  // stream goes to a separate log so that messages cannot mix into that JSON.
  const std::string run = "'" + program.string() + "' '" + (work / "cases.json").string() + "' >'" +
                          (work / "results.json").string() + "' 2>'" + (work / "run.log").string() + "'";
  if (std::system(run.c_str()) != 0) {
    ADD_FAILURE() << "the Go program failed: " << ReadFile(work / "run.log");
    return {};
  }
  return DecodeJson(ReadFile(work / "results.json")).Get<rt::AnyList>();
}

TEST(Differential, AgreesWithGoTextTemplate) {
  const rt::AnyList cases = Cases();
  ASSERT_GE(cases.Len(), 300u);
  const rt::AnyList results = RenderWithGo(cases);
  // Results are matched to cases by position alone, so a difference in length would make the
  // comparisons below meaningless.
  ASSERT_EQ(results.Len(), cases.Len());
  const FuncMap funcs = difftest::DiffFuncs();
  int disagreements = 0;
  for (std::size_t i = 0; i < cases.Len(); ++i) {
    const rt::AnyMap& c = cases[i].Get<rt::AnyMap>();
    const rt::AnyMap& go = results[i].Get<rt::AnyMap>();
    Outcome here;
    // A panic becomes an outcome like the others, so it is compared with Go's result for the case
    // and the remaining cases still run.
    try {
      here = RenderHere(c, funcs);
    } catch (const rt::Panic& p) {
      here = {"", p.what(), "panic"};
    }
    // Kind, output and error text must all match exactly; the same failure with other wording
    // counts as a disagreement.
    const bool agree = here.kind == Text(go, "kind") && here.output == Text(go, "output") && here.error == Text(go, "error");
    if (!agree) ++disagreements;
    EXPECT_TRUE(agree) << "case " << Text(c, "name") << ": " << Text(c, "template") << "\n  go:   [" << Text(go, "kind")
                       << "] " << Text(go, "output") << Text(go, "error") << "\n  here: [" << here.kind << "] "
                       << here.output << here.error;
  }
  EXPECT_EQ(disagreements, 0) << "of " << cases.Len() << " cases";
}

}  // namespace
}  // namespace tmpl
