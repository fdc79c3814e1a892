#include <cstdint>
#include <mutex>
#include <vector>

#include "internal/platform/platform.h"
#include "internal/rt/stack.h"
#include "os/yfile/yfile.h"
#include "text/yregex/yregex.h"

namespace yfile {
namespace {

// A release build finds no source folder: it runs away from the sources it
// was built from (also where it was built), and inspecting its stack would
// read its whole debug information at start.
#ifdef NDEBUG
constexpr bool kReleaseBuild = true;
#else
constexpr bool kReleaseBuild = false;
#endif

// The text of a source file that defines the program's main function.
constexpr std::string_view kDefinesMain = R"(\bint\s+main\s*\()";
// The patterns of C++ source files.
constexpr std::string_view kSourcePatterns = "*.cc,*.cpp,*.cxx";

bool IsSource(std::string_view file) {
  const std::string ext = Ext(file);
  return ext == ".cc" || ext == ".cpp" || ext == ".cxx";
}

bool DefinesMain(const std::string& file) { return yregex::IsMatchString(kDefinesMain, GetContents(file)); }

// main itself, or a function (a lambda) inside it.
bool InMain(std::string_view function) {
  return function == "main" || function.starts_with("main::");
}

// The folder once it has been found.
class Found {
 public:
  std::string Get() const {
    std::lock_guard lock(mu_);
    return folder_;
  }
  std::string Store(std::string folder) {
    std::lock_guard lock(mu_);
    folder_ = folder;
    return folder;
  }

 private:
  mutable std::mutex mu_;
  std::string folder_;
};

Found& mainPkgPath() {
  static Found* found = new Found();
  return *found;
}

// The first folder from folder upwards that holds a source file defining
// main, or "".
std::string Climb(std::string folder) {
  while (folder.size() > 1 && folder.back() != platform::kPathSeparator && Exists(folder)) {
    const auto [files, err] = ScanDir(folder, kSourcePatterns);
    for (const std::string& file : files) {
      if (DefinesMain(file)) return folder;
    }
    folder = Dir(folder);
  }
  return "";
}

}  // namespace

std::string MainPkgPath() {
  if (kReleaseBuild) return "";
  const std::string& root = rt::ToolchainRootForFilter();
  if (root.empty()) return "";
  if (std::string folder = mainPkgPath().Get(); !folder.empty()) return folder;

  constexpr int kMaxFrames = 9999;
  std::vector<std::uintptr_t> pcs(kMaxFrames);
  pcs.resize(static_cast<std::size_t>(rt::CaptureStack(pcs.data(), kMaxFrames, 0)));
  std::string last_source;
  for (std::uintptr_t pc : pcs) {
    // Frames without source information (libraries built without it) are
    // passed over.
    for (const rt::StackFrame& frame : rt::ResolveStack(pc)) {
      if (frame.file.starts_with(root) || !IsSource(frame.file)) continue;
      last_source = frame.file;
      if (!frame.function.empty() && !InMain(frame.function)) continue;
      if (DefinesMain(frame.file)) return mainPkgPath().Store(Dir(frame.file));
    }
  }
  if (last_source.empty()) return "";
  const std::string folder = Climb(Dir(last_source));
  return folder.empty() ? "" : mainPkgPath().Store(folder);
}

}  // namespace yfile
