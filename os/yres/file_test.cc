/*
 * Checks single entries of a loaded resource: metadata, content, JSON form, folder listing, and
 * reading with a position. The fixture loads a small handmade pack under the prefix "pre/", so
 * keys carry that prefix while entry names do not. The last test builds its own pack with one
 * corrupted entry and follows the error through the different ways of reading it.
 */
#include <gtest/gtest.h>

#include <istream>
#include <iterator>
#include <string>
#include <vector>

#include "internal/json/json.h"
#include "internal/testutil/testutil.h"
#include "os/yres/fixture_test.h"

namespace yres {
namespace {

using testing::HandPack;
using testutil::ErrorText;

class Entry : public testing::PackFolder {
 protected:
  void SetUp() override {
    PackFolder::SetUp();
    // The name with "<", "&" and ">" exercises JSON escaping, and deep.txt sits one level further
    // down so that a listing of "dir" can show it is not recursive.
    tree_ = Loaded(HandPack({{"dir", "", true},
                             {"dir/one.txt", "0123456789"},
                             {"dir/two", "", true},
                             {"dir/two/deep.txt", "deep"},
                             {"dir/three.txt", "3"},
                             {"dir/<&>.txt", ""}}),
                   "pre/");
  }
  rt::Ptr<File> MustGet(const std::string& key) {
    rt::Ptr<File> f = tree_->Get(key);
    // An EXPECT, because the ASSERT macros return without a value and cannot be used in a function
    // that returns one.
    EXPECT_TRUE(f) << key;
    return f;
  }

  rt::Ptr<Resource> tree_;
};

TEST_F(Entry, InformationAndContent) {
  rt::Ptr<File> f = MustGet("pre/dir/one.txt");
  EXPECT_EQ(f->Name(), "dir/one.txt");
  const fileinfo::Info info = f->Stat();
  EXPECT_EQ(info.Name(), "one.txt");
  EXPECT_EQ(info.Size(), 10);
  EXPECT_FALSE(info.IsDir());
  EXPECT_EQ(info.Mode(), 0644u);
  EXPECT_EQ(rt::ToString(f->Content()), "0123456789");
  EXPECT_EQ(f->Close(), nullptr);

  auto [in, err] = f->Open();
  ASSERT_EQ(err, nullptr);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(*in), {}), "0123456789");

  const fileinfo::Info dir = MustGet("pre/dir/two")->FileInfo();
  EXPECT_EQ(dir.Name(), "two");
  EXPECT_TRUE(dir.IsDir());
  EXPECT_EQ(dir.Mode(), fileinfo::ModeDir | 0755);
  EXPECT_EQ(rt::ToString(MustGet("pre/dir/two")->Content()), "");
}

TEST_F(Entry, MarshalJSON) {
  // Built at run time in the local zone, so the expected text fits whatever zone the machine is
  // set to.
  const std::string time = rt::ToString(ytime::StdTime::Date(1980, 1, 1, 0, 0, 0, 0, ytime::LocalLocation()).MarshalJSON().value);
  // Goes through the general encoder, which has to pick up the entry's own JSON form; the folder
  // below calls that method directly.
  auto [file_json, err] = json::Marshal(rt::Any(MustGet("pre/dir/<&>.txt")));
  EXPECT_EQ(err, nullptr);
  EXPECT_EQ(rt::ToString(file_json), R"({"file":true,"name":"dir/\u003c\u0026\u003e.txt","size":0,"time":)" + time + "}");
  auto [dir_json, dir_err] = MustGet("pre/dir/two")->MarshalJSON();
  EXPECT_EQ(rt::ToString(dir_json), R"({"file":false,"name":"dir/two","size":0,"time":)" + time + "}");
}

