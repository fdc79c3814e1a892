/*
 * Checks folder search against a real tree written to a temporary folder. The fixture makes the
 * tree, and each test opens sets over it and compares results as absolute paths built from app_
 * and app2_. The plain tests read the disk directly, so they can check at once. The cached test
 * also changes the tree while the set is alive and has to wait until the watcher has passed the
 * change on.
 */
#include "os/yspath/yspath.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/testutil/temp_folder.h"
#include "internal/testutil/testutil.h"

namespace {

namespace fs = std::filesystem;

// A cached set learns of changes from the watcher's tasks, which a busy
// machine can hold up: the waits for them are long.
constexpr std::chrono::minutes kEventLimit{1};

// A project folder "app" and its neighbour "app2":
//   app/config/app.toml  app/views/index.html  app/views/admin/  app/only.txt
//   app2/secret  app2/only.txt  app2/second.txt
class SPath : public testutil::TempFolder {
 protected:
  // The base set-up comes first, since what follows is written to or named from the temporary
  // folder.
  void SetUp() override {
    TempFolder::SetUp();
    for (const char* file : {"app/config/app.toml", "app/views/index.html", "app/only.txt", "app2/secret",
                             "app2/only.txt", "app2/second.txt"}) {
      Write(file, "x");
    }
    // No file is written below admin, so the folder has to be made on its own; it serves the cases
    // in which no index file is found.
    fs::create_directories(dir_ / "app" / "views" / "admin");
    app_ = At("app");
    app2_ = At("app2");
  }

