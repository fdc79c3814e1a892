/*
 * Gives each test a folder with a unique name, helpers that work on paths below it, and its
 * removal afterwards. SetUp stores the folder in dir_, and the helpers that take a relative path
 * join it to dir_, so they are of use only after SetUp has succeeded.
 */
#include "internal/testutil/temp_folder.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace testutil {

namespace fs = std::filesystem;

void TempFolder::SetUp() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // Parameterised tests have a '/' in their names.
  std::string name = std::string("yx_") + info->test_suite_name() + "_" + info->name();
  // A '/' left in the name would make mkdtemp look for a parent folder that does not exist.
  std::replace(name.begin(), name.end(), '/', '_');
  std::string templ = (fs::temp_directory_path() / (name + "_XXXXXX")).string();
  // mkdtemp replaces the X characters in place, so templ holds the real path afterwards.
  ASSERT_NE(::mkdtemp(templ.data()), nullptr) << templ << ": " << std::strerror(errno);
  dir_ = templ;
}

void TempFolder::TearDown() {
  // GoogleTest calls TearDown even when SetUp failed, and dir_ is then still empty.
  if (dir_.empty()) return;
  std::error_code ec;
  fs::remove_all(dir_, ec);
  EXPECT_FALSE(ec) << "removing " << dir_ << ": " << ec.message();
}

std::string TempFolder::At(const std::string& rel) const { return (dir_ / rel).string(); }

std::string TempFolder::Write(const std::string& rel, std::string_view content) const {
  fs::create_directories((dir_ / rel).parent_path());
  // The temporary stream closes at the end of this statement, so the content is on file before the
  // path is returned.
  std::ofstream(dir_ / rel, std::ios::binary) << content;
  return At(rel);
}

std::string TempFolder::Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  if (in) content << in.rdbuf();
  return content.str();
}

unsigned TempFolder::ModeOf(const std::string& path) {
  struct stat st;
  // The mask drops the file type: 0100640 becomes 0640.
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

std::vector<std::string> TempFolder::Names(const std::string& rel) const {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir_ / rel)) names.push_back(e.path().filename().string());
  // Directory iteration has no fixed order.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace testutil
