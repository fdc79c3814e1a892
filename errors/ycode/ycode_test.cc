/*
 * Checks how codes print, how they compare and how WithCode attaches a detail. The first two run
 * over tables of cases, and printing is tried both directly and through the runtime's formatter,
 * which has to give the same text.
 */
#include "errors/ycode/ycode.h"

#include <gtest/gtest.h>

#include <string>

#include "internal/rt/format.h"

namespace {

TEST(Ycode, StringShowsNumberMessageAndDetail) {
  struct Case {
    ycode::Code code;
    std::string want;
  };
  // CodeNil is a present code with number -1 and no message, so it prints its number, whereas the
  // default-made code is absent and prints "<nil>".
  const Case cases[] = {
      {ycode::CodeNil, "-1"},
      {ycode::CodeInternalError, "50:Internal Error"},
      {ycode::WithCode(ycode::CodeInternalError, "D"), "50:Internal Error D"},
      {ycode::WithCode(ycode::CodeNotFound, 7), "65:Not Found 7"},
      {ycode::New(1, ""), "1"},
      {ycode::New(2, "", "d"), "2: d"},
      {ycode::Code(), "<nil>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.code.String(), c.want);
    EXPECT_EQ(rt::Sprintf("%v", c.code), c.want);
  }
  EXPECT_EQ(rt::Sprintf("%T", ycode::CodeNil), "ycode.localCode");
}

TEST(Ycode, CodesCompareByValue) {
  struct Case {
    ycode::Code a, b;
    bool equal;
  };
  // A detail counts with its type, so 1 and "1" differ, and messages are compared letter by
  // letter, so "Not found" is not "Not Found".
  const Case cases[] = {
      {ycode::CodeNil, ycode::New(-1, ""), true},
      {ycode::WithCode(ycode::CodeNotFound, 1), ycode::WithCode(ycode::CodeNotFound, 1), true},
      {ycode::WithCode(ycode::CodeNotFound, 1), ycode::WithCode(ycode::CodeNotFound, 2), false},
      {ycode::WithCode(ycode::CodeNotFound, 1), ycode::WithCode(ycode::CodeNotFound, "1"), false},
      {ycode::WithCode(ycode::CodeNotFound, 1), ycode::CodeNotFound, false},
      {ycode::New(65, "Not found"), ycode::CodeNotFound, false},
      {ycode::Code(), ycode::Code(), true},
      {ycode::Code(), ycode::New(0, ""), false},
      // Details that cannot be compared are never equal, and comparing them does not throw.
      {ycode::WithCode(ycode::CodeNotFound, rt::AnyList{1}), ycode::WithCode(ycode::CodeNotFound, rt::AnyList{1}), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a == c.b, c.equal) << c.a.String() << " vs " << c.b.String();
    // Equality has to hold in both directions, whichever side has the detail or is absent.
    EXPECT_EQ(c.b == c.a, c.equal) << c.b.String() << " vs " << c.a.String();
  }
}

TEST(Ycode, WithCodeKeepsNumberAndMessage) {
  const ycode::Code c = ycode::WithCode(ycode::CodeInvalidParameter, "name");
  EXPECT_EQ(c.Code(), 53);
  EXPECT_EQ(c.Message(), "Invalid Parameter");
  // A string literal given as the detail is held as a std::string, which is the type to ask for.
  EXPECT_EQ(*c.Detail().As<std::string>(), "name");
  EXPECT_TRUE(ycode::WithCode(ycode::Code(), "x").IsNil());
}

}  // namespace
