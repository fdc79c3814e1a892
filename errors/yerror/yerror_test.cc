/*
 * Pins down what callers see of yerror errors: texts under the format flags, effective codes,
 * comparison, chain access, stack texts and JSON. The text, code and comparison tests send a table
 * of cases through the same calls and name the failing row. Unwrapping stands for a foreign error
 * kind inside a chain, and NoCode for an error whose code was left unset, which the library tells
 * apart from CodeNil.
 */
#include "errors/yerror/yerror.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/rt/format.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// An error of another kind that only unwraps.
class Unwrapping final : public rt::ErrorBase, public yerror::IUnwrap {
 public:
  // The wrapped error must not be null, because Error() calls through it unchecked.
  explicit Unwrapping(rt::error next) : next_(std::move(next)) {}
  std::string Error() const override { return "unwrapping: " + next_->Error(); }
  rt::error Unwrap() const override { return next_; }

 private:
  rt::error next_;
};

// Leaves the code out of the option, so the result reports ycode::Code() and not CodeNil. An empty
// text is allowed.
rt::error NoCode(std::string text, rt::error cause = nullptr) {
  return yerror::NewOption({.Error = std::move(cause), .Stack = true, .Text = std::move(text)});
}

TEST(YerrorText, EveryFormOfTheText) {
  const rt::error plain = rt::NewError("e");
  struct Case {
    const char* name;
    rt::error err;
    std::string full;  // %v %s
    std::string own;   // %-v %-s
  };
  // The own text is the message of one level alone: Wrap(plain, "T") gives "T: e" in full and "T"
  // with '-'. Where a level has no text, '-' shows the full text instead, so WrapCode without
  // texts gives "Not Found: e" both ways.
  const Case cases[] = {
      {"New", yerror::New("T"), "T", "T"},
      {"Newf", yerror::Newf("%d-%s", 1, "x"), "1-x", "1-x"},
      {"Wrap", yerror::Wrap(plain, "T"), "T: e", "T"},
      {"Wrapf", yerror::Wrapf(plain, "at %d", 2), "at 2: e", "at 2"},
      {"NewCode without texts", yerror::NewCode(ycode::CodeInvalidParameter), "Invalid Parameter", "Invalid Parameter"},
      {"NewCode with texts", yerror::NewCode(ycode::CodeNotFound, "a", std::string("b")), "a, b", "a, b"},
      {"NewCodef", yerror::NewCodef(ycode::CodeNotFound, "id %d", 7), "id 7", "id 7"},
      {"WrapCode without texts", yerror::WrapCode(ycode::CodeNotFound, plain), "Not Found: e", "Not Found: e"},
      {"WrapCodef", yerror::WrapCodef(ycode::CodeNotFound, plain, "%s", "x"), "x: e", "x"},
      {"CodeNil around a cause", yerror::WrapCode(ycode::CodeNil, plain), "e", "e"},
      {"no code, no text", NoCode(""), "", ""},
      {"no code around a cause", NoCode("", plain), "e", "e"},
      {"no code with text", NoCode("t", plain), "t: e", "t"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The checks below dereference the error. A failed ASSERT leaves the whole test, so later rows
    // are then not run.
    ASSERT_TRUE(c.err);
    EXPECT_EQ(c.err->Error(), c.full);
    EXPECT_EQ(rt::Sprintf("%v", c.err), c.full);
    EXPECT_EQ(rt::Sprintf("%s", c.err), c.full);
    EXPECT_EQ(rt::Sprintf("%-v", c.err), c.own);
    EXPECT_EQ(rt::Sprintf("%-s", c.err), c.own);
    EXPECT_EQ(rt::Sprintf("%+s", c.err), yerror::Stack(c.err));
    EXPECT_EQ(rt::Sprintf("%+v", c.err), c.full + "\n" + yerror::Stack(c.err));
    // Format writes nothing for verbs other than s and v, so just the two separators remain.
    EXPECT_EQ(rt::Sprintf("%d|%q|%x", c.err, c.err, c.err), "||");
    EXPECT_EQ(rt::Sprintf("%T", c.err), "*yerror.Error");
  }
}

TEST(YerrorText, WrappingNothingGivesNothing) {
  EXPECT_EQ(yerror::Wrap(nullptr, "x"), nullptr);
  EXPECT_EQ(yerror::Wrapf(nullptr, "x %d", 1), nullptr);
  EXPECT_EQ(yerror::WrapCode(ycode::CodeNotFound, nullptr, "x"), nullptr);
  EXPECT_EQ(yerror::WrapCodef(ycode::CodeNotFound, nullptr, "x %d", 1), nullptr);
}

TEST(YerrorCode, EffectiveCodes) {
  const rt::error found = yerror::NewCode(ycode::CodeNotFound, "gone");
  const rt::error no_code = NoCode("t");
  rt::error changed = yerror::New("x");
  static_cast<yerror::Error&>(*changed).SetCode(ycode::CodeInvalidRequest);
  struct Case {
    const char* name;
    rt::error err;
    ycode::Code want;
  };
  // CodeNil falls through to the cause: wrapping found with CodeNil yields CodeNotFound. An unset
  // code stops the search instead: NoCode("", found) yields ycode::Code(), although its cause has
  // CodeNotFound.
  const Case cases[] = {
      {"absent error", nullptr, ycode::CodeNil},
      {"plain error", rt::NewError("p"), ycode::CodeNil},
      {"New", yerror::New("x"), ycode::CodeNil},
      {"Wrap keeps the code", yerror::Wrap(found, "w"), ycode::CodeNotFound},
      {"Wrap of Wrap keeps it", yerror::Wrap(yerror::Wrap(found, "w"), "v"), ycode::CodeNotFound},
      {"WrapCode replaces it", yerror::WrapCode(ycode::CodeInternalError, found), ycode::CodeInternalError},
      {"CodeNil takes the cause's", yerror::WrapCode(ycode::CodeNil, found), ycode::CodeNotFound},
      {"other kinds unwrap", std::make_shared<Unwrapping>(found), ycode::CodeNotFound},
      {"SetCode", changed, ycode::CodeInvalidRequest},
      {"no code", no_code, ycode::Code()},
      {"Wrap copies the absence", yerror::Wrap(no_code, "w"), ycode::Code()},
      {"no code around a cause", NoCode("", found), ycode::Code()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(yerror::Code(c.err), c.want) << c.name << ": " << yerror::Code(c.err).String();
  }
}

TEST(YerrorCompare, EqualAndIs) {
  const rt::error made = yerror::New("T");
  const rt::error plain_t = rt::NewError("T");
  const rt::error no_code = NoCode("t");
  const rt::error wrapped = yerror::Wrap(yerror::Wrap(made, "b"), "c");
  struct Case {
    const char* name;
    rt::error err, target;
    bool equal, is;
  };
  // Equal needs both code and text to match, and a plain error counts as CodeNil. So New("T")
  // equals a plain "T" in either order, but NoCode("t") does not equal a plain "t". Is also tries
  // the causes: wrapped is "c" around "b" around "T", so a plain "T" matches at the third level.
  const Case cases[] = {
      {"same object", made, made, true, true},
      {"both absent", nullptr, nullptr, true, true},
      {"New and a plain error of its text", made, plain_t, true, true},
      {"a plain error and New of its text", plain_t, made, true, true},
      {"another code", made, yerror::NewCode(ycode::CodeNotFound, "T"), false, false},
      {"another text", made, yerror::New("U"), false, false},
      {"absent target", made, nullptr, false, false},
      {"absent error", nullptr, made, false, false},
      {"two plain errors", plain_t, rt::NewError("T"), false, false},
      {"a cause two levels down", wrapped, plain_t, false, true},
      {"a text no level has", wrapped, rt::NewError("z"), false, false},
      {"through another kind of error", std::make_shared<Unwrapping>(wrapped), plain_t, false, true},
      {"two errors without code", no_code, NoCode("t"), true, true},
      {"no code against CodeNil", no_code, rt::NewError("t"), false, false},
      {"CodeNil against no code", rt::NewError("t"), no_code, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(yerror::Equal(c.err, c.target), c.equal) << c.name;
    EXPECT_EQ(yerror::Is(c.err, c.target), c.is) << c.name;
  }
}

TEST(YerrorChain, CauseCurrentAndUnwrap) {
  const rt::error plain = rt::NewError("e");
  const rt::error root = yerror::NewCode(ycode::CodeNotFound, "root");
  const rt::error wrapped = yerror::WrapCode(ycode::CodeInternalError, yerror::Wrap(root, "mid"), "top");

  // An error of this package at the bottom of a chain comes back as a plain error, without its
  // code or stack, whereas a foreign one comes back as the very same object.
  const rt::error own = yerror::Cause(yerror::NewCode(ycode::CodeNotFound));
  EXPECT_EQ(own->Error(), "");  // the own text, not the code's message
  EXPECT_EQ(rt::Sprintf("%T", own), "*errors.errorString");
  EXPECT_EQ(yerror::Cause(yerror::Wrap(plain, "x")), plain);
  EXPECT_EQ(yerror::Cause(wrapped)->Error(), "root");
  EXPECT_FALSE(yerror::HasStack(yerror::Cause(wrapped)));
  EXPECT_EQ(yerror::Cause(plain), plain);
  EXPECT_EQ(yerror::Cause(std::make_shared<Unwrapping>(wrapped))->Error(), "root");
  EXPECT_EQ(yerror::Cause(nullptr), nullptr);

  // Current gives the top level without its cause, so the text is "top" and not "top: mid: root",
  // and nothing is left to unwrap.
  const rt::error current = yerror::Current(wrapped);
  EXPECT_EQ(current->Error(), "top");
  EXPECT_EQ(yerror::Code(current), ycode::CodeInternalError);
  EXPECT_EQ(yerror::Unwrap(current), nullptr);
  EXPECT_EQ(yerror::Current(plain), plain);
  EXPECT_EQ(yerror::Current(nullptr), nullptr);

  EXPECT_EQ(yerror::Unwrap(yerror::Unwrap(wrapped)), root);
  EXPECT_EQ(yerror::Unwrap(plain), nullptr);
}

TEST(YerrorStack, StackCapabilityAndTexts) {
  // HasStack tells that an error can give a stack text, not that frames were recorded: this one is
  // made without .Stack, and its text is just the numbered message.
  const rt::error bare = yerror::NewOption({.Text = "no stack"});
  EXPECT_TRUE(yerror::HasStack(bare));
  EXPECT_EQ(yerror::Stack(bare), "1. no stack\n");
  EXPECT_EQ(yerror::Stack(yerror::NewOption({})), "1. \n");
  EXPECT_FALSE(yerror::HasStack(rt::NewError("p")));
  EXPECT_FALSE(yerror::HasStack(nullptr));
  EXPECT_EQ(yerror::Stack(rt::NewError("p")), "p");
  EXPECT_EQ(yerror::Stack(nullptr), "");

  // A cause of another kind gets a numbered level with its message and no frames, and the walk
  // ends there.
  const std::string chain = yerror::Stack(yerror::Wrap(rt::NewError("plain cause"), "top"));
  EXPECT_THAT(chain, StartsWith("1. top\n"));
  EXPECT_THAT(chain, testing::EndsWith("\n2. plain cause\n"));
}

// This file's name begins like the package's own sources, whose frames stack
// texts leave out; the frames of the tests are seen in stack_text_test.cc.
TEST(YerrorStack, FramesOfThePackagesOwnFilesAreLeftOut) {
  const std::string text = yerror::Stack(yerror::New("here"));
  EXPECT_THAT(text, StartsWith("1. here\n"));
  EXPECT_THAT(text, Not(HasSubstr("/errors/yerror/yerror")));
}

TEST(YerrorJSON, MarshalsTheFullTextAsAJSONString) {
  const rt::error err = yerror::Wrap(rt::NewError("c\\d\n\t\x01 <a&b> \xff \xc0\xaf \xe2\x80\xa8 \xc3\xa9"), "a \"b\"");
  const auto marshal = err->GoType()->hooks.MarshalJSON;
  ASSERT_NE(marshal, nullptr);
  auto [bytes, e] = marshal(&err);
  EXPECT_EQ(e, nullptr);
  // The two letter bytes sit in an ordinary literal, because a raw one would not interpret
  // \xc3\xa9.
  EXPECT_EQ(rt::ToString(bytes),
            R"("a \"b\": c\\d\n\t\u0001 \u003ca\u0026b\u003e \ufffd \ufffd\ufffd \u2028 )" "\xc3\xa9" R"(")");
}

}  // namespace
