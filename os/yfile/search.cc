#include <algorithm>
#include <vector>

#include "errors/yerror/yerror.h"
#include "internal/platform/platform.h"
#include "internal/rt/env.h"
#include "internal/rt/format.h"
#include "os/yfile/yfile.h"

namespace yfile {
namespace {

// Found as the program starts: a first argument relative to the working
// folder names the program only until the working folder changes. Only
// state made on first use is read, so the order of start-up does not matter.
[[maybe_unused]] const std::string& kSelfPathAtStart = SelfPath();

// The folders Search tries, each once, in order.
class Candidates {
 public:
  // Whether folder/name exists; a folder tried before is not tried again.
  bool Try(std::string folder, std::string_view name, std::string& found) {
    if (std::find(folders_.begin(), folders_.end(), folder) != folders_.end()) return false;
    found = RealPath(folder + platform::kPathSeparator + std::string(name));
    folders_.push_back(std::move(folder));
    return !found.empty();
  }

  rt::error NotFound(std::string_view name) const {
    std::string text = rt::Sprintf("cannot find \"%s\" in following paths:", name);
    for (std::size_t i = 0; i < folders_.size(); ++i) text += rt::Sprintf("\n%d. %s", i + 1, folders_[i]);
    return yerror::New(text);
  }

 private:
  std::vector<std::string> folders_;
};

}  // namespace

const std::string& SelfPath() {
  static const std::string* path = [] {
    const rt::Strings& args = rt::ProcessArgs();
    const std::string first = args.Empty() ? "" : args[0];
    const std::string found = SearchProgram(first);
    std::string abs = found.empty() ? "" : Abs(found);
    return new std::string(abs.empty() ? Abs(first) : std::move(abs));
  }();
  return *path;
}

std::string SelfDir() { return Dir(SelfPath()); }

rt::Result<std::string> Search(std::string_view name, std::initializer_list<std::string_view> priority_folders) {
  if (std::string real = RealPath(name); !real.empty()) return {std::move(real), nullptr};
  Candidates candidates;
  std::string found;
  for (std::string_view folder : priority_folders) {
    if (candidates.Try(std::string(folder), name, found)) return {std::move(found), nullptr};
  }
  if (candidates.Try(Pwd(), name, found) || candidates.Try(SelfDir(), name, found)) return {std::move(found), nullptr};
  // The main source folder is looked for only when it is needed.
  if (std::string main = MainPkgPath(); !main.empty() && candidates.Try(std::move(main), name, found)) {
    return {std::move(found), nullptr};
  }
  return {"", candidates.NotFound(name)};
}

}  // namespace yfile
