#include "cmd/yx/internal/utility/selfupdate/selfupdate.h"

#include <elf.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "internal/testutil/temp_folder.h"
#include "internal/testutil/testutil.h"

namespace {

class SelfUpdate : public testutil::TempFolder {};

// This test program's own bytes: an executable of this platform.
std::string ThisProgram() {
  std::ifstream in("/proc/self/exe", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(SelfUpdate, ReplacesOnlyWithAnExecutableOfThisPlatform) {
  const std::string program = ThisProgram();
  std::string other_machine = program;
  auto* header = reinterpret_cast<Elf64_Ehdr*>(other_machine.data());
  // The new value differs from the real machine on every build: x86-64 becomes AArch64, anything
  // else becomes x86-64. The Elf64 cast also holds for a 32-bit binary, since e_type and e_machine
  // lie at the same offsets in both classes.
  header->e_machine = header->e_machine == EM_X86_64 ? EM_AARCH64 : EM_X86_64;
  std::string relocatable = program;
  reinterpret_cast<Elf64_Ehdr*>(relocatable.data())->e_type = ET_REL;
  struct Case {
    const char* name;
    std::string update;
    bool replaced;
  } cases[] = {
      {"this platform", program + "padding", true},
      {"html page", std::string("<html>") + std::string(4096, ' '), false},
      {"header only in part", program.substr(0, 20), false},
      {"other machine", other_machine, false},
      {"object file", relocatable, false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    // Every case starts again from "old", because a successful one leaves its update in the same
    // path.
    const std::string target = Write("bin/tool", "old");
    ::chmod(target.c_str(), 0700);
    std::istringstream in(c.update);
    const rt::error err = selfupdate::Apply(in, {.TargetPath = target});
    EXPECT_EQ(err == nullptr, c.replaced) << c.name << ": " << testutil::ErrorText(err);
    EXPECT_TRUE(Read(target) == (c.replaced ? c.update : "old")) << c.name;
    // The starting mode 0700 differs from 0755, so the mode alone tells a replaced file from an
    // untouched one.
    EXPECT_EQ(ModeOf(target), c.replaced ? 0755u : 0700u) << c.name;
    EXPECT_EQ(Names("bin"), std::vector<std::string>{"tool"}) << c.name << ": a temporary file is left";
  }
}

// The file a link names is replaced; the link stays.
TEST_F(SelfUpdate, LinkToTheExecutableIsResolved) {
  const std::string target = Write("real/tool", "old");
  const std::string link = At("tool");
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  std::istringstream in(ThisProgram());
  ASSERT_EQ(selfupdate::Apply(in, {.TargetPath = link}), nullptr);
  EXPECT_TRUE(Read(target) == ThisProgram());
  char buf[4096];
  const ssize_t n = ::readlink(link.c_str(), buf, sizeof buf);
  // readlink gives -1 on failure and adds no terminating zero, so the length is passed and a
  // failure compares as empty text.
  EXPECT_EQ(std::string(buf, n > 0 ? n : 0), target);
}

TEST_F(SelfUpdate, MissingTargetFails) {
  std::istringstream in(ThisProgram());
  EXPECT_NE(selfupdate::Apply(in, {.TargetPath = At("none")}), nullptr);
}

}  // namespace