TEST_F(Entry, Readdir) {
  rt::Ptr<File> dir = MustGet("pre/dir");
  auto names = [](const std::vector<fileinfo::Info>& infos) {
    std::vector<std::string> out;
    for (const fileinfo::Info& i : infos) out.push_back(i.Name());
    return out;
  };
  // Byte order: "<" sorts before the letters, and "three.txt" before "two" because "h" precedes
  // "w".
  const std::vector<std::string> all = {"<&>.txt", "one.txt", "three.txt", "two"};
  EXPECT_EQ(names(dir->Readdir(0)), all);
  EXPECT_EQ(names(dir->Readdir(-1)), all);
  EXPECT_EQ(names(dir->Readdir(4)), all);
  // A count above the four entries is no error and gives them all.
  EXPECT_EQ(names(dir->Readdir(9)), all);
  EXPECT_EQ(names(dir->Readdir(1)), std::vector<std::string>{"<&>.txt"});
  EXPECT_TRUE(MustGet("pre/dir/two/deep.txt")->Readdir(0).empty());
}

// The steps share one position, so their order matters: each expected value follows from where the
// step before it stopped.
TEST_F(Entry, ReadAndSeek) {
  rt::Ptr<File> f = MustGet("pre/dir/one.txt");
  char buf[4];
  auto read = [&] {
    auto [n, err] = f->Read(buf);
    return std::string(buf, static_cast<std::size_t>(static_cast<std::int64_t>(n))) + "|" + ErrorText(err);
  };
  EXPECT_EQ(read(), "0123|<nil>");
  // The first read stopped at 4, and two back from there is 2.
  EXPECT_EQ(f->Seek(-2, 1).value, 2);
  EXPECT_EQ(read(), "2345|<nil>");
  // Three before the end of 10 bytes is 7, which leaves 3 bytes for a buffer of 4.
  EXPECT_EQ(f->Seek(-3, 2).value, 7);
  EXPECT_EQ(read(), "789|<nil>");
  EXPECT_EQ(read(), "|read content failed: EOF");
  // Seeking past the end succeeds; the read after it is what reports the end.
  EXPECT_EQ(f->Seek(20, 0).value, 20);
  EXPECT_EQ(read(), "|read content failed: EOF");
  EXPECT_EQ(ErrorText(f->Seek(0, 3).err), "seek failed for offset 0, whence 3: bytes.Reader.Seek: invalid whence");
  EXPECT_EQ(ErrorText(f->Seek(-11, 2).err), "seek failed for offset -11, whence 2: bytes.Reader.Seek: negative position");
  // The failed seeks above left the position at 20, so adding the largest value overflows and
  // counts as a negative position.
  EXPECT_EQ(ErrorText(f->Seek(INT64_MAX, 1).err),
            "seek failed for offset 9223372036854775807, whence 1: bytes.Reader.Seek: negative position");
  EXPECT_EQ(f->Seek(0, 0).value, 0);
  EXPECT_EQ(read(), "0123|<nil>");
}

TEST_F(Entry, DamagedEntryReadsAsNothing) {
  // The outer gzip layer is taken off first, so that the damage lands inside the zip entry and not
  // in the gzip stream.
  std::string pack = rt::ToString(ycompress::UnGzip(rt::BytesOf(HandPack({{"x.txt", std::string(1000, 'x')}}))).value);
  // The deflated data starts after the local header (30 bytes) and the name.
  pack[30 + 5] = '\xff';
  // Compressing again gives the outer layer a matching checksum, so loading succeeds. The byte
  // 0xff sets the block type bits of the deflate stream to the reserved value 11, and inflating
  // the entry fails.
  auto [gz, err] = ycompress::Gzip(rt::BytesOf(pack));
  rt::Ptr<Resource> r = Loaded(rt::View(gz));
  rt::Ptr<File> f = r->Get("x.txt");
  ASSERT_TRUE(f);
  EXPECT_TRUE(f->Content().IsNil());
  EXPECT_NE(f->Open().err, nullptr);
  char buf[8];
  // Compares the start of the text, leaving the inflater's own wording open.
  EXPECT_EQ(ErrorText(f->Read(buf).err).rfind("read content failed: ", 0), 0u);
  EXPECT_EQ(ErrorText(r->Export("x.txt", At("out"))).rfind("read content of entry \"x.txt\" failed: ", 0), 0u);
  // The content is read before the target is created, so a failed export leaves no file behind.
  EXPECT_FALSE(yfile::Exists(At("out/x.txt")));
}

}  // namespace
}  // namespace yres
