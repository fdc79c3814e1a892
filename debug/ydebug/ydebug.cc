#include "debug/ydebug/ydebug.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "internal/rt/stack.h"

namespace ydebug {

namespace {

constexpr int kMaxDepth = 1000;

// The calling thread's stack, resolved frame by frame as far as a search
// goes. Depths count source-level frames, inlined calls included.
class CallStack {
 public:
  CallStack() : count_(rt::CaptureStack(pcs_.data(), kMaxDepth, 0)) {}

  // The frame at depth; null beyond the last frame or the depth limit.
  const rt::StackFrame* At(int depth) {
    while (static_cast<int>(frames_.size()) <= depth && next_ < count_) {
      std::vector<rt::StackFrame> resolved = rt::ResolveStack(pcs_[next_++]);
      if (resolved.empty()) resolved.emplace_back();  // unknown file: a frame that is always filtered
      for (rt::StackFrame& f : resolved) frames_.push_back(std::move(f));
    }
    if (depth >= kMaxDepth || depth >= static_cast<int>(frames_.size())) return nullptr;
    return &frames_[depth];
  }

 private:
  std::array<std::uintptr_t, kMaxDepth> pcs_;
  int count_;
  int next_ = 0;
  std::vector<rt::StackFrame> frames_;
};

bool Filtered(const std::string& file, const rt::Strings& filters) {
  if (file.empty() || file.find("/debug/ydebug/ydebug") != std::string::npos) return true;
  for (const std::string& f : filters) {
    if (!f.empty() && file.find(f) != std::string::npos) return true;
  }
  const std::string& root = rt::ToolchainRootForFilter();
  return !root.empty() && file.size() > root.size() && file.starts_with(root) &&
         (file[root.size()] == '/' || file[root.size()] == '\\');
}

// Where a search goes on from: depth plus skip, within 0 and the depth limit.
int StartDepth(int depth, int skip) {
  return static_cast<int>(std::clamp<long long>(static_cast<long long>(depth) + skip, 0, kMaxDepth));
}

// The depth of the first unfiltered frame at or beyond from, or -1.
int FirstUnfiltered(CallStack& stack, const rt::Strings& filters, int from) {
  for (int d = std::max(from, 0); const rt::StackFrame* f = stack.At(d); ++d) {
    if (!Filtered(f->file, filters)) return d;
  }
  return -1;
}

std::string FunctionName(const rt::StackFrame& f) { return f.function.empty() ? "unknown" : f.function; }

}  // namespace

CallerInfo CallerWithFilter(const rt::Strings& filters, int skip) {
  CallStack stack;
  const int first = FirstUnfiltered(stack, filters, 0);
  const int at = first < 0 ? -1 : FirstUnfiltered(stack, filters, StartDepth(first, skip));
  if (at < 0) return {"", "", -1};
  const rt::StackFrame& f = *stack.At(at);
  return {FunctionName(f), f.file, f.line};
}

CallerInfo Caller(int skip) { return CallerWithFilter({}, skip); }

std::string CallerFilePath() { return Caller().path; }

std::string StackWithFilters(const rt::Strings& filters, int skip) {
  CallStack stack;
  const int first = FirstUnfiltered(stack, filters, 0);
  if (first < 0) return "";
  std::string s;
  int number = 0;
  for (int d = StartDepth(first, skip); const rt::StackFrame* f = stack.At(d); ++d) {
    if (Filtered(f->file, filters)) continue;
    ++number;
    s += std::to_string(number) + "." + (number < 10 ? "  " : " ") + FunctionName(*f) + "\n    " + f->file + ":" +
         std::to_string(f->line) + "\n";
  }
  return s;
}

std::string StackWithFilter(std::string_view filter, int skip) {
  return StackWithFilters({std::string(filter)}, skip);
}

}  // namespace ydebug