  // Held without a trailing separator, because the expected values append "/config" and the like.
  std::string app_;
  std::string app2_;
};

using yspath::Found;

// only.txt lies in both folders, while secret and second.txt lie in app2 alone, so the results
// show both the order of search and the step to a later folder.
TEST_F(SPath, SearchStaysInsideEachFolder) {
  auto set = yspath::New(app_, false);
  const struct {
    std::string name;
    std::vector<std::string_view> index;
    Found want;
  } cases[] = {
      {"config/app.toml", {}, {app_ + "/config/app.toml", false}},
      {"config", {}, {app_ + "/config", true}},
      {".", {}, {app_, true}},
      {"../app/config/", {}, {app_ + "/config", true}},
      // A name that climbs out, also into a folder whose name starts with
      // this folder's name, is not found.
      {"../app2/secret", {}, {"", false}},
      {"..", {}, {"", false}},
      {"missing", {}, {"", false}},
      // Index files: the first that exists, as a file; none: the folder.
      {"views", {"missing.html", "index.html"}, {app_ + "/views/index.html", false}},
      {"views/admin", {"index.html"}, {app_ + "/views/admin", true}},
      {"only.txt", {"index.html"}, {app_ + "/only.txt", false}},
  };
  for (const auto& c : cases) {
    // An initializer_list cannot be made from a vector of run-time length, so the sizes used in
    // the table are spelled out. A row with three index names would have only its first two tried.
    const Found found = c.index.empty()    ? set->Search(c.name)
                        : c.index.size() == 1 ? set->Search(c.name, {c.index[0]})
                                              : set->Search(c.name, {c.index[0], c.index[1]});
    EXPECT_EQ(found, c.want) << c.name;
  }
  // Folders are searched in order.
  ASSERT_EQ(set->Add(app2_).err, nullptr);
  // app was added before app2, so its copy wins.
  EXPECT_EQ(set->Search("only.txt"), Found(app_ + "/only.txt", false));
  EXPECT_EQ(set->Search("second.txt"), Found(app2_ + "/second.txt", false));
  // The file that "../app2/secret" did not reach through app is found under its own name now that
  // app2 is in the set.
  EXPECT_EQ(set->Search("secret"), Found(app2_ + "/secret", false));
}

// The rows run against one set in the order given: "views" resolves only because the rows before
// it have put app in the set.
TEST_F(SPath, AddAndSet) {
  auto set = yspath::New("", false);
  EXPECT_EQ(set->Size(), 0);
  const std::string file = At("app/only.txt");
  const struct {
    std::string path;
    std::string want;
    std::string error;
  } cases[] = {
      {app_, app_, ""},
      {app_ + "/", app_, ""},
      {dir_.string() + "/./app", app_, ""},
      // A name found in the set's folders.
      {"views", app_ + "/views", ""},
      {file, "", file + " should be a folder"},
      {"no/such", "", "path \"no/such\" does not exist"},
  };
  for (const auto& c : cases) {
    const auto [folder, err] = set->Add(c.path);
    EXPECT_EQ(folder, c.want) << c.path;
    EXPECT_EQ(err ? err->Error() : "", c.error) << c.path;
    if (err) {
      EXPECT_EQ(yerror::Code(err), ycode::CodeInvalidParameter) << c.path;
    }
  }
  // Six calls leave two folders: the first three rows name the same one, "views" adds the second,
  // and the two failing rows add nothing.
  EXPECT_EQ(set->Paths(), (rt::Strings{app_, app_ + "/views"}));
  EXPECT_EQ(set->Size(), 2);
  EXPECT_EQ(set->AllPaths().Len(), 0u);

  // Set drops both earlier folders, and the trailing separator is gone from the stored path.
  const auto [only, err] = set->Set(app2_ + "/");
  EXPECT_EQ(testutil::ErrorText(err), "<nil>");
  EXPECT_EQ(only, app2_);
  EXPECT_EQ(set->Paths(), rt::Strings{app2_});
  EXPECT_EQ(testutil::ErrorText(set->Set("no/such").err), "path \"no/such\" does not exist");
  // A failed Set leaves the former folder in place.
  EXPECT_EQ(set->Paths(), rt::Strings{app2_});
}

TEST_F(SPath, SharedSetsByRoot) {
  // The first request is made without the cache, so the set for "/" does not gather the names of
  // the whole disk; the later request with true gets this same set.
  const rt::Ptr<yspath::SPath> root = yspath::Get("", false);
  EXPECT_EQ(yspath::Get("", true), root);
  EXPECT_EQ(yspath::Get("/", false), root);
  EXPECT_EQ(root->Paths(), rt::Strings{"/"});
  // relative_path drops the leading "/", so /tmp/x becomes tmp/x, a name to be looked up below the
  // root.
  const std::string below_root = dir_.relative_path().string() + "/app/config";
  EXPECT_EQ(yspath::Search("", below_root + "/app.toml"), Found(app_ + "/config/app.toml", false));
  EXPECT_EQ(yspath::Search("", "/" + below_root), Found(app_ + "/config", true));

  EXPECT_EQ(yspath::Search(app_, "views", {"index.html"}), Found(app_ + "/views/index.html", false));
  EXPECT_EQ(yspath::Search(app_, "../app2/secret"), Found("", false));
  // The Search calls above made the shared set of app without the cache, so asking for the cache
  // now changes nothing and there are no names to list.
  EXPECT_EQ(yspath::Get(app_, true)->AllPaths().Len(), 0u);
}

TEST_F(SPath, CachedNamesFollowTheDisk) {
  auto set = yspath::New(app_, true);
  EXPECT_EQ(set->AllPaths(), (rt::Strings{"/", "/config", "/config/app.toml", "/only.txt", "/views", "/views/admin",
                                          "/views/index.html"}));
  // The rows give one name in several spellings: a leading "./", outer slashes and backslashes do
  // not matter, and an empty name means the folder itself.
  const struct {
    std::string name;
    Found want;
  } cases[] = {
      {"config/app.toml", {app_ + "/config/app.toml", false}},
      {"./config\\app.toml", {app_ + "/config/app.toml", false}},
      {"/config/", {app_ + "/config", true}},
      {"", {app_, true}},
      {"missing", {"", false}},
  };
  for (const auto& c : cases) EXPECT_EQ(set->Search(c.name), c.want) << c.name;
  EXPECT_EQ(set->Search("views", {"missing.html", "index.html"}), Found(app_ + "/views/index.html", false));
  EXPECT_EQ(set->Search("views/admin", {"index.html"}), Found(app_ + "/views/admin", true));
  // "." is the folder itself, so the index file is looked for directly below app.
  EXPECT_EQ(set->Search(".", {"only.txt"}), Found(app_ + "/only.txt", false));

  // The file stays on the disk, so not finding it shows that the search reads the kept names.
  // Remove takes an absolute path here and a relative name below.
  set->Remove(app_ + "/only.txt");
  EXPECT_EQ(set->Search("only.txt"), Found("", false));
  set->Remove("views/index.html");
  EXPECT_EQ(set->Search("views", {"index.html"}), Found(app_ + "/views", true));

  // Changes below the folder reach the names once their events arrive.
  Write("app/views/admin/new.html", "x");
  fs::create_directories(dir_ / "app" / "logs");
  EXPECT_TRUE(testutil::WaitFor([&] { return set->Search("views/admin/new.html").first == app_ + "/views/admin/new.html"; }, kEventLimit));
  // Comparing the whole pair also checks that the new entry is known as a folder.
  EXPECT_TRUE(testutil::WaitFor([&] { return set->Search("logs") == Found(app_ + "/logs", true); }, kEventLimit));
  // The opposite direction: a name has to disappear after its file is deleted.
  fs::remove(dir_ / "app" / "config" / "app.toml");
  EXPECT_TRUE(testutil::WaitFor([&] { return set->Search("config/app.toml").first.empty(); }, kEventLimit));
}

}  // namespace
