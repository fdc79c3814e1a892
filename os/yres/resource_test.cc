/*
 * Tests how packs are unpacked, loaded, searched, scanned, dumped and read from several threads.
 * The fixture packs a small folder tree before each test and loads it into tree_, and the tests
 * compare names and contents with fixed lists. Tests that need special entries build their pack
 * with HandPack, and the size limit is tested by patching the zip inside such a pack and
 * compressing it again.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "encoding/ybase64/ybase64.h"
#include "internal/testutil/testutil.h"
#include "os/yres/fixture_test.h"

namespace yres {
namespace {

using testing::HandEntry;
using testing::HandPack;
using testing::NamesOf;
using testing::PackFolder;
using testutil::ErrorText;
using NameList = std::vector<std::string>;

class Tree : public PackFolder {
 protected:
  void SetUp() override {
    PackFolder::SetUp();
    MakeExample();
    // "resource2" and "resource.txt" continue the name "resource" without lying below it. As "."
    // sorts before "/" and "2" after it, the keys run "resource", "resource.txt", "resource/a.txt"
    // and so on, then "resource2", so a scan of "resource" has to step over a stranger before it
    // meets its first entry.
    Write("resource2/c.txt", "c");
    Write("resource.txt", "top");
    Write("resource/sub/notes.md", "md");
    pack_ = MustPack(At("resource") + "," + At("resource2") + "," + At("resource.txt"), {.Prefix = ""});
    tree_ = Loaded(rt::View(pack_));
  }

  // Kept beside the tree because tests load the same pack again, as other text forms and under a
  // prefix.
  rt::Bytes pack_;
  rt::Ptr<Resource> tree_;
};

// Two lower-case digits per byte, high half first: 0x1f gives "1f".
std::string Hex(const rt::Bytes& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (std::uint8_t b : bytes) {
    hex += digits[b >> 4];
    hex += digits[b & 15];
  }
  return hex;
}

// Each key with its folder bit and content.
std::vector<std::string> Contents(const rt::Ptr<Resource>& r) {
  std::vector<std::string> all;
  for (const rt::Ptr<File>& f : r->ScanDir("resource", "*", true)) {
    all.push_back(f->Name() + (f->FileInfo().IsDir() ? "/" : "=") + rt::ToString(f->Content()));
  }
  return all;
}

TEST_F(Tree, Base64HexAndRawGiveTheSameTree) {
  const std::vector<std::string> want = {"resource/a.txt=text a", "resource/sub/", "resource/sub/b.txt=text b",
                                         "resource/sub/notes.md=md"};
  EXPECT_EQ(Contents(tree_), want);
  // A gzip stream starts with the byte 0x1f, whose top six bits encode as "H". That is no
  // hexadecimal digit, so this text cannot be taken for the hexadecimal form.
  EXPECT_EQ(Contents(Loaded(ybase64::EncodeToString(pack_))), want);
  EXPECT_EQ(Contents(Loaded(Hex(pack_))), want);
  std::string upper = Hex(pack_);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(Contents(Loaded(upper + "7")), want);  // an odd last digit is left out
}

TEST_F(Tree, UnpackErrors) {
  auto [gz_text, gz_err] = ycompress::Gzip(rt::BytesOf("not a zip archive"));
  struct Case {
    std::string name;
    std::string content;
    std::string want;
  };
  // The characters alone choose the form. Empty content counts as hexadecimal and decodes to no
  // bytes, hence EOF. "abcdef" becomes three bytes without a gzip header. "ab-_" passes as base64
  // text, but the standard alphabet has no "-", which stands at index 2. The blank and "!" in
  // "plain text!" make it raw.
  const Case cases[] = {
      {"empty", "", "gzip.NewReader failed: EOF"},
      {"hex, not gzip", "abcdef", "gzip.NewReader failed: gzip: invalid header"},
      {"base64 with url characters", "ab-_", "base64.StdEncoding.Decode failed: illegal base64 data at input byte 2"},
      {"raw, not gzip", "plain text!", "gzip.NewReader failed: gzip: invalid header"},
      {"gzip, not zip", rt::ToString(gz_text), "create zip reader failed: Not a zip archive"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorText(UnpackContent(c.content).err), c.want) << c.name;
    // Add files nothing when unpacking fails.
    rt::Ptr<Resource> r = New();
    EXPECT_EQ(ErrorText(r->Add(c.content)), c.want) << c.name;
    EXPECT_TRUE(r->IsEmpty());
  }
}

// Sets the uncompressed size of every entry in the central directory.
std::string ClaimSize(std::string zip, std::uint32_t size) {
  // Each central directory record starts with this signature and holds the uncompressed size 24
  // bytes on. The local headers and the data stay as they were, so only the claim changes. The
  // search goes on behind the signature just found.
  for (std::size_t at = zip.find("PK\x01\x02"); at != std::string::npos; at = zip.find("PK\x01\x02", at + 4)) {
    std::memcpy(&zip[at + 24], &size, 4);  // little-endian, as is this machine
  }
  return zip;
}

TEST_F(Tree, PackClaimingMoreThanTheLimitIsRefusedBeforeInflating) {
  // The outer gzip layer has to come off first, since the records to patch are in the zip inside
  // it.
  auto [zip, err] = ycompress::UnGzip(rt::BytesOf(HandPack({{"a", "1"}, {"b", "2"}, {"c", "3"}})));
  ASSERT_EQ(err, nullptr);
  // Three entries claiming 400 MiB each; one claiming 1 GiB and a byte.
  for (const auto& [size, count] : {std::pair{400u << 20, 3}, std::pair{(1u << 30) + 1, 1}}) {
    // The size goes into all three entries. 3 x 400 MiB is 1258291200 bytes, over the limit only
    // as a sum, while 1 GiB and a byte is over it with a single entry. The count just labels a
    // failure.
    std::string claimed = ClaimSize(rt::ToString(zip), size);
    auto [pack, gz_err] = ycompress::Gzip(rt::BytesOf(claimed));
    EXPECT_EQ(ErrorText(UnpackContent(rt::View(pack)).err),
              "create zip reader failed: the entries of the archive claim more than 1073741824 bytes in all")
        << count;
  }
  // Within the limit the claim is taken, and reading finds the lie.
  auto [pack, gz_err] = ycompress::Gzip(rt::BytesOf(ClaimSize(rt::ToString(zip), 300u << 20)));
  auto [files, unpack_err] = UnpackContent(rt::View(pack));
  ASSERT_EQ(unpack_err, nullptr);
  // 3 x 300 MiB is 943718400 bytes, below 1073741824, so the archive opens and the size shown is
  // the claimed one. The entry really holds one byte, so reading it gives nil.
  EXPECT_EQ(files[0]->FileInfo().Size(), 300 << 20);
  EXPECT_TRUE(files[0]->Content().IsNil());
}

TEST_F(Tree, GetNormalisesThePath) {
  struct Case {
    std::string path;
    std::string want;  // "" for nothing
  };
  // "resource//sub///" becomes "resource/sub//" in the single pass over "//" and then loses its
  // trailing slashes. A leading "/" is kept, so "/resource/sub" names nothing, and "resource/su"
  // shows that part of a name is no match.
  const Case cases[] = {
      {"resource/sub", "resource/sub"},     {"resource\\sub\\", "resource/sub"}, {"resource//sub///", "resource/sub"},
      {"resource/a.txt", "resource/a.txt"}, {"", ""},                            {"///", ""},
      {"/resource/sub", ""},                {"resource/su", ""},                 {"resource.txt", "resource.txt"},
  };
  for (const Case& c : cases) {
    rt::Ptr<File> f = tree_->Get(c.path);
    EXPECT_EQ(f ? f->Name() : "", c.want) << c.path;
    EXPECT_EQ(tree_->Contains(c.path), !c.want.empty()) << c.path;
  }
  EXPECT_EQ(rt::ToString(tree_->GetContent("resource\\a.txt")), "text a");
  EXPECT_TRUE(tree_->GetContent("resource/none").IsNil());
  EXPECT_FALSE(tree_->IsEmpty());
  EXPECT_TRUE(New()->IsEmpty());
}

TEST_F(Tree, GetWithIndex) {
  struct Case {
    std::string path;
    rt::Strings index;
    std::string want;
  };
  // In the first case "index.html" is missing, so "b.txt" wins over "notes.md", which exists too
  // but comes later in the list.
  const Case cases[] = {
      {"resource/sub", {"index.html", "b.txt", "notes.md"}, "resource/sub/b.txt"},
      {"resource/sub/", {"index.html"}, "resource/sub"},
      {"resource/sub", {}, "resource/sub"},
      {"resource/a.txt", {"b.txt"}, "resource/a.txt"},
      {"resource/none", {"b.txt"}, ""},
  };
  for (const Case& c : cases) {
    rt::Ptr<File> f = tree_->GetWithIndex(c.path, c.index);
    EXPECT_EQ(f ? f->Name() : "", c.want) << c.path;
  }
}

TEST_F(Tree, Scans) {
  struct Case {
    std::string path;
    std::string pattern;
    bool recursive;
    bool files_only;
    NameList want;
  };
  // Patterns see the base name only, which is why "*.txt" reaches "resource/sub/b.txt" in a
  // recursive scan. Blanks around a comma are trimmed. A path that is a file, absent or empty
  // gives no entries, and the malformed pattern "[" matches nothing instead of failing.
  const Case cases[] = {
      {"resource", "*.txt", true, true, {"resource/a.txt", "resource/sub/b.txt"}},
      {"resource", "*.txt", false, true, {"resource/a.txt"}},
      {"resource", "*", false, false, {"resource/a.txt", "resource/sub"}},
      {"resource\\", "*", true, false, {"resource/a.txt", "resource/sub", "resource/sub/b.txt", "resource/sub/notes.md"}},
      {"resource", "*.md, a.*", true, true, {"resource/a.txt", "resource/sub/notes.md"}},
      {"resource", "[ab].txt", true, false, {"resource/a.txt", "resource/sub/b.txt"}},
      {"resource/sub", "*", false, false, {"resource/sub/b.txt", "resource/sub/notes.md"}},
      {"resource/a.txt", "*", true, false, {}},
      {"resource/none", "*", true, false, {}},
      {"", "*", true, false, {}},
      {"resource", "[", true, false, {}},
  };
  for (const Case& c : cases) {
    const Files got = c.files_only ? tree_->ScanDirFile(c.path, c.pattern, c.recursive)
                                   : tree_->ScanDir(c.path, c.pattern, c.recursive);
    EXPECT_EQ(NamesOf(got), c.want) << c.path << " " << c.pattern;
  }
}

TEST_F(Tree, AddWithPrefixAndAgain) {
  rt::Ptr<Resource> r = Loaded(rt::View(pack_), "web/");
  rt::Ptr<File> first = r->Get("web/resource/a.txt");
  ASSERT_TRUE(first);
  // The prefix is part of the key only; the entry keeps its name from the pack.
  EXPECT_EQ(first->Name(), "resource/a.txt");
  EXPECT_FALSE(r->Contains("resource/a.txt"));
  // Scans see the prefix too.
  EXPECT_EQ(NamesOf(r->ScanDirFile("web/resource", "*.txt")), NameList{"resource/a.txt"});

  ASSERT_EQ(r->Add(rt::View(pack_), "web/"), nullptr);
  rt::Ptr<File> second = r->Get("web/resource/a.txt");
  // The second Add puts new File objects under the same keys, so the scan below must list each
  // name once.
  EXPECT_NE(second.get(), first.get());
  EXPECT_EQ(NamesOf(r->ScanDir("web/resource", "*", true)),
            (NameList{"resource/a.txt", "resource/sub", "resource/sub/b.txt", "resource/sub/notes.md"}));
}

TEST_F(Tree, ReadFromSeveralTasksAtOnce) {
  std::vector<HandEntry> entries = {{"d", "", true}};
  // Each file has its own length, so content delivered for the wrong entry would not be counted.
  for (int i = 0; i < 50; ++i) entries.push_back({"d/f" + std::to_string(i), std::string(5000 + i, 'a' + i % 26)});
  rt::Ptr<Resource> r = Loaded(HandPack(entries));
  std::vector<std::thread> readers;
  // One slot per thread, so the counters need no lock; they are compared only after the joins.
  std::vector<int> good(4, 0);
  for (int t = 0; t < 4; ++t) {
    // The loop variable t is copied because it changes while the threads run. The rest is captured
    // by reference and outlives them.
    readers.emplace_back([&, t] {
      for (int round = 0; round < 5; ++round) {
        for (int i = 0; i < 50; ++i) {
          rt::Ptr<File> f = r->Get("d/f" + std::to_string(i));
          if (f && f->Content().Len() == static_cast<std::size_t>(5000 + i)) ++good[t];
        }
        good[t] += static_cast<int>(r->ScanDirFile("d", "f1*").Len());
      }
    });
  }
  for (std::thread& t : readers) t.join();
  // 250 reads and 5 scans of the 11 names f1, f10 .. f19 per task.
  EXPECT_EQ(good, std::vector<int>(4, 250 + 55));
}

TEST_F(Tree, DumpListsEveryEntry) {
  // Packed with the folder last; the dump must still list "b" first, in key order.
  rt::Ptr<Resource> r = Loaded(HandPack({{"b/x.txt", std::string(2048, 'x')}, {"b", "", true}}));
  ::testing::internal::CaptureStdout();
  r->Dump();
  // The expected time is built in the local zone, so the test holds in whatever zone it runs.
  const std::string time = ytime::StdTime::Date(1980, 1, 1, 0, 0, 0, 0, ytime::LocalLocation())
                               .Format("2006-01-02T15:04:05-07:00");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            time + "    0.00B b\n" + time + "    2.00K b/x.txt\nTOTAL FILES: 2\n");
}

TEST_F(Tree, NamedInstancesAndTheDefault) {
  EXPECT_EQ(Instance().get(), Instance("default").get());
  EXPECT_EQ(Instance("x").get(), Instance("x").get());
  EXPECT_NE(Instance("x").get(), Instance().get());
  EXPECT_TRUE(Instance("y")->IsEmpty());

  // The default Resource is shared by the whole process, so a prefix of its own keeps these
  // entries apart from others.
  ASSERT_EQ(Add(rt::View(pack_), "default-test/"), nullptr);
  EXPECT_FALSE(IsEmpty());
  EXPECT_TRUE(Contains("default-test/resource/a.txt"));
  EXPECT_TRUE(Instance()->Contains("default-test/resource/a.txt"));
  EXPECT_EQ(Get("default-test/resource/sub")->Name(), "resource/sub");
  EXPECT_EQ(NamesOf(ScanDirFile("default-test/resource", "*.txt", true)),
            (NameList{"resource/a.txt", "resource/sub/b.txt"}));
  ASSERT_EQ(Export("default-test/resource/sub", At("out")), nullptr);
  // Export builds the path from the entry name, so "default-test/" does not appear below "out".
  EXPECT_EQ(Read(At("out/resource/sub/b.txt")), "text b");
}

}  // namespace
}  // namespace yres
