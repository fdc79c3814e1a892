/*
 * Takes one folder through its whole use: it starts empty, directly below the temporary folder,
 * then gets files that are read back, listed and given a mode.
 */
#include "internal/testutil/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Parameterised, so that the folder is made for a test whose name has a '/'.
class Fresh : public testutil::TempFolder, public ::testing::WithParamInterface<int> {};

TEST_P(Fresh, FolderOfTheTestsOwn) {
  ASSERT_TRUE(fs::is_directory(dir_));
  EXPECT_EQ(dir_.parent_path(), fs::temp_directory_path());
  EXPECT_TRUE(Names().empty());
  // The explicit length 9 keeps the NUL byte and the text after it.
  const std::string file = Write("a/b.txt", std::string("line\n\0end", 9));
  EXPECT_EQ(file, At("a/b.txt"));
  EXPECT_EQ(Read(file), std::string("line\n\0end", 9));
  EXPECT_EQ(Read(At("missing")), "");
  Write("a/c.txt", "");
  EXPECT_EQ(Names(), std::vector<std::string>{"a"});
  EXPECT_EQ(Names("a"), (std::vector<std::string>{"b.txt", "c.txt"}));
  fs::permissions(file, fs::perms(0640));
  EXPECT_EQ(ModeOf(file), 0640u);
  EXPECT_EQ(ModeOf(At("missing")), 0u);
}

// The one value names the test Folders/Fresh.FolderOfTheTestsOwn/0, so both parts of the folder's
// name hold a '/' to replace.
INSTANTIATE_TEST_SUITE_P(Folders, Fresh, ::testing::Values(1));

}  // namespace
