/*
 * Checks the yfile helpers for paths, file contents, copying, removal, sizes, times and modes
 * against a real POSIX file system. Pure text functions are driven from tables of input and
 * expected output, while tests that change files work in the Folder fixture's directory or in a
 * temporary directory of their own. Failures are compared by their full message text, so rewording
 * an error breaks these tests. The home and temp lookups depend on the environment, so one test
 * starts another in a child process with its own variables and reads what it prints.
 */
#include "os/yfile/yfile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "errors/yerror/yerror.h"
#include "internal/rt/env.h"
#include "internal/testutil/temp_folder.h"
#include "internal/testutil/testutil.h"

namespace {

using Folder = testutil::TempFolder;
namespace fs = std::filesystem;

TEST(Exists, FilesFoldersLinksAndMissingPaths) {
  // The process id keeps test processes running side by side out of each other's directory.
  const fs::path dir = fs::temp_directory_path() / ("yfile_exists_" + std::to_string(getpid()));
  fs::create_directories(dir);
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before anything looks at it.
  std::ofstream(dir / "file") << "x";
  fs::create_symlink(dir / "file", dir / "link");
  fs::create_symlink(dir / "missing", dir / "dangling");

  struct Case {
    std::string path;
    bool want;
  };
  // Exists answers for the target of a link, so the dangling link counts as missing although the
  // link itself is there. A path below a regular file and the empty path are plain false too.
  const Case cases[] = {
      {dir.string(), true},
      {(dir / "file").string(), true},
      {(dir / "link").string(), true},
      {(dir / "dangling").string(), false},
      {(dir / "missing").string(), false},
      {(dir / "file" / "below").string(), false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(yfile::Exists(c.path), c.want) << c.path;
  // A leftover directory would make create_symlink throw if a later run got the same process id.
  // The checks above use EXPECT, so a failed one still reaches this line.
  fs::remove_all(dir);
}

// The functions share one signature, so a single table of function pointers can drive them all,
// and op only labels a failure.
TEST(Paths, TakenApart) {
  using F = std::string (*)(std::string_view);
  struct Case {
    const char* op;
    F f;
    std::string path, want;
  };
  // Clean works on the text alone: in "../../a/../.." the first ".." after a cancels it and the
  // last one adds a level, giving "../../..". Dir drops the last element and then cleans, so
  // "a/../b/c" becomes "a/../b" and then "b", but "." is resolved to the real parent directory.
  // Name and Ext cut at the last dot, Ext also ends at a question mark, and a backslash counts as
  // a separator for it.
  const Case cases[] = {
      {"Clean", yfile::Clean, "", "."},
      {"Clean", yfile::Clean, "a//b/./c/..", "a/b"},
      {"Clean", yfile::Clean, "/../a/", "/a"},
      {"Clean", yfile::Clean, "../../a/../..", "../../.."},
      {"Dir", yfile::Dir, "/a/b", "/a"},
      {"Dir", yfile::Dir, "/a/b/", "/a/b"},
      {"Dir", yfile::Dir, "a", "."},
      {"Dir", yfile::Dir, "", "."},
      {"Dir", yfile::Dir, "/", "/"},
      {"Dir", yfile::Dir, "a/../b/c", "b"},
      {"Dir", yfile::Dir, ".", fs::current_path().parent_path().string()},
      {"Basename", yfile::Basename, "/a/b.go", "b.go"},
      {"Basename", yfile::Basename, "a/b//", "b"},
      {"Basename", yfile::Basename, "/", "/"},
      {"Basename", yfile::Basename, "", "."},
      {"Name", yfile::Name, "/x/a.tar.gz", "a.tar"},
      {"Name", yfile::Name, ".gitignore", ""},
      {"Name", yfile::Name, "README", "README"},
      {"Ext", yfile::Ext, "x.tar.gz", ".gz"},
      {"Ext", yfile::Ext, "index.php?x=1", ".php"},
      {"Ext", yfile::Ext, "dir.d/file", ""},
      {"Ext", yfile::Ext, "dir.d\\file", ""},
      {"Ext", yfile::Ext, "noext", ""},
      {"ExtName", yfile::ExtName, ".gitignore", "gitignore"},
      {"ExtName", yfile::ExtName, "a..b", "b"},
      {"Abs", yfile::Abs, "/a/./b/../c", "/a/c"},
      {"Abs", yfile::Abs, "x/../y", (fs::current_path() / "y").string()},
      {"Abs", yfile::Abs, "", fs::current_path().string()},
      {"RealPath", yfile::RealPath, ".", fs::current_path().string()},
      {"RealPath", yfile::RealPath, "surely/missing", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.f(c.path), c.want) << c.op << "(\"" << c.path << "\")";
  EXPECT_EQ(yfile::Pwd(), fs::current_path().string());
}

TEST(Paths, Join) {
  EXPECT_EQ(yfile::Join(), "");
  EXPECT_EQ(yfile::Join("", "b"), "b");
  EXPECT_EQ(yfile::Join("a/", "b "), "a/b");
  // A separator is added whenever the text so far is not empty, so an empty middle part leaves a
  // double slash, while a leading empty part adds nothing. The result is not cleaned.
  EXPECT_EQ(yfile::Join("a", "", "b"), "a//b");
  // Trailing slashes and white space are trimmed from each part before joining, and the parts may
  // be of different string types.
  EXPECT_EQ(yfile::Join("/root//", std::string("x\t\n"), std::string_view("y/")), "/root/x/y");
}

TEST_F(Folder, Tests) {
  const std::string file = Write("file", "x");
  const std::string empty = Write("empty", "");
  const std::string nested = At("nested");
  // One entry, even an empty folder, is enough to make the parent not empty.
  fs::create_directories(nested + "/only_empty_child");
  fs::create_directories(At("bare"));
  const std::string missing = At("missing");
  struct Case {
    std::string path;
    bool dir, file, empty, readable, writable;
  };
  // A missing path and the empty path count as empty, so IsEmpty alone does not show that
  // something exists.
  const Case cases[] = {
      {file, false, true, false, true, true},
      {empty, false, true, true, true, true},
      {nested, true, false, false, true, true},
      {At("bare"), true, false, true, true, true},
      {missing, false, false, true, false, false},
      {"", false, false, true, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(yfile::IsDir(c.path), c.dir) << c.path;
    EXPECT_EQ(yfile::IsFile(c.path), c.file) << c.path;
    EXPECT_EQ(yfile::IsEmpty(c.path), c.empty) << c.path;
    EXPECT_EQ(yfile::IsReadable(c.path), c.readable) << c.path;
    EXPECT_EQ(yfile::IsWritable(c.path), c.writable) << c.path;
  }
  EXPECT_FALSE(yfile::Exists(missing)) << "IsWritable created it";
  EXPECT_EQ(Names("bare"), std::vector<std::string>{}) << "the probe file stayed";
  if (geteuid() != 0) {  // permissions do not bind the super-user
    // This comes after the table because it takes away the permissions that the table's rows for
    // the same file rely on.
    chmod(file.c_str(), 0);
    EXPECT_FALSE(yfile::IsReadable(file));
    EXPECT_FALSE(yfile::IsWritable(file));
  }
}

TEST_F(Folder, DescriptorsAreClosedOnExec) {
  const std::string file = Write("f", "x");
  auto [opened, e1] = yfile::Open(file);
  auto [created, e2] = yfile::Create(At("new/g"));
  auto [flagged, e3] = yfile::OpenFile(file, O_WRONLY | O_APPEND, 0666);
  for (const yfile::File* f : {&opened, &created, &flagged}) {
    // This must stop the test: on a bad descriptor fcntl returns -1, which has the FD_CLOEXEC bit
    // set, and the next check would pass wrongly.
    ASSERT_TRUE(f->IsOpen()) << f->Name();
    EXPECT_NE(fcntl(f->Fd(), F_GETFD) & FD_CLOEXEC, 0) << f->Name();
  }
  EXPECT_EQ(e1, nullptr);
  EXPECT_EQ(e2, nullptr);
  EXPECT_EQ(e3, nullptr);
}

TEST_F(Folder, ChangesAndTheirFailures) {
  const std::string file = Write("file", "x");
  const std::string deep = At("a/b/c");
  EXPECT_EQ(yfile::Mkdir(deep), nullptr);
  EXPECT_EQ(yfile::Mkdir(deep), nullptr) << "an existing folder is no error";
  EXPECT_TRUE(yfile::IsDir(deep));
  // The mask can only be read by setting it, so it is cleared and put back at once. It belongs to
  // the whole process, so no other thread should create files in between. With a mask of 022 the
  // expected mode is 0755.
  EXPECT_EQ(ModeOf(deep), 0777u & ~[] { mode_t m = umask(0); umask(m); return m; }());

  auto [created, err] = yfile::Create(At("x/y/new"));
  ASSERT_EQ(err, nullptr);
  EXPECT_TRUE(yfile::IsFile(At("x/y/new")));
  EXPECT_EQ(yfile::Move(At("x/y/new"), At("moved")), nullptr);
  EXPECT_TRUE(yfile::IsFile(At("moved")));
  EXPECT_EQ(yfile::Chmod(At("moved"), 0600), nullptr);
  EXPECT_EQ(ModeOf(At("moved")), 0600u);
  auto [info, stat_err] = yfile::Stat(file);
  EXPECT_EQ(stat_err, nullptr);
  EXPECT_EQ(info.Name(), "file");
  EXPECT_EQ(info.Size(), 1);
  EXPECT_FALSE(info.IsDir());

  const std::string missing = At("missing");
  struct Case {
    rt::error err;
    std::string want;
  };
  // The calls run while the table is built, before any text is compared, and each is meant to fail
  // without changing the folder. Permissions appear in decimal, so 0777 reads 511 and 0644 reads
  // 420, but Chmod prints the letter form. Mkdir names the ancestor that is not a directory,
  // whereas Create names the full path. Remove refuses a path ending in a dot.
  const Case cases[] = {
      {yfile::Mkdir(file + "/sub"), "os.MkdirAll failed for path \"" + file + "/sub\" with perm \"511\": mkdir " +
                                        file + ": not a directory"},
      {yfile::Open(missing).err,
       "os.Open failed for name \"" + missing + "\": open " + missing + ": no such file or directory"},
      {yfile::OpenFile(missing, O_RDONLY, 0644).err, "os.OpenFile failed with name \"" + missing +
                                                         "\", flag \"0\", perm \"420\": open " + missing +
                                                         ": no such file or directory"},
      {yfile::Create(file + "/sub").err,
       "os.Create failed for name \"" + file + "/sub\": open " + file + "/sub: not a directory"},
      {yfile::Stat(missing).err,
       "os.Stat failed for file \"" + missing + "\": stat " + missing + ": no such file or directory"},
      {yfile::Chmod(missing, 0777), "os.Chmod failed with path \"" + missing + "\" and mode \"-rwxrwxrwx\": chmod " +
                                        missing + ": no such file or directory"},
      {yfile::Move(missing, file), "os.Rename failed from \"" + missing + "\" to \"" + file + "\": rename " +
                                       missing + " " + file + ": no such file or directory"},
      {yfile::Chdir(missing),
       "os.Chdir failed with dir \"" + missing + "\": chdir " + missing + ": no such file or directory"},
      {yfile::Remove(At(".")), "os.RemoveAll failed for path \"" + At(".") + "\": RemoveAll " + At(".") +
                                   ": invalid argument"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(testutil::ErrorText(c.err), c.want);
    // The wrapping adds a stack and a message but no code of its own, so callers cannot tell these
    // failures apart by code.
    EXPECT_TRUE(yerror::HasStack(c.err));
    EXPECT_EQ(yerror::Code(c.err), ycode::CodeNil);
  }
}

TEST_F(Folder, RemoveTreesAndNothing) {
  const std::string outside = Write("outside/keep", "k");
  Write("tree/a/b/file", "x");
  Write("tree/top", "y");
  // Following this link during the removal would delete the file kept outside the tree.
  fs::create_symlink(At("outside"), At("tree/a/link_to_outside"));
  // An empty or missing path is a success, so Remove can be called repeatedly.
  EXPECT_EQ(yfile::Remove(""), nullptr);
  EXPECT_EQ(yfile::Remove(At("missing")), nullptr);
  EXPECT_EQ(yfile::Remove(At("tree/")), nullptr);
  EXPECT_FALSE(yfile::Exists(At("tree")));
  EXPECT_EQ(Read(outside), "k") << "a link is removed, not followed";
  EXPECT_EQ(yfile::Remove(outside), nullptr);
  EXPECT_FALSE(yfile::Exists(outside));
}

TEST_F(Folder, CopyFile) {
  const std::string src = Write("src", "content");
  EXPECT_EQ(yfile::CopyFile(src, At("made/for/copy")), nullptr);
  EXPECT_EQ(Read(At("made/for/copy")), "content");
  const mode_t mask = [] { mode_t m = umask(0); umask(m); return m; }();
  EXPECT_EQ(ModeOf(At("made/for/copy")), 0777u & ~mask) << "a copy's mode is masked as a created file's";

  // The old text has 20 characters and the new one 7, so a copy that did not truncate would leave
  // a visible tail.
  const std::string old = Write("old", "a longer old content");
  EXPECT_EQ(yfile::CopyFile(src, old), nullptr);
  EXPECT_EQ(Read(old), "content");
  fs::create_symlink(old, At("link"));
  EXPECT_EQ(yfile::CopyFile(At("made/for/copy"), At("link")), nullptr);
  EXPECT_TRUE(fs::is_symlink(At("link"))) << "the copy is written through the link";
  EXPECT_EQ(Read(old), "content");
  // The identical path is accepted and does nothing, unlike the other spellings of the same file
  // tested below, which are errors.
  EXPECT_EQ(yfile::CopyFile(src, src), nullptr);
  EXPECT_EQ(Read(src), "content");

  fs::create_hard_link(src, At("hard"));
  for (const std::string& other : {At("./src"), At("sub/../src"), At("hard")}) {
    // The path through sub only resolves once that folder exists, so it is made before the copy.
    // Repeating it in later rounds does no harm.
    fs::create_directories(At("sub"));
    const rt::error err = yfile::CopyFile(src, other);
    EXPECT_EQ(testutil::ErrorText(err),
              "source file \"" + src + "\" and destination file \"" + other + "\" are the same file");
    EXPECT_EQ(yerror::Code(err), ycode::CodeInvalidParameter);
    // Opening the destination for writing before noticing that it is the source would have emptied
    // it.
    EXPECT_EQ(Read(src), "content") << other;
  }
  struct Case {
    std::string src, dst, want;
  };
  // The source is checked first, so its message wins when both are empty.
  const Case cases[] = {
      {"", src, "source file cannot be empty"},
      {src, "", "destination file cannot be empty"},
      {"", "", "source file cannot be empty"},
  };
  for (const Case& c : cases) {
    const rt::error err = yfile::CopyFile(c.src, c.dst);
    EXPECT_EQ(testutil::ErrorText(err), c.want);
    EXPECT_EQ(yerror::Code(err), ycode::CodeInvalidParameter);
  }
  EXPECT_EQ(testutil::ErrorText(yfile::CopyFile(At("missing"), At("x"))),
            "os.Open failed for name \"" + At("missing") + "\": open " + At("missing") +
                ": no such file or directory");
  // The missing x shows that a copy whose source cannot be opened creates no destination.
  EXPECT_EQ(Names(), (std::vector<std::string>{"hard", "link", "made", "old", "src", "sub"}));
}

TEST_F(Folder, CopyDir) {
  Write("src/a.txt", "a");
  Write("src/sub/b.txt", "b");
  fs::create_symlink("a.txt", At("src/link"));
  EXPECT_EQ(yfile::CopyDir(At("src"), At("dst")), nullptr);
  EXPECT_EQ(Read(At("dst/a.txt")), "a");
  EXPECT_EQ(Read(At("dst/sub/b.txt")), "b");
  // The link is recreated with its relative target unchanged, so the copy points to the a.txt
  // beside it in dst.
  EXPECT_EQ(fs::read_symlink(At("dst/link")), "a.txt");
  EXPECT_EQ(yfile::CopyDir(At("src"), At("src/inner")), nullptr) << "a destination inside the source";
  EXPECT_EQ(Read(At("src/inner/sub/b.txt")), "b");
  // The copy must leave out its own destination, or it would keep descending into what it has just
  // made.
  EXPECT_FALSE(yfile::Exists(At("src/inner/inner")));
  EXPECT_EQ(testutil::ErrorText(yfile::CopyDir(At("src/a.txt"), At("x"))),
            "source path \"" + At("src/a.txt") + "\" is not a directory");
}

TEST_F(Folder, WholeContents) {
  const std::string deep = At("one/two/file");
  EXPECT_EQ(yfile::PutContents(deep, "hello"), nullptr) << "both missing folders are made";
  EXPECT_EQ(yfile::GetContents(deep), "hello");
  EXPECT_EQ(yfile::PutContentsAppend(deep, " world"), nullptr);
  EXPECT_EQ(yfile::PutContentsAppend(At("three/appended"), "new"), nullptr);
  EXPECT_EQ(yfile::GetContents(At("three/appended")), "new");
  EXPECT_EQ(rt::ToString(yfile::GetBytes(deep)), "hello world");
  // The length is given explicitly because a string built from the bare literal would end at the
  // leading zero byte.
  EXPECT_EQ(yfile::PutBytes(deep, rt::BytesOf(std::string("\0bin", 4))), nullptr);
  EXPECT_EQ(yfile::GetContents(deep), std::string("\0bin", 4));

  // GetBytes tells a missing file (nil) from an empty one (not nil, length 0). GetContents returns
  // an empty string for both.
  EXPECT_TRUE(yfile::GetBytes(At("missing")).IsNil());
  const rt::Bytes empty = yfile::GetBytes(Write("empty", ""));
  EXPECT_FALSE(empty.IsNil());
  EXPECT_EQ(empty.Len(), 0u);
  EXPECT_EQ(yfile::GetContents(At("missing")), "");
  const std::string big(1 << 20, 'z');
  EXPECT_EQ(yfile::PutContents(At("big"), big), nullptr);
  EXPECT_EQ(yfile::GetContents(At("big")), big);
  EXPECT_FALSE(yfile::GetContents("/proc/self/status").empty()) << "files whose size reads as 0";

  // A replaced file: its mode stays, a reader of the old file keeps the old content.
  const std::string script = Write("script", "old content");
  chmod(script.c_str(), 0750);
  // This descriptor is opened before the replacement and stays bound to the old file. Writing in
  // place would change what it reads, whereas putting a new file under the name does not.
  const int old_reader = open(script.c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_EQ(yfile::PutContents(script, "new"), nullptr);
  EXPECT_EQ(ModeOf(script), 0750u);
  // Zero filling matters: read stores 11 bytes without a terminator, and the string comparison
  // needs one.
  char buf[32] = {};
  EXPECT_EQ(read(old_reader, buf, sizeof buf), 11);
  EXPECT_STREQ(buf, "old content");
  close(old_reader);
  EXPECT_EQ(Names(), (std::vector<std::string>{"big", "empty", "one", "script", "three"})) << "no temporary left";

  const std::string folder = At("one");
  // Flag and permission are printed in decimal: 577 is O_WRONLY, O_CREAT and O_TRUNC with their
  // usual Linux values (1 + 64 + 512), and 438 is octal 0666.
  EXPECT_EQ(testutil::ErrorText(yfile::PutContents(folder, "x")), "os.OpenFile failed with name \"" + folder +
                                                             "\", flag \"577\", perm \"438\": open " + folder +
                                                             ": is a directory");
}

TEST_F(Folder, ReplaceFileFunc) {
  const std::string file = Write("f", "same");
  // A modification time far in the past makes any write visible. With a fresh time, a rewrite
  // within the same millisecond could go unnoticed.
  const timespec old_times[2] = {{1000000000, 0}, {1000000000, 0}};
  utimensat(AT_FDCWD, file.c_str(), old_times, 0);
  const auto identity = [](const std::string&, const std::string& content) { return content; };
  EXPECT_EQ(yfile::ReplaceFileFunc(identity, file), nullptr);
  EXPECT_EQ(yfile::MTimestampMilli(file), 1000000000000) << "an unchanged content is not written";
  std::string seen_path;
  const auto upper = [&](const std::string& path, const std::string&) {
    seen_path = path;
    return std::string("SAME");
  };
  // The callback receives the path as passed in along with the current content, and its differing
  // result is written back, which also moves the modification time.
  EXPECT_EQ(yfile::ReplaceFileFunc(upper, file), nullptr);
  EXPECT_EQ(seen_path, file);
  EXPECT_EQ(Read(file), "SAME");
  EXPECT_NE(yfile::MTimestampMilli(file), 1000000000000);
}

TEST_F(Folder, ReadLines) {
  const std::string long_line(65536, 'x');
  struct Case {
    std::string content;
    std::vector<std::string> want;
  };
  // A final newline does not add an empty line, and a carriage return at the end of a line is
  // dropped even without a newline after it. A line of 65535 characters is delivered, but one of
  // 65536 ends the reading: neither it nor "third" arrives, and the result is still nil. Callers
  // cannot detect such a cut from the return value.
  const Case cases[] = {
      {"a\r\nb", {"a", "b"}},
      {"", {}},
      {"\n\n", {"", ""}},
      {"one\ntwo\n", {"one", "two"}},
      {"last\r", {"last"}},
      {"first\n" + long_line + "\nthird\n", {"first"}},
      {std::string(65535, 'y') + "\nz", {std::string(65535, 'y'), "z"}},
  };
  for (const Case& c : cases) {
    const std::string file = Write("lines", c.content);
    std::vector<std::string> got;
    const rt::error err = yfile::ReadLines(file, [&](std::string_view line) -> rt::error {
      // This makes an owned copy, so the collected lines do not depend on how long the view stays
      // valid.
      got.emplace_back(line);
      return nullptr;
    });
    EXPECT_EQ(err, nullptr);
    EXPECT_EQ(got, c.want) << c.content.substr(0, 20);
  }
  const rt::error stop = rt::NewError("stop");
  int calls = 0;
  // An error from the callback ends the reading and is returned as it is, without wrapping, so the
  // third line is not visited.
  EXPECT_EQ(yfile::ReadLines(Write("lines", "1\n2\n3\n"), [&](std::string_view) { return ++calls == 2 ? stop : nullptr; }),
            stop);
  EXPECT_EQ(calls, 2);
  EXPECT_NE(yfile::ReadLines(At("missing"), [](std::string_view) -> rt::error { return nullptr; }), nullptr);
}

TEST(Sizes, TextToCountAndBack) {
  struct Parse {
    std::string text;
    std::int64_t want;
  };
  // Units are powers of 1024 in either case, so "1.5k" is 1.5 * 1024 = 1536, and a fraction of a
  // byte is cut off. An unknown unit gives -1, and so does a space before the unit, while a number
  // that cannot be read gives 0, the same as empty text.
  const Parse parses[] = {
      {"1.5k", 1536},     {"10", 10},          {"2MB", 2097152}, {"1megabyte", -1}, {"1 kb", -1},
      {"", 0},            {"1.9", 1},          {"3KiB", 3072},   {"1mebibyte", 1048576},
      {"1.2.3k", 0},      {"k", 0},            {"1G", 1073741824}, {"7bytes", 7},  {"1e", 1152921504606846976},
      {"1\u212A", 1024},  // the Kelvin sign lower-cases to k
  };
  for (const Parse& p : parses) EXPECT_EQ(yfile::StrToSize(p.text), p.want) << p.text;
  struct Format {
    std::int64_t count;
    std::string want;
  };
  // The value is divided by 1024 until it fits the unit, so 1023 stays in bytes and 1536 becomes
  // 1.50K. Negative counts stay in bytes. The largest value, just under 2^63, rounds to 8.00E.
  const Format formats[] = {
      {1023, "1023.00B"}, {1024, "1.00K"},          {1536, "1.50K"},
      {-5, "-5.00B"},     {0, "0.00B"},             {3 * 1024 * 1024, "3.00M"},
      {std::int64_t{1} << 40, "1.00T"}, {std::numeric_limits<std::int64_t>::max(), "8.00E"},
  };
  for (const Format& f : formats) EXPECT_EQ(yfile::FormatSize(f.count), f.want) << f.count;
}

TEST_F(Folder, SizesAndTimes) {
  const std::string file = Write("f", "12345");
  EXPECT_EQ(yfile::Size(file), 5);
  EXPECT_EQ(yfile::SizeFormat(file), "5.00B");
  EXPECT_EQ(yfile::Size(At("missing")), 0);
  // Each lookup has its own answer for a missing file: size 0, timestamp -1 and a zero time. Only
  // the size can be confused with that of a real, empty file.
  EXPECT_EQ(yfile::MTimestampMilli(At("missing")), -1);
  EXPECT_TRUE(yfile::MTime(At("missing")).IsZero());
  const timespec times[2] = {{1700000000, 123456789}, {1700000000, 123456789}};
  // The checks below compare exact values, so they are pointless if the time could not be set.
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  // Milliseconds are cut, not rounded: 123456789 ns gives 123. MTime below keeps the full
  // nanoseconds.
  EXPECT_EQ(yfile::MTimestampMilli(file), 1700000000123);
  const ytime::StdTime mtime = yfile::MTime(file);
  EXPECT_EQ(mtime.UnixNano(), 1700000000123456789);
  EXPECT_EQ(mtime.Location(), ytime::LocalLocation());
  EXPECT_EQ(yfile::Stat(file).value.ModTime(), mtime);
}

// In an ordinary run this is skipped. Its printed lines are the result that the parent test
// searches for, so their format and the test's name must change in both places together.
TEST(Folders, Child) {
  if (!testutil::InChild("Folders.Child")) GTEST_SKIP() << "runs as a child of Folders.HomeAndTemp";
  auto [home, err] = yfile::Home("a", " b/");
  printf("home=[%s] err=%s\n", home.c_str(), testutil::ErrorText(err).c_str());
  printf("temp=[%s] [%s]\n", yfile::Temp().c_str(), yfile::Temp("x ", "y").c_str());
}

TEST(Folders, HomeAndTemp) {
  // The variables are set for the child only, so the other tests in this process keep their own
  // environment.
  const testutil::ChildRun run = testutil::RunThisTestInChild("Folders.Child", {"HOME=/custom/home", "TMPDIR=/t/"});
  EXPECT_EQ(run.status, 0) << run.output;
  // The leading space of " b/" survives because joining trims only the end of a part.
  EXPECT_NE(run.output.find("home=[/custom/home/a/ b/] err=<nil>"), std::string::npos) << run.output;
  // The trailing slash of TMPDIR is dropped even when there is nothing to join.
  EXPECT_NE(run.output.find("temp=[/t] [/t/x/y]"), std::string::npos) << run.output;
}

TEST(FileMode, Texts) {
  EXPECT_EQ(yfile::FileModeString(0777), "-rwxrwxrwx");
  EXPECT_EQ(yfile::FileModeString(yfile::ModeDir | 0755), "drwxr-xr-x");
  // Type and special bits each put a letter before the nine permission characters, here L and u,
  // so the text can be longer than ten characters. The dash stands in front only when there is no
  // such letter.
  EXPECT_EQ(yfile::FileModeString(yfile::ModeSymlink | yfile::ModeSetuid | 0640), "Lurw-r-----");
}

}  // namespace
