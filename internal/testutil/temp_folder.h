// A fresh folder for each test of a fixture:
//
//   class Copy : public testutil::TempFolder {};
//   TEST_F(Copy, KeepsTheMode) {
//     const std::string from = Write("a/b.txt", "text");
//     ...
//   }
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace testutil {

// Makes an empty folder of the test's own under the temporary folder before
// the test (its name tells the test; no other test or run shares it) and
// removes it with everything in it after.
class TempFolder : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The path of rel below the folder.
  std::string At(const std::string& rel) const;
  // Writes content to the file rel, making its folders; the file's path.
  std::string Write(const std::string& rel, std::string_view content) const;
  // The content of the file, "" when it cannot be read.
  static std::string Read(const std::string& path);
  // The permission bits of path, 0 when it does not exist.
  static unsigned ModeOf(const std::string& path);
  // The names in the folder rel, sorted: to see that no temporary file is
  // left behind.
  std::vector<std::string> Names(const std::string& rel = "") const;

  std::filesystem::path dir_;
};

}  // namespace testutil
