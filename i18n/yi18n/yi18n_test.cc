#include "i18n/yi18n/yi18n.h"

#include <gtest/gtest.h>

namespace {

TEST(Translate, WithoutFolderTextIsUnchanged) {
  rt::Ptr<yi18n::Manager> m = yi18n::New(yi18n::Options{});
  EXPECT_EQ(m->T(rt::Background(), "{#hello}"), "{#hello}");
  EXPECT_EQ(m->GetContent(rt::Background(), "hello"), "");
}

}  // namespace
