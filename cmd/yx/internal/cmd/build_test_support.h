// What the tests of build, run, pack and docker share: a sandbox holding a
// module "demo" that requires the stub of the framework's module, one of
// the programs of testdata/build/programs as main.go, and the built yx on
// the sandbox's PATH as "yx" (touch too).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <optional>
#include <string_view>
#include <vector>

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

// Puts the module into the sandbox's working folder, the program as
// main.go, and yx on PATH.
inline void SetUpProject(yxtest::Sandbox& box, std::string_view program) {
  namespace fs = std::filesystem;
  box.Write("go.mod", "module demo\n\ngo 1.19\n");
  box.UseStub();
  box.Write("main.go", Program(program));
  const fs::path yx = fs::path(box.Root()) / "bin" / "yx";
  if (!fs::exists(yx)) fs::create_symlink(yxtest::Program(), yx);
  // What a shell that wrongly read a value would run.
  const fs::path touch = fs::path(box.Root()) / "bin" / "touch";
  if (!fs::exists(touch)) fs::create_symlink("/usr/bin/touch", touch);
}

// yx with the words of command followed by options.
inline yxtest::Outcome YxWith(const yxtest::Sandbox& box, std::vector<std::string> command,
                              const std::vector<std::string>& options,
                              const std::optional<std::string>& stdin_text = std::nullopt) {
  command.insert(command.end(), options.begin(), options.end());
  return box.Yx(command, stdin_text);
}

// How often part occurs in text.
inline std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// A program on the sandbox's PATH, first in it, with the shell text body.
inline void PutCommand(yxtest::Sandbox& box, const std::string& name, const std::string& body) {
  const std::string folder = box.Folder("stand-ins");
  const std::string path = box.Write(folder + "/" + name, "#!/bin/sh\n" + body);
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  if (box.path.empty() || box.path.front() != folder) box.path.insert(box.path.begin(), folder);
}

}  // namespace buildtest
