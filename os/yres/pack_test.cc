/*
 * Checks packing from source paths to entry names, metadata and bytes, and the two ways of writing
 * a pack to a file. Most tests create a small tree in a temporary folder, pack it, and then list
 * or load the result. Expected name lists are in archive order, because packing writes a source's
 * members first and the folders of its prefix after them.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "encoding/ybase64/ybase64.h"
#include "internal/testutil/testutil.h"
#include "os/yres/fixture_test.h"

namespace yres {
namespace {

using testing::PackFolder;
using testutil::ErrorText;
using NameList = std::vector<std::string>;

class Pack : public PackFolder {};

TEST_F(Pack, EntryNamesFollowTheOptions) {
  MakeExample();
  MakeExample("res/all");
  Write("conf/app.yaml", "debug: true\n");
  struct Case {
    std::string sources;
    Option option;
    NameList want;
  };
  const std::string res = At("resource");
  // A trailing "/" on the source changes nothing, and "\" in a prefix acts like "/". A folder
  // source with a prefix gets both "web/static/" and "web/static". In the last case both sources
  // share the prefix "p", yet its folder entries are listed once, where the first source put them.
  const Case cases[] = {
      {res, {}, {"resource/a.txt", "resource/sub", "resource/sub/b.txt", "resource"}},
      {res + "/", {}, {"resource/a.txt", "resource/sub", "resource/sub/b.txt", "resource"}},
      {res,
       {.Prefix = "web/static"},
       {"web/static/a.txt", "web/static/sub", "web/static/sub/b.txt", "web/static/", "web/static", "web"}},
      {res,
       {.Prefix = "web\\static//"},
       {"web/static/a.txt", "web/static/sub", "web/static/sub/b.txt", "web/static/", "web/static", "web"}},
      {At("conf/app.yaml"), {.Prefix = "conf"}, {"conf/app.yaml", "conf"}},
      // A file without a prefix stands under its own name.
      {At("conf/app.yaml"), {}, {"app.yaml"}},
      {At("conf") + "," + res, {}, {"conf/app.yaml", "conf", "resource/a.txt", "resource/sub", "resource/sub/b.txt", "resource"}},
      {res + " , " + At("conf"), {.Prefix = "p"},
       {"p/a.txt", "p/sub", "p/sub/b.txt", "p/", "p", "p/app.yaml"}},
  };
  for (const Case& c : cases) EXPECT_EQ(EntryNames(MustPack(c.sources, c.option)), c.want) << c.sources;
}

TEST_F(Pack, KeepPathStoresTheGivenPathInsideTheTree) {
  MakeExample("work/res/all");
  MakeExample("outside");
  Write("work/conf/app.yaml", "x");
  // Relative sources depend on the working directory, which belongs to the whole process; it is
  // put back at the end so that later tests start from the usual place.
  const std::string cwd = yfile::Pwd();
  ASSERT_EQ(yfile::Chdir(At("work")), nullptr);
  struct Case {
    std::string source;
    NameList want;
  };
  // The name expected for an absolute source: the same path without its leading "/".
  const std::string absolute = At("outside").substr(1);
  const Case cases[] = {
      {"res/all", {"res/all/a.txt", "res/all/sub", "res/all/sub/b.txt", "res/all", "res"}},
      {"./res/./all/", {"res/all/a.txt", "res/all/sub", "res/all/sub/b.txt", "res/all", "res"}},
      // Leading "../" parts and the root are dropped: no name climbs out.
      {"../outside", {"outside/a.txt", "outside/sub", "outside/sub/b.txt", "outside"}},
      {"res/../../outside", {"outside/a.txt", "outside/sub", "outside/sub/b.txt", "outside"}},
      {At("outside"),
       {absolute + "/a.txt", absolute + "/sub", absolute + "/sub/b.txt", absolute}},
      {"conf/app.yaml", {"conf/app.yaml", "conf"}},
  };
  for (const Case& c : cases) {
    NameList names = EntryNames(MustPack(c.source, {.KeepPath = true}));
    // How many folders lie above this source depends on where the temporary folder is, so only the
    // leading names are compared.
    if (c.source == At("outside")) {
      // The folders above the source follow, each a folder entry.
      ASSERT_GE(names.size(), c.want.size());
      // The size check above matters here: on a shorter list, resize would add empty names instead
      // of cutting.
      names.resize(c.want.size());
    }
    EXPECT_EQ(names, c.want) << c.source;
  }
  ASSERT_EQ(yfile::Chdir(cwd), nullptr);
}

TEST_F(Pack, EntriesCarryModeSizeContentAndTheFixedTime) {
  MakeExample();
  ::chmod(At("resource/a.txt").c_str(), 0640);
  rt::Ptr<Resource> r = Loaded(rt::View(MustPack(At("resource"), {.Prefix = "web/static"})));
  struct Case {
    std::string key;
    bool dir;
    std::int64_t size;
    fileinfo::FileMode perm;
  };
  // "text a" has 6 bytes. The mode of "sub" is read from disk because it depends on the umask,
  // while the prefix folders exist only in the pack and get a fixed 0777.
  const Case cases[] = {
      {"web/static/a.txt", false, 6, 0640},
      {"web/static/sub", true, 0, ModeOf(At("resource/sub"))},
      {"web/static/", true, 0, 0777},
      {"web", true, 0, 0777},
  };
  for (const Case& c : cases) {
    rt::Ptr<File> f = r->Get(c.key);
    ASSERT_TRUE(f) << c.key;
    const fileinfo::Info info = f->FileInfo();
    EXPECT_EQ(info.IsDir(), c.dir) << c.key;
    EXPECT_EQ(info.Size(), c.size) << c.key;
    // The mask removes the folder bit, which IsDir has already covered.
    EXPECT_EQ(info.Mode() & 0777, c.perm) << c.key;
    // The layout is written as Go's reference time; 1980 is the earliest year a zip timestamp can
    // hold.
    EXPECT_EQ(info.ModTime().Format("2006-01-02 15:04:05"), "1980-01-01 00:00:00") << c.key;
  }
  EXPECT_EQ(rt::ToString(r->GetContent("web/static/sub/b.txt")), "text b");
}

TEST_F(Pack, SameFolderPacksToSameBytes) {
  MakeExample();
  const rt::Bytes first = MustPack(At("resource"), {.Prefix = "web"});
  // Other modification times, and a later clock, change nothing.
  for (const char* rel : {"resource/a.txt", "resource/sub/b.txt", "resource/sub", "resource"}) {
    // Sets access and modification time alike to a moment in 2001, well away from the time the
    // files were written.
    const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, At(rel).c_str(), times, 0), 0);
  }
  EXPECT_EQ(MustPack(At("resource"), {.Prefix = "web"}), first);
}

TEST_F(Pack, Errors) {
  MakeExample();
  auto [pack, err] = PackWithOption(At("missing"));
  auto [searched, search_err] = yfile::Search(At("missing"));
  // The search error is passed on without added context, so both texts must be equal.
  EXPECT_EQ(ErrorText(err), ErrorText(search_err));
  EXPECT_TRUE(pack.IsNil());

  // Only separators and blanks: the list is empty after trimming, and the message quotes it as
  // given.
  EXPECT_EQ(ErrorText(PackWithOption(" , ").err), "no path to pack in \" , \"");

  // A member that cannot be opened: a link to nothing.
  ASSERT_EQ(::symlink(At("nowhere").c_str(), At("resource/dangling").c_str()), 0);
  // The system's reason follows the colon, so only the start of the text is compared.
  EXPECT_EQ(ErrorText(PackWithOption(At("resource")).err).rfind("os.Open failed for path \"" + At("resource/dangling") + "\": ", 0), 0u);

  // A regular file stands where the target's folder would have to be, so packing succeeds and the
  // write fails.
  Write("file", "x");
  EXPECT_NE(PackToFileWithOption(At("resource/a.txt"), At("file/pack.bin")), nullptr);
}

TEST_F(Pack, ToFileAndLoadBack) {
  MakeExample();
  // Neither "out" nor "deep" exists yet; writing the pack has to create them.
  const std::string dst = At("out/deep/pack.bin");
  ASSERT_EQ(PackToFileWithOption(At("resource"), dst), nullptr);
  // Packing a second time may serve as the expected value because equal input gives equal bytes.
  EXPECT_EQ(yfile::GetBytes(dst), MustPack(At("resource")));
  rt::Ptr<Resource> r = New();
  ASSERT_EQ(r->Load(dst, "p/"), nullptr);
  // The load prefix comes in front of the entry name: "p/" and "resource/sub/b.txt".
  EXPECT_EQ(rt::ToString(r->GetContent("p/resource/sub/b.txt")), "text b");
  // Load also hands on the search error for a missing file unchanged.
  EXPECT_EQ(ErrorText(r->Load(At("none.bin"))), ErrorText(yfile::Search(At("none.bin")).err));
}

TEST_F(Pack, GoSourceFileHasTheLayoutGoCompiles) {
  MakeExample();
  const std::string dst = At("gen/packed.go");
  ASSERT_EQ(PackToGoFileWithOption(At("resource"), dst, "packed", {.Prefix = "res"}), nullptr);
  // Packed again with the same options, which gives the very text the generated file must contain.
  const std::string base64 = ybase64::EncodeToString(MustPack(At("resource"), {.Prefix = "res"}));
  EXPECT_EQ(Read(dst),
            "package packed\n"
            "\n"
            "import \"github.com/yondo/yx/v2/os/yres\"\n"
            "\n"
            "func init() {\n"
            "\tif err := yres.Add(\"" +
                base64 +
                "\"); err != nil {\n"
                "\t\tpanic(\"add binary content to resource manager failed: \" + err.Error())\n"
                "\t}\n"
                "}\n");
  // The exit status is 0 if gofmt is installed; elsewhere this part is skipped and the literal
  // comparison above has to do.
  if (std::system("command -v gofmt >/dev/null 2>&1") == 0) {
    // gofmt lists the files whose layout it would change.
    EXPECT_EQ(std::system(("test -z \"$(gofmt -l '" + dst + "')\"").c_str()), 0);
  }
}

}  // namespace
}  // namespace yres
