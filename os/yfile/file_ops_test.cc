// Positioned reads and writes, seeking and truncating an open file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "internal/testutil/temp_folder.h"
#include "internal/testutil/testutil.h"
#include "os/yfile/yfile.h"

namespace {

// Gives each test a file of ten digits, each equal to its own offset, so a wrong position shows in
// the text.
class FileOps : public testutil::TempFolder {
 protected:
  void SetUp() override {
    TempFolder::SetUp();
    path_ = Write("file", "0123456789");
  }

  yfile::File OpenWith(int flag) const {
    auto [file, err] = yfile::OpenFile(path_, flag, 0666);
    EXPECT_EQ(err, nullptr);
    // A structured binding is not moved from by a plain return, and a File can be moved but not
    // copied.
    return std::move(file);
  }
  std::int64_t Position(const yfile::File& f) const {
    // Seeking by 0 from the current position moves nothing and returns where it is.
    auto [pos, err] = f.Seek(0, SEEK_CUR);
    EXPECT_EQ(err, nullptr);
    return pos;
  }

  std::string path_;
};

TEST_F(FileOps, PositionedReadsAndWritesLeaveThePosition) {
  yfile::File f = OpenWith(O_RDWR);
  // The position 2 differs from the offsets used below, so a positioned call that moved it would
  // be noticed.
  ASSERT_EQ(f.Seek(2, SEEK_SET).err, nullptr);

  std::string buf(4, '\0');
  auto [n, err] = f.ReadAt(buf, 5);
  EXPECT_EQ(err, nullptr);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(buf, "5678");

  // Offsets 8 and 9 hold the last bytes, so 2 of the 4 asked for arrive.
  auto [tail, tail_err] = f.ReadAt(buf, 8);
  EXPECT_EQ(tail_err, nullptr) << "the end of the file is no error";
  EXPECT_EQ(tail, 2);
  EXPECT_EQ(buf.substr(0, 2), "89");
  EXPECT_EQ(f.ReadAt(buf, 10).value, 0);

  // Starting 2 past the end leaves offsets 10 and 11 as a gap and makes the file 14 bytes long.
  auto [w, w_err] = f.WriteAt("ab", 12);
  EXPECT_EQ(w_err, nullptr);
  EXPECT_EQ(w, 2);
  EXPECT_EQ(Position(f), 2) << "ReadAt and WriteAt moved the position";
  // The length is given because the literal holds zero bytes, at which the string would otherwise
  // end.
  EXPECT_EQ(yfile::GetContents(path_), std::string("0123456789\0\0ab", 14)) << "a gap reads as zero bytes";

  ASSERT_EQ(f.Write("XY").err, nullptr);
  EXPECT_EQ(yfile::GetContents(path_).substr(0, 5), "01XY4") << "a plain write goes on at the position";
}

TEST_F(FileOps, SeekFromEachOriginAndTruncate) {
  yfile::File f = OpenWith(O_RDWR);
  struct Case {
    std::int64_t offset;
    int whence;
    std::int64_t want;
  };
  // The order matters, since SEEK_CUR builds on the case before: 3, then 3 + 4 = 7, then 7 - 2 =
  // 5. The end is 10, so -1 gives 9 and 5 gives 15, as a position past the end is allowed.
  const Case cases[] = {{3, SEEK_SET, 3}, {4, SEEK_CUR, 7}, {-2, SEEK_CUR, 5}, {-1, SEEK_END, 9}, {5, SEEK_END, 15}};
  for (const Case& c : cases) {
    auto [pos, err] = f.Seek(c.offset, c.whence);
    EXPECT_EQ(err, nullptr);
    EXPECT_EQ(pos, c.want) << c.offset << " from " << c.whence;
  }

  ASSERT_EQ(f.Truncate(4), nullptr);
  EXPECT_EQ(yfile::GetContents(path_), "0123");
  EXPECT_EQ(Position(f), 15) << "truncating does not move the position";
  // Truncate also lengthens: going from 4 bytes to 6 adds two zero bytes.
  ASSERT_EQ(f.Truncate(6), nullptr);
  EXPECT_EQ(yfile::GetContents(path_), std::string("0123\0\0", 6));
  ASSERT_EQ(f.Truncate(0), nullptr);
  EXPECT_EQ(yfile::Size(path_), 0);
}

TEST_F(FileOps, FailuresNameTheFile) {
  yfile::File closed = OpenWith(O_RDWR);
  ASSERT_EQ(closed.Close(), nullptr);
  const yfile::File read_only = OpenWith(O_RDONLY);
  const yfile::File appending = OpenWith(O_WRONLY | O_APPEND);
  std::string buf(4, '\0');

  const std::string bad = ": bad file descriptor";
  struct Case {
    rt::error err;
    std::string want;
  };
  // The calls run while this list is built. A closed file, or a write through a read-only
  // descriptor, gives the bad descriptor error; a negative offset, or truncating a read-only file,
  // gives invalid argument. The refusal for appending is made before any write and is the one text
  // without the path.
  const Case cases[] = {
      {closed.ReadAt(buf, 0).err, "read " + path_ + bad},
      {closed.WriteAt("x", 0).err, "write " + path_ + bad},
      {closed.Seek(0, SEEK_SET).err, "seek " + path_ + bad},
      {closed.Truncate(0), "truncate " + path_ + bad},
      {read_only.ReadAt(buf, -1).err, "read " + path_ + ": invalid argument"},
      {read_only.Seek(-1, SEEK_SET).err, "seek " + path_ + ": invalid argument"},
      {read_only.WriteAt("x", 0).err, "write " + path_ + bad},
      {read_only.Truncate(0), "truncate " + path_ + ": invalid argument"},
      {appending.WriteAt("x", 0).err, "os: invalid use of WriteAt on file opened with O_APPEND"},
  };
  for (const Case& c : cases) EXPECT_EQ(testutil::ErrorText(c.err), c.want);
  EXPECT_EQ(yfile::GetContents(path_), "0123456789") << "a refused write changed the file";
}

}  // namespace
