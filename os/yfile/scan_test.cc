/*
 * Builds small trees of files and links in a per-test folder, scans them and compares whole lists,
 * so order, duplicates and omissions are checked together. Most tests go through ScanDir and
 * ScanDirFile; the depth test calls the inner ScanTree, the one that takes a limit. Relative
 * strips the test folder from each path, which keeps the expected lists short and also shows that
 * the paths are absolute. Tests that look at an error compare its full text, so a changed wording
 * in the scan or the open step fails here.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "internal/testutil/temp_folder.h"
#include "internal/testutil/testutil.h"
#include "os/yfile/internal.h"
#include "os/yfile/yfile.h"

namespace {

namespace fs = std::filesystem;

class Scan : public testutil::TempFolder {
 protected:
  // The paths of the list relative to the test's folder, which must hold
  // them all.
  std::vector<std::string> Relative(const rt::Strings& paths) const {
    std::vector<std::string> out;
    // The separator belongs to the prefix, so a sibling folder whose name merely starts like the
    // test's folder does not pass.
    const std::string prefix = dir_.string() + "/";
    for (const std::string& p : paths) {
      EXPECT_TRUE(p.starts_with(prefix)) << p;
      // The expectation above does not stop the test, so a path shorter than the prefix still gets
      // here; the min keeps substr from throwing on a start past the end.
      out.push_back(p.substr(std::min(prefix.size(), p.size())));
    }
    return out;
  }
};

using Paths = std::vector<std::string>;

TEST_F(Scan, PatternsRecursionAndOrder) {
  // The names pin down byte order: "." sorts before letters, and "sub-x" falls between "sub" and
  // "sub/c.go".
  for (const char* file : {"a.go", "b.txt", ".hidden", "sub/c.go", "sub/deep/d.go", "sub-x/e.txt"}) Write(file, "x");
  const struct {
    const char* pattern;
    bool recursive;
    bool files_only;
    Paths want;
  } cases[] = {
      // An entry matching two patterns is listed twice.
      {"*.go,*", false, false, {".hidden", "a.go", "a.go", "b.txt", "sub", "sub-x"}},
      // Blanks around the pieces and empty pieces do not count.
      {" *.go ,, *.txt , ", false, false, {"a.go", "b.txt"}},
      {"*.go", true, false, {"a.go", "sub/c.go", "sub/deep/d.go"}},
      // Folders are entered but not listed.
      {"*", true, true, {".hidden", "a.go", "b.txt", "sub-x/e.txt", "sub/c.go", "sub/deep/d.go"}},
      {"*", false, true, {".hidden", "a.go", "b.txt"}},
      // One sort of the whole texts: a folder comes right before its
      // content only where no sibling sorts in between ("-" < "/").
      {"*", true, false,
       {".hidden", "a.go", "b.txt", "sub", "sub-x", "sub-x/e.txt", "sub/c.go", "sub/deep", "sub/deep/d.go"}},
      {"s?b, [a-b]*", false, false, {"a.go", "b.txt", "sub"}},
      {"[^a-z]*", false, false, {".hidden"}},
      // Malformed patterns and an empty pattern match nothing.
      {"[, sub\\", true, false, {}},
      {"", true, false, {}},
  };
  for (const auto& c : cases) {
    // Both calls differ only in whether folders are dropped, so one table serves both.
    const auto [list, err] = c.files_only ? yfile::ScanDirFile(dir_.string(), c.pattern, c.recursive)
                                          : yfile::ScanDir(dir_.string(), c.pattern, c.recursive);
    // An error ends the whole table, while a wrong list below only marks its row and lets the next
    // one run.
    ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
    EXPECT_EQ(Relative(list), c.want) << "pattern \"" << c.pattern << "\" recursive " << c.recursive << " files only "
                                      << c.files_only;
  }
}

TEST_F(Scan, RelativeFolderGivesAbsolutePaths) {
  Write("sub/a.txt", "x");
  const fs::path old = fs::current_path();
  // The working folder belongs to the whole process, so it is put back right after the scan,
  // before an assertion can leave the test early. The "./" and the trailing separator must vanish
  // from the listed paths.
  fs::current_path(dir_);
  const auto [list, err] = yfile::ScanDir("./sub/", "*");
  fs::current_path(old);
  ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
  EXPECT_EQ(Relative(list), Paths{"sub/a.txt"});
}

TEST_F(Scan, FolderReachedAgainThroughALinkIsNotEnteredAgain) {
  Write("a/f.txt", "x");
  // "up" leads back to the top folder, which ScanTree enters before listing it, and "self" to "a",
  // entered before its own entries are read. Both are known by device and inode, so neither is
  // followed and the recursion ends.
  fs::create_directory_symlink(dir_, dir_ / "a" / "up");
  fs::create_directory_symlink(".", dir_ / "a" / "self");
  const auto [all, err] = yfile::ScanDir(dir_.string(), "*", true);
  ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
  // A link that is not entered is still an entry of its folder and is listed by its name.
  EXPECT_EQ(Relative(all), (Paths{"a", "a/f.txt", "a/self", "a/up"}));
  const auto [files, files_err] = yfile::ScanDirFile(dir_.string(), "*", true);
  ASSERT_EQ(files_err, nullptr) << testutil::ErrorText(files_err);
  // Without folders both links vanish as well, since a link counts as what it points to.
  EXPECT_EQ(Relative(files), Paths{"a/f.txt"});
}

TEST_F(Scan, LinkedFolderIsScannedThroughTheLink) {
  Write("real/f.txt", "x");
  fs::create_directories(dir_ / "top");
  fs::create_directory_symlink(dir_ / "real", dir_ / "top" / "linked");
  // Only "top" is scanned, so "real" is first reached through the link, and its file is listed
  // under the link's name rather than the real one.
  const auto [list, err] = yfile::ScanDir(At("top"), "*", true);
  ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
  EXPECT_EQ(Relative(list), (Paths{"top/linked", "top/linked/f.txt"}));
  // Reached twice in one scan: its content is listed under the path that
  // sorts first.
  const auto [both, both_err] = yfile::ScanDir(dir_.string(), "*", true);
  ASSERT_EQ(both_err, nullptr) << testutil::ErrorText(both_err);
  // From the parent folder "real" sorts before "top" and is entered first; "top/linked" then finds
  // the same folder already visited and adds just itself.
  EXPECT_EQ(Relative(both), (Paths{"real", "real/f.txt", "top", "top/linked"}));
}

TEST_F(Scan, TopFolderFailures) {
  const std::string missing = At("missing");
  const auto [none, err] = yfile::ScanDir(missing, "*");
  // A failed scan gives an empty list beside its error.
  EXPECT_EQ(none.Len(), 0u);
  EXPECT_EQ(testutil::ErrorText(err),
            "os.Open failed for name \"" + missing + "\": open " + missing + ": no such file or directory");
  // A plain file opens for reading without trouble, so this failure comes one step later than the
  // missing folder's, when the entries are read, and carries the other text.
  const std::string file = Write("file.txt", "x");
  EXPECT_EQ(testutil::ErrorText(yfile::ScanDirFile(file, "*", true).err),
            "read directory files failed from path \"" + file + "\": readdirent " + file + ": not a directory");
}

TEST_F(Scan, DepthLimit) {
  // Three nested folders, one more than the limit of 2 below lets the scan enter under the top.
  Write("a/b/c/d.txt", "x");
  EXPECT_EQ(testutil::ErrorText(yfile::detail::ScanTree(dir_.string(), "*", true, false, 0).err),
            "directory scanning exceeds max recursive depth: 0");
  // Inner folders at the limit are left out without an error.
  const auto [list, err] = yfile::detail::ScanTree(dir_.string(), "*", true, false, 2);
  ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
  // The top is depth 0 and "a" depth 1, so "a" is read and "a/b" listed. Entering "a/b" would be
  // depth 2, which the limit refuses, so "a/b/c" never shows up.
  EXPECT_EQ(Relative(list), (Paths{"a", "a/b"}));
}

TEST_F(Scan, ReplaceDirFunc) {
  Write("a.txt", "a");
  Write("sub/b.txt", "b");
  Write("c.md", "c");
  Paths seen;
  const auto upper = [&](const std::string& path, const std::string& content) {
    // Records the calls, so the test sees the order and that "c.md" is not handed over, besides
    // the contents written.
    seen.push_back(path);
    return content + "!";
  };
  ASSERT_EQ(yfile::ReplaceDirFunc(upper, dir_.string(), "*.txt", true), nullptr);
  EXPECT_EQ(seen, (Paths{At("a.txt"), At("sub/b.txt")}));
  EXPECT_EQ(Read(At("a.txt")), "a!");
  EXPECT_EQ(Read(At("sub/b.txt")), "b!");
  EXPECT_EQ(Read(At("c.md")), "c");
  // A failed scan comes back with its text unchanged.
  EXPECT_EQ(testutil::ErrorText(yfile::ReplaceDirFunc(upper, At("missing"), "*")),
            testutil::ErrorText(yfile::ScanDirFile(At("missing"), "*").err));
}

}  // namespace
