// What the tests of build, run, pack and docker share: a sandbox holding
// the fixture module of testdata/build (go.mod, stand-ins of the
// framework's ybuild and yres packages) with one of its programs as
// main.go, and the built yx on the sandbox's PATH as "yx" (touch too).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "cmd/yx/internal/yxtest/yxtest.h"

namespace buildtest {

inline std::string Fixture(std::string_view rel) {
  const char* root = std::getenv("YX_TEST_SOURCE_DIR");
  return std::string(root ? root : YX_SOURCE_ROOT) + "/cmd/yx/internal/cmd/testdata/build/" + std::string(rel);
}

// The text of the fixture program programs/<name>.go.
inline std::string Program(std::string_view name) {
  return yxtest::Sandbox::Read(Fixture("programs/" + std::string(name) + ".go"));
}

// Puts the fixture module into the sandbox's working folder, the program
// as main.go, and yx on PATH.
inline void SetUpProject(yxtest::Sandbox& box, std::string_view program) {
  namespace fs = std::filesystem;
  for (const char* part : {"go.mod", "yx", "yxv2"}) {
    fs::copy(Fixture(part), fs::path(box.Work()) / part, fs::copy_options::recursive);
  }
  box.Write("main.go", Program(program));
  const fs::path yx = fs::path(box.Root()) / "bin" / "yx";
  if (!fs::exists(yx)) fs::create_symlink(yxtest::Program(), yx);
  // What a shell that wrongly read a value would run.
  const fs::path touch = fs::path(box.Root()) / "bin" / "touch";
  if (!fs::exists(touch)) fs::create_symlink("/usr/bin/touch", touch);
}

// A program on the sandbox's PATH, first in it, with the shell text body.
inline void PutCommand(yxtest::Sandbox& box, const std::string& name, const std::string& body) {
  const std::string folder = box.Folder("stand-ins");
  const std::string path = box.Write(folder + "/" + name, "#!/bin/sh\n" + body);
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  if (box.path.empty() || box.path.front() != folder) box.path.insert(box.path.begin(), folder);
}

}  // namespace buildtest
