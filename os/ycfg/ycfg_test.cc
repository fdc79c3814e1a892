/*
 * Tests how a file adapter finds its configuration file and keeps its search folders, using real
 * folders on disk and entries of the packed resource tree. A test writes files through the
 * fixture, points an adapter at them and compares the path found, the value read or the exact
 * error text. Cases that share a folder empty it first, while packed entries stay for the whole
 * process. A search may itself add the main source folder, so tests that depend on the list of
 * folders read it back from the adapter or skip.
 */
#include "os/ycfg/ycfg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/testutil/testutil.h"
#include "os/ycfg/fixture_test.h"
#include "os/yfile/yfile.h"
#include "os/yres/yres.h"

namespace ycfg::testing {
namespace {

namespace fs = std::filesystem;

using Lookup = Folder;

TEST_F(Lookup, FindsTheFileInEachPlaceOfTheFolder) {
  struct Case {
    std::string file;
  } cases[] = {{"config.toml"}, {"config/config.toml"}, {"manifest/config/config.toml"}};
  for (const Case& c : cases) {
    // Each case starts from an empty folder; otherwise config.toml from the first case would still
    // be found ahead of config/config.toml in the second.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    const std::string path = Write(c.file, "[a]\nb = \"found\"\n");
    auto adapter = FileAdapter();
    auto [found, err] = adapter->GetFilePath();
    EXPECT_EQ(testutil::ErrorText(err), "<nil>") << c.file;
    EXPECT_EQ(found, path) << c.file;
    EXPECT_EQ(Text(*adapter, "a.b"), "found") << c.file;
  }
}

// The seven texts spell one document: the INI section, the dotted properties key and the XML root
// element must all answer the pattern a.b with the text 1.
TEST_F(Lookup, ReadsEachFormatByItsExtension) {
  struct Case {
    std::string ext;
    std::string content;
  } cases[] = {
      {"toml", "[a]\nb = 1\n"},      {"yaml", "a:\n  b: 1\n"}, {"yml", "a:\n  b: 1\n"},
      {"json", R"({"a": {"b": 1}})"}, {"ini", "[a]\nb = 1\n"},  {"xml", "<a><b>1</b></a>"},
      {"properties", "a.b = 1\n"},
  };
  for (const Case& c : cases) {
    // The name carries no extension, so by_yaml has to lead to by_yaml.yaml. A name of its own for
    // each format lets the files share the folder without one hiding another.
    const std::string name = "by_" + c.ext;
    const std::string path = Write(name + "." + c.ext, c.content);
    auto adapter = FileAdapter(name);
    EXPECT_EQ(adapter->GetFilePath().value, path) << c.ext;
    EXPECT_EQ(Text(*adapter, "a.b"), "1") << c.ext;
  }
}

// The order is toml, yaml, yml, json, ini, xml, properties, so among config.json, config.yml and
// config.properties the yml file wins. The ending conf is not a supported one, so app.conf is
// tried as given and then as app.conf.json. A name that ends in yaml never falls back to the toml
// file. In the last case yaml is tried in every subfolder before json is tried at all.
TEST_F(Lookup, TriesTheExtensionsInOrderOnlyForANameWithoutOne) {
  struct Case {
    std::vector<std::string> files;
    std::string name;
    std::string want;  // "" when nothing is found
  } cases[] = {
      {{"config.json", "config.yml", "config.properties"}, "config", "config.yml"},
      {{"config.yaml", "config.toml"}, "config", "config.toml"},
      {{"config", "config.toml"}, "config", "config"},
      {{"app.conf", "app.conf.json"}, "app.conf", "app.conf"},
      {{"app.conf.json"}, "app.conf", "app.conf.json"},
      {{"config.toml"}, "config.yaml", ""},
      // The extensions come before the folders.
      {{"config/config.yaml", "config.json"}, "config", "config/config.yaml"},
  };
  for (const Case& c : cases) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // The content is the same in every file, so only the path returned tells which one was chosen.
    for (const std::string& file : c.files) Write(file, "a = 1\n");
    auto [found, err] = FileAdapter()->GetFilePath(c.name);
    EXPECT_EQ(found, c.want.empty() ? "" : At(c.want)) << c.name << " among " << c.files.front();
    // An error must come exactly when no path does.
    EXPECT_EQ(err == nullptr, !c.want.empty()) << c.name;
  }
}

TEST_F(Lookup, AFolderIsNeverTheFile) {
  // Folders take the first two names the search would accept, so it has to pass over both to reach
  // the real file in manifest/config.
  fs::create_directories(At("config.toml"));
  fs::create_directories(At("config/config.toml"));
  const std::string file = Write("manifest/config/config.toml", "a = 1\n");
  EXPECT_EQ(FileAdapter()->GetFilePath().value, file);
}

TEST_F(Lookup, NotFoundListsThreeCandidatesPerFolder) {
  fs::create_directories(At("one"));
  fs::create_directories(At("two"));
  auto adapter = FileAdapter();
  ASSERT_EQ(adapter->SetPath(At("one")), nullptr);
  ASSERT_EQ(adapter->AddPath(At("two")), nullptr);
  // In develop mode a search adds the main source folder to the list.
  auto [found, err] = adapter->GetFilePath("missing");
  EXPECT_EQ(found, "");
  EXPECT_EQ(yerror::Code(err), ycode::CodeNotFound);
  // The expected list is built from GetPaths after the search, because that search may have added
  // a folder. Folders one and two alone give the numbers 1 to 6.
  std::string list;
  int n = 0;
  for (const std::string& folder : adapter->GetPaths()) {
    // The empty subfolder still gets its slash, so the first candidate of a folder is printed as
    // the folder with a trailing slash.
    for (const char* sub : {"", "config", "manifest/config"}) list += "\n" + std::to_string(++n) + ". " + folder + "/" + sub;
  }
  ASSERT_GE(n, 6);
  EXPECT_EQ(testutil::ErrorText(err),
            "possible config files \"missing\" or \"missing.toml/yaml/yml/json/ini/xml/properties\" not found in "
            "resource manager or following system searching paths:" + list);
  // A supported extension in the name changes the opening of the message, but the list must be the
  // same, so a second search may not add a folder again.
  const std::string supported = testutil::ErrorText(adapter->GetFilePath("missing.json").err);
  EXPECT_EQ(supported, "specified config file \"missing.json\" not found in resource manager or following system "
                       "searching paths:" + list);
}

TEST_F(Lookup, NotFoundWithoutFoldersSaysSo) {
  AdapterFile adapter;
  auto [found, err] = adapter.GetFilePath("missing");
  // The list is checked after the search, since the search itself may add the main source folder
  // and so lead to the longer message.
  if (!adapter.GetPaths().Empty()) GTEST_SKIP() << "the main source folder is searched in develop mode";
  EXPECT_EQ(testutil::ErrorText(err), "cannot find config file \"missing\" with no path configured");
  EXPECT_EQ(yerror::Code(err), ycode::CodeNotFound);
}

// The packed tree is process-wide: its entries get names no other test uses.
TEST_F(Lookup, PackedTreeComesBeforeTheDisk) {
  struct Packed {
    std::string source;
    std::string prefix;
  } packs[] = {
      {Write("pack/packed_top.yaml", "a:\n  b: packed top\n"), ""},
      {Write("pack/packed_sub.json", R"({"a": {"b": "packed sub"}})"), "config"},
      {Write("pack/packed_deep.toml", "[a]\nb = \"packed deep\"\n"), "manifest/config"},
      {Write("pack/res_folder/packed_in_folder.yaml", "a:\n  b: packed in folder\n"), "res_folder"},
  };
  // Write returned the path of the file, but this pack must hold the folder, so that the tree has
  // res_folder as a directory that SetPath accepts.
  packs[3].source = At("pack/res_folder");
  for (const Packed& p : packs) {
    auto [pack, err] = yres::PackWithOption(p.source, {.Prefix = p.prefix});
    ASSERT_EQ(err, nullptr);
    ASSERT_EQ(yres::Add(rt::ToString(pack)), nullptr);
  }
  // The same names on disk lose.
  Write("packed_top.yaml", "a:\n  b: disk\n");
  // On disk this file lies at the top of the search folder, in the tree below config, so the tree
  // must be searched completely before the disk.
  Write("packed_sub.json", R"({"a": {"b": "disk"}})");

  struct Case {
    std::string name;
    std::string entry;
    std::string want;
  } cases[] = {
      {"packed_top", "packed_top.yaml", "packed top"},
      {"packed_sub", "config/packed_sub.json", "packed sub"},
      {"packed_deep.toml", "manifest/config/packed_deep.toml", "packed deep"},
  };
  for (const Case& c : cases) {
    auto adapter = FileAdapter(c.name);
    // A file from the tree is reported by its entry name, not by a path on disk.
    EXPECT_EQ(adapter->GetFilePath().value, c.entry) << c.name;
    EXPECT_EQ(Text(*adapter, "a.b"), c.want) << c.name;
  }

  // A folder of the tree as the search folder.
  auto in_folder = FileAdapter("packed_in_folder");
  ASSERT_EQ(in_folder->SetPath("res_folder"), nullptr);
  EXPECT_EQ(in_folder->GetPaths()[0], "res_folder");
  EXPECT_EQ(in_folder->GetFilePath().value, "res_folder/packed_in_folder.yaml");
  EXPECT_EQ(Text(*in_folder, "a.b"), "packed in folder");
  // The entry exists in the tree but is a file, so Resolve reports the wrong type instead of going
  // on to the disk.
  EXPECT_EQ(testutil::ErrorText(in_folder->SetPath("res_folder/packed_in_folder.yaml")),
            "SetPath failed: path \"res_folder/packed_in_folder.yaml\" should be directory type");
}

using Paths = Folder;

TEST_F(Paths, SetPathAndAddPathFailures) {
  const std::string file = Write("file.txt", "x");
  fs::create_directories(At("one"));
  fs::create_directories(At("two"));
  auto adapter = FileAdapter();
  ASSERT_EQ(adapter->SetPath(At("one")), nullptr);
  ASSERT_EQ(adapter->AddPath(At("two")), nullptr);
  const std::string one = At("one");
  const std::string two = At("two");

  // The file exists on disk, so the failure is about its type and carries the invalid parameter
  // code; a name found nowhere gets a message listing the folders.
  rt::error err = adapter->SetPath(file);
  EXPECT_EQ(testutil::ErrorText(err), "SetPath failed: path \"" + file + "\" should be directory type");
  EXPECT_EQ(yerror::Code(err), ycode::CodeInvalidParameter);
  err = adapter->AddPath(file);
  EXPECT_EQ(testutil::ErrorText(err), "AddPath failed: path \"" + file + "\" should be directory type");

  err = adapter->SetPath("nowhere");
  EXPECT_EQ(testutil::ErrorText(err),
            "SetPath failed: cannot find directory \"nowhere\" in following paths:\n1. " + one + "\n2. " + two);
  // The not-found error is made without a code, unlike the directory error above, so CodeNil is
  // expected here.
  EXPECT_EQ(yerror::Code(err), ycode::CodeNil);
  EXPECT_TRUE(yerror::HasStack(err));
  err = adapter->AddPath("nowhere");
  EXPECT_EQ(testutil::ErrorText(err),
            "AddPath failed: cannot find directory \"nowhere\" in following paths:\n1. " + one + "\n2. " + two);
  // None of the four failed calls may have changed the list.
  EXPECT_EQ(adapter->GetPaths(), rt::Strings({one, two}));

  AdapterFile empty;
  // Without search folders Resolve has nothing to list and gives the short message, so an adapter
  // that starts with a folder cannot be used for this check.
  if (!empty.GetPaths().Empty()) GTEST_SKIP() << "the main source folder is searched in develop mode";
  EXPECT_EQ(testutil::ErrorText(empty.SetPath("nowhere")), "SetPath failed: path \"nowhere\" does not exist");
  EXPECT_EQ(testutil::ErrorText(empty.AddPath("nowhere")), "AddPath failed: path \"nowhere\" does not exist");
}

TEST_F(Paths, FoldersAreFoundInTheSearchFoldersAndKeptOnce) {
  fs::create_directories(At("one/conf"));
  fs::create_directories(At("two"));
  const std::string one = At("one");
  const std::string two = At("two");
  auto adapter = FileAdapter();
  ASSERT_EQ(adapter->SetPath(one), nullptr);
  // A relative name found below a search folder.
  ASSERT_EQ(adapter->AddPath("conf", two, one), nullptr);
  // The name conf was resolved to one/conf through the search folder one. The last argument was
  // already in the list and is skipped without an error, so three arguments add two folders.
  EXPECT_EQ(adapter->GetPaths(), rt::Strings({one, At("one/conf"), two}));
  // A folder already there changes nothing, not even the other folders.
  ASSERT_EQ(adapter->SetPath(two), nullptr);
  EXPECT_EQ(adapter->GetPaths(), rt::Strings({one, At("one/conf"), two}));
  // This is the parent of the folders listed but not itself an entry, and only an equal path
  // counts as present, so the whole list is replaced.
  ASSERT_EQ(adapter->SetPath(dir_.string()), nullptr);
  EXPECT_EQ(adapter->GetPaths(), rt::Strings({dir_.string()}));
}

TEST_F(Paths, SetPathToAnotherFolderDropsWhatWasParsed) {
  Write("one/config.toml", "a = \"one\"\n");
  Write("two/config.toml", "a = \"two\"\n");
  auto adapter = FileAdapter();
  ASSERT_EQ(adapter->SetPath(At("one")), nullptr);
  // This read makes the adapter parse and keep the first document; without it the second SetPath
  // would have nothing to drop and the test would prove nothing.
  EXPECT_EQ(Text(*adapter, "a"), "one");
  ASSERT_EQ(adapter->SetPath(At("two")), nullptr);
  EXPECT_EQ(Text(*adapter, "a"), "two");
}

}  // namespace
}  // namespace ycfg::testing
