// Helpers the evaluator's and the parser's tests share: the real Go tool
// chain and the fixture folders.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "internal/rt/context.h"
#include "internal/testutil/testutil.h"
#include "os/yproc/yproc.h"

namespace golang::tooltest {

inline std::string SourceDir() {
  const char* dir = std::getenv("YX_TEST_SOURCE_DIR");
  return std::string(dir ? dir : ".") + "/internal/golang/testdata/constant";
}

// Runs a program to its end in dir; its standard output (a failure is
// reported with the program's error output).
inline std::string RunProgram(const std::string& program, const rt::Strings& args, const std::string& dir,
                              const rt::Strings& env = {}) {
  auto out = std::make_shared<std::string>();
  auto err = std::make_shared<std::string>();
  yproc::ProcessPtr p = yproc::NewProcess(program, args, env);
  p->Dir = dir;
  p->Stdout = yproc::Stream::Buffer(out);
  p->Stderr = yproc::Stream::Buffer(err);
  rt::error e = p->Run(rt::Background());
  EXPECT_FALSE(e) << program << " failed: " << testutil::ErrorText(e) << "\n" << *err;
  return *out;
}

inline std::string Go() { return yproc::SearchBinary("go"); }

inline std::string GoRoot() {
  std::string root = RunProgram(Go(), {"env", "GOROOT"}, ".");
  while (!root.empty() && root.back() == '\n') root.pop_back();
  return root;
}

}  // namespace golang::tooltest
