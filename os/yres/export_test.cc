/*
 * Checks what exporting a resource leaves on disk. The tests pack real folders or build a pack by
 * hand, load it, export below the fixture's folder and look at the files there. Hand-built packs
 * can carry any entry name, which lets the tests try "..", drives, blanks and leading slashes.
 * Refused exports are also checked for having written nothing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/testutil/testutil.h"
#include "os/yres/fixture_test.h"

namespace yres {
namespace {

using testing::HandPack;
using testutil::ErrorText;
using NameList = std::vector<std::string>;

// Adds nothing to the fixture and just gives these tests a suite name of their own.
class ExportTo : public testing::PackFolder {};

TEST_F(ExportTo, FolderWithRemovePrefix) {
  Write("template-x/go.mod", "module x\n");
  Write("template-x/internal/cmd/cmd.go", "package cmd\n");
  // No file inside would bring this folder into being on export, so it appears only if the pack
  // keeps folders as entries.
  ASSERT_EQ(yfile::Mkdir(At("template-x/internal/empty")), nullptr);
  rt::Ptr<Resource> r = Loaded(rt::View(MustPack(At("template-x"))));
  const std::string dst = At("proj");
  // The prefix has no slash at its end: "template-x/go.mod" is cut to "/go.mod" and then trimmed
  // to "go.mod". The top folder is left with an empty name and is skipped.
  ASSERT_EQ(r->Export("template-x", dst, {.RemovePrefix = "template-x"}), nullptr);
  EXPECT_EQ(Read(At("proj/go.mod")), "module x\n");
  EXPECT_EQ(Read(At("proj/internal/cmd/cmd.go")), "package cmd\n");
  EXPECT_TRUE(yfile::IsDir(At("proj/internal/empty")));
  EXPECT_EQ(Names(), (NameList{"proj", "template-x"}));
  EXPECT_EQ(Names("proj"), (std::vector<std::string>{"go.mod", "internal"}));

  // Without RemovePrefix the names stay whole; a file exports alone.
  ASSERT_EQ(r->Export("template-x/go.mod", At("whole")), nullptr);
  EXPECT_EQ(Read(At("whole/template-x/go.mod")), "module x\n");
  // Exporting through the entry itself works on its full name, so "template-x/internal/cmd/cmd.go"
  // keeps its "internal" part.
  ASSERT_EQ(r->Get("template-x/internal")->Export(At("sub"), {.RemovePrefix = "template-x/"}), nullptr);
  EXPECT_EQ(Read(At("sub/internal/cmd/cmd.go")), "package cmd\n");
}

TEST_F(ExportTo, RemovePrefixRepeatsAndTrims) {
  rt::Ptr<Resource> r = Loaded(HandPack({{"a", "", true}, {"a/aa/x.txt", "x"}, {"a/ /y.txt ", "y"}, {"a/a", "", true}}));
  ASSERT_EQ(r->Export("a", At("out"), {.RemovePrefix = "a/"}), nullptr);
  // "a/aa/x.txt" loses "a/" once, "a/a" loses it and then is only "a";
  // " /y.txt " loses the blanks and the "/" around it.
  EXPECT_EQ(Read(At("out/aa/x.txt")), "x");
  EXPECT_EQ(Read(At("out/y.txt")), "y");
  EXPECT_TRUE(yfile::IsDir(At("out/a")));
}

TEST_F(ExportTo, MissingSourceAndUnwritableTarget) {
  rt::Ptr<Resource> r = Loaded(HandPack({{"f.txt", "f"}}));
  rt::error err = r->Export("none", At("out"));
  EXPECT_EQ(ErrorText(err), "resource entry \"none\" not found");
  EXPECT_EQ(yerror::Code(err), ycode::CodeNotFound);
  // A plain file now stands at the target path, so no folder can be made there to hold f.txt.
  Write("out", "a file where the folder should be");
  EXPECT_NE(r->Export("f.txt", At("out")), nullptr);
}

TEST_F(ExportTo, HostileNamesWriteNothing) {
  const std::string names[] = {
      "pack/../evil.txt",       "pack/../../evil.txt", "pack/a/../../../evil.txt", "pack/..\\..\\evil.txt",
      "pack/..",                "pack/x/..",
  };
  for (const std::string& hostile : names) {
    // The harmless good.txt comes along to expose a partial export: if names were checked while
    // writing, it could already be on disk when the bad one is met.
    const std::string pack = HandPack({{"pack", "", true}, {"pack/good.txt", "good"}, {hostile, "evil"}});
    // Uncut, "pack/../evil.txt" would end up in dst itself and is still refused; with "pack/" cut
    // off it becomes "../evil.txt" and really climbs out.
    for (const std::string& remove : {std::string(), std::string("pack/")}) {
      rt::Ptr<Resource> r = Loaded(pack);
      // Two levels make an escape visible: one step up from inner would create target, and two
      // steps up would put evil.txt beside it, and both are looked for below.
      const std::string dst = At("target/inner");
      rt::error err = r->Export("pack", dst, {.RemovePrefix = remove});
      EXPECT_EQ(ErrorText(err), "entry name \"" + hostile + "\" leads outside the folder \"" + dst + "\"") << hostile;
      EXPECT_EQ(yerror::Code(err), ycode::CodeInvalidParameter);
      EXPECT_FALSE(yfile::Exists(At("target"))) << hostile;
      EXPECT_FALSE(yfile::Exists(At("evil.txt"))) << hostile;
    }
  }
  // A drive in front, also as the whole of a file's name.
  for (const std::string& drive : {std::string("C:/evil.txt"), std::string("c:evil.txt")}) {
    // A drive counts with a slash after the colon and without one.
    rt::Ptr<Resource> r = Loaded(HandPack({{drive, "evil"}}));
    EXPECT_NE(r->Export(drive, At("target")), nullptr) << drive;
    EXPECT_FALSE(yfile::Exists(At("target"))) << drive;
  }
}

TEST_F(ExportTo, NamesFromAbsoluteOrUpwardSourcesStayInside) {
  // Packs made elsewhere may hold names with a root: trimmed, they land
  // inside the target.
  rt::Ptr<Resource> r = Loaded(HandPack({{"/abs", "", true}, {"/abs/x.txt", "x"}}));
  // Trimming the leading slash turns "/abs/x.txt" into "abs/x.txt", which is then joined to the
  // target.
  ASSERT_EQ(r->Export("/abs", At("out")), nullptr);
  EXPECT_EQ(Read(At("out/abs/x.txt")), "x");

  // KeepPath names of "../" sources climb nowhere.
  MakeExample("outside");
  ASSERT_EQ(yfile::Mkdir(At("work")), nullptr);
  const std::string cwd = yfile::Pwd();
  // The working folder is changed so that the source path can begin with "../", and it is put back
  // before the export.
  ASSERT_EQ(yfile::Chdir(At("work")), nullptr);
  rt::Ptr<Resource> kept = Loaded(rt::View(MustPack("../outside", {.KeepPath = true})));
  ASSERT_EQ(yfile::Chdir(cwd), nullptr);
  ASSERT_EQ(kept->Export("outside", At("work/dst")), nullptr);
  EXPECT_EQ(Read(At("work/dst/outside/sub/b.txt")), "text b");
  // Finding dst alone shows that nothing was written beside the target.
  EXPECT_EQ(Names("work"), NameList{"dst"});
}

}  // namespace
}  // namespace yres
