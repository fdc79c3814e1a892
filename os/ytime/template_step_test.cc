// A template's steps reach a time field of a record and call its Format
// by name, as {{.Created.Format "2006-01-02"}} does.
#include <gtest/gtest.h>

#include "internal/rt/record.h"
#include "internal/rt/value.h"
#include "os/ytime/ytime.h"

namespace ytimetest {

struct Post {
  YX_RECORD(Post, "example.com/app/model");
  YX_FIELD(Title, "", std::string);
  YX_FIELD(Created, "", ytime::StdTime);
  YX_FIELD(Updated, "", rt::Ptr<ytime::Time>);
};

TEST(TemplateStep, FormatOfATimeFieldByName) {
  Post post;
  post.Created = ytime::StdTime::Date(2024, 2, 29, 8, 0, 0, 0, ytime::UTCLocation());
  post.Updated = ytime::New(ytime::StdTime::Date(2024, 3, 1, 9, 30, 0, 0, ytime::UTCLocation()));
  const rt::Value dot = rt::Value::Of(rt::Any(post));
  const std::vector<rt::Value> created =
      dot.FieldByName("Created").MethodByName("Format").Call({rt::Value::Of("2006-01-02")});
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0].Str(), "2024-02-29");
  const std::vector<rt::Value> updated =
      dot.FieldByName("Updated").MethodByName("Layout").Call({rt::Value::Of("15:04")});
  ASSERT_EQ(updated.size(), 1u);
  EXPECT_EQ(updated[0].Str(), "09:30");
}

}  // namespace ytimetest
