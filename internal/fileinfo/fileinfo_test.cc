/*
 * Checks that what a file information value is built from comes back through its accessors, for a
 * directory and a plain file.
 */
#include "internal/fileinfo/fileinfo.h"

#include <gtest/gtest.h>

namespace fileinfotest {

TEST(Info, AnswersTheFileInformationOperations) {
  const ytime::StdTime when = ytime::Unix(1700000000, 0);
  const fileinfo::Info dir = fileinfo::New("conf", 0, fileinfo::ModeDir | 0755, when);
  EXPECT_EQ(dir.Name(), "conf");
  EXPECT_TRUE(dir.IsDir());
  // The mask drops the directory bit and leaves the permissions.
  EXPECT_EQ(dir.Mode() & 0777, 0755u);
  EXPECT_EQ(dir.ModTime(), when);
  EXPECT_TRUE(dir.Sys().IsNil());

  const fileinfo::Info file = fileinfo::New("a.toml", 12, 0644, when);
  EXPECT_FALSE(file.IsDir());
  EXPECT_EQ(file.Size(), 12);
}

}  // namespace fileinfotest
