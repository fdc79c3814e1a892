/*
 * Checks the table's size and three of its entries, so an added name must change the count here.
 */
#include "net/yoai/yoai.h"

#include <gtest/gtest.h>

namespace {

TEST(ShortTypeMapForTag, NamesTheOpenApiFields) {
  const auto& m = yoai::ShortTypeMapForTag();
  EXPECT_EQ(m.size(), 8u);
  EXPECT_EQ(m.at("sum"), "summary");
  EXPECT_EQ(m.at("des"), "description");
  EXPECT_EQ(m.at("ed"), "externalDocs");
}

}  // namespace
