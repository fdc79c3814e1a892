// The stack text of an error chain: one numbered level per error, each with
// the frames where that error was made, frames shown by a deeper level left
// out of the shallower ones.
#include <set>
#include <string>
#include <vector>

#include "errors/yerror/yerror.h"
#include "internal/command/command.h"
#include "internal/rt/stack.h"

namespace yerror {

namespace {

struct StackSettings {
  // Brief stacks leave out every frame of the framework's own sources.
  bool brief = false;
  std::string go_root;  // frames of the tool chain are left out
};

const StackSettings& Settings() {
  static const StackSettings settings = [] {
    StackSettings s;
    s.go_root = rt::ToolchainRootForFilter();
    const std::string brief = command::GetOptWithEnv("yx.yerror.brief");
    s.brief = brief == "1" || brief == "true";
    return s;
  }();
  return settings;
}

struct stackLine {
  std::string Function;
  std::string FileLine;
};

struct stackInfo {
  std::string Message;
  std::vector<stackLine> Lines;
};

bool LeftOut(const std::string& file) {
  const StackSettings& s = Settings();
  static const std::string framework_prefix = std::string(YX_SOURCE_ROOT) + "/";
  if (file.find(s.brief ? framework_prefix : "/errors/yerror/yerror") != std::string::npos) return true;
  if (file.find('<') != std::string::npos) return true;
  return !s.go_root.empty() && file.starts_with(s.go_root);
}

std::vector<stackLine> LinesOf(const std::uintptr_t* pcs, int count) {
  std::vector<stackLine> lines;
  for (int i = 0; i < count; ++i) {
    for (rt::StackFrame& f : rt::ResolveStack(pcs[i])) {
      if (LeftOut(f.file)) continue;
      lines.push_back({std::move(f.function), f.file + ":" + std::to_string(f.line)});
    }
  }
  return lines;
}

// From the deepest level up, each frame is kept only where it shows first.
void RemoveRepeatedFrames(std::vector<stackInfo>& levels) {
  std::set<std::string> seen;
  for (auto level = levels.rbegin(); level != levels.rend(); ++level) {
    std::erase_if(level->Lines, [&](const stackLine& l) { return !seen.insert(l.FileLine).second; });
  }
}

std::string StackText(const std::vector<stackInfo>& levels) {
  std::string s;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    s += std::to_string(i + 1) + ". " + levels[i].Message + "\n";
    for (std::size_t j = 0; j < levels[i].Lines.size(); ++j) {
      const stackLine& l = levels[i].Lines[j];
      s += "   " + std::to_string(j + 1) + ")." + (j < 9 ? "  " : " ") + l.Function + "\n        " + l.FileLine + "\n";
    }
  }
  return s;
}

}  // namespace

std::string ErrorObject::Stack() const {
  std::vector<stackInfo> levels;
  for (const ErrorObject* e = this; e;) {
    levels.push_back({e->OwnText(), LinesOf(e->frames_.data(), e->frame_count_)});
    if (!e->cause_) break;
    const rt::error& cause = e->cause_;
    e = dynamic_cast<const ErrorObject*>(cause.get());
    if (!e) levels.push_back({cause->Error(), {}});
  }
  RemoveRepeatedFrames(levels);
  return StackText(levels);
}

}  // namespace yerror
