#include "os/yfile/yfile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

TEST(Exists, FilesFoldersLinksAndMissingPaths) {
  const fs::path dir = fs::temp_directory_path() / ("yfile_exists_" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "file") << "x";
  fs::create_symlink(dir / "file", dir / "link");
  fs::create_symlink(dir / "missing", dir / "dangling");

  struct Case {
    std::string path;
    bool want;
  };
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
  fs::remove_all(dir);
}

}  // namespace
