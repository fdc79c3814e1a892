// The built-in functions as a view renders them from its files.
#include <gtest/gtest.h>

#include "internal/testutil/temp_folder.h"
#include "internal/testutil/testutil.h"
#include "os/yview/yview.h"

namespace {

class ViewFuncs : public testutil::TempFolder {};

TEST_F(ViewFuncs, IncludeRendersAFileOfTheSameViewWithItsParameters) {
  // The include passes the user map as the part's parameters, so the part reads .name and .age
  // directly, and 30 plus 1 gives 31.
  Write("page.html", R"(<div>{{include "part.html" (map .user)}}</div>{{.user.name | highlight "b" "red"}})");
  Write("part.html", R"(<b>{{.name | toupper}}</b> {{plus .age 1}})");
  const struct {
    bool auto_encode;
    std::string want;
  } cases[] = {
      {false, R"(<div><b>A<B</b> 31</div>a<<span style="color:red;">b</span>)"},
      {true, "<div><b>A&lt;B</b> 31</div>a&lt;&lt;span style=&#34;color:red;&#34;&gt;b&lt;/span&gt;"},
  };
  for (const auto& c : cases) {
    rt::Ptr<yview::View> view = yview::New(dir_.string());
    view->SetAutoEncode(c.auto_encode);
    auto [out, err] = view->Parse(rt::Background(), "page.html", {{"user", rt::AnyMap{{"name", "a<b"}, {"age", 30}}}});
    EXPECT_EQ(testutil::ErrorText(err), "<nil>");
    EXPECT_EQ(out, c.want) << "auto-encode " << c.auto_encode;
  }
}

TEST_F(ViewFuncs, AFileThatIncludesItselfStopsWithAMessage) {
  // The page itself, then 100 includes of it.
  Write("loop.html", R"(<{{include "loop.html"}}>)");
  auto [out, err] = yview::New(dir_.string())->Parse(rt::Background(), "loop.html");
  // The depth limit shows up as text inside the page, not as an error, so all 101 levels still
  // finish and write their closing bracket.
  EXPECT_EQ(testutil::ErrorText(err), "<nil>");
  EXPECT_EQ(out, std::string(101, '<') + "include of \"loop.html\" nested deeper than 100 levels" + std::string(101, '>'));
}

}  // namespace
