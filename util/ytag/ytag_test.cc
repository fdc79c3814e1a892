/*
 * Checks placeholder replacement and the enumeration registry through the public functions. The
 * registries last as long as the process and have no removal, so names registered by one test
 * remain for the next. The tests therefore use names of their own, and repeating the first two in
 * one process would panic.
 */
#include "util/ytag/ytag.h"

#include <gtest/gtest.h>

#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/rt/panic.h"

namespace ytagtest {

// The text of the error that a panic carries.
template <class F>
std::string PanicText(F&& f) {
  try {
    f();
  } catch (const rt::Panic& p) {
    rt::error err = p.value().AsError();
    return err ? err->Error() : "panic without an error";
  }
  return "no panic";
}

TEST(Parse, ReplacesRegisteredNamesOnly) {
  ytag::Sets({{"pBrief", "build the project"}, {"pLoop", "{pBrief}"}, {"pEmpty", ""}});
  struct Case {
    const char* in;
    const char* want;
  };
  // In "{{pBrief}}" the name looked up is "{pBrief", which is not registered, so the match is
  // copied as it stands and the scan resumes at the last brace.
  const Case cases[] = {
      {"{pBrief}", "build the project"},
      {"say {pBrief}, then {pBrief}.", "say build the project, then build the project."},
      {"{pUnknown} and {pBrief}", "{pUnknown} and build the project"},
      {"{pLoop}", "{pBrief}"},  // replaced text is not scanned again
      {"{pEmpty}x", "x"},
      {"{}", "{}"},
      {"{pBr\nief}", "{pBr\nief}"},  // no line break inside the braces
      {"{{pBrief}}", "{{pBrief}}"},  // the leftmost match is "{{pBrief}"
      {"no braces", "no braces"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ytag::Parse(c.in), c.want) << c.in;
}

TEST(Set, TwiceIsAProgrammingError) {
  ytag::Set("pOnce", "first");
  EXPECT_EQ(PanicText([] { ytag::Set("pOnce", "second"); }), "value for tag name \"pOnce\" already exists");
  // Sets registers through Set, so it panics with the same text.
  EXPECT_EQ(PanicText([] { ytag::Sets({{"pOnce", "third"}}); }), "value for tag name \"pOnce\" already exists");
  EXPECT_EQ(ytag::Parse("{pOnce}"), "first");
}

TEST(Enums, RegistryFromJson) {
  ASSERT_EQ(ytag::SetGlobalEnums(R"({"example.com/app/model.Status": ["on", "off"], "example.com/app/model.Rate": [1, 2.50]})"),
            nullptr);
  EXPECT_EQ(ytag::GetEnumsByType("example.com/app/model.Status"), R"(["on","off"])");
  EXPECT_EQ(ytag::GetEnumsByType("example.com/app/model.Rate"), "[1,2.50]");  // numbers keep their text
  EXPECT_EQ(ytag::GetEnumsByType("example.com/app/model.Other"), "");

  // An array fails in the decoder, before any entry is stored.
  rt::error err = ytag::SetGlobalEnums(R"(["not", "an", "object"])");
  ASSERT_NE(err, nullptr);
  // rfind from position 0 tests only the prefix.
  EXPECT_EQ(err->Error().rfind("json.UnmarshalUseNumber failed", 0), 0u) << err->Error();
}

}  // namespace ytagtest
