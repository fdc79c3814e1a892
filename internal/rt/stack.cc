#include "internal/rt/stack.h"

#include <backtrace.h>
#include <cxxabi.h>
#include <dlfcn.h>
#include <unwind.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>
#include <unordered_map>
#include <string_view>
#include <vector>

#include "internal/rt/env.h"

namespace rt {

namespace {

struct Capture {
  std::uintptr_t* pcs;
  int count;
  int max;
  long long skip;  // frames still to leave out
};

_Unwind_Reason_Code RecordFrame(_Unwind_Context* ctx, void* data) {
  auto* c = static_cast<Capture*>(data);
  int before_insn = 0;
  std::uintptr_t ip = _Unwind_GetIPInfo(ctx, &before_insn);
  if (ip == 0) return _URC_END_OF_STACK;
  if (c->skip > 0) {
    --c->skip;
    return _URC_NO_REASON;
  }
  if (c->count >= c->max) return _URC_END_OF_STACK;
  // A signal frame's address is the interrupted instruction itself, not a
  // return address; store it one further so that "address minus one" holds.
  c->pcs[c->count++] = before_insn ? ip + 1 : ip;
  return _URC_NO_REASON;
}

#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadSanitizer = true;
#elif defined(__has_feature)
constexpr bool kThreadSanitizer = __has_feature(thread_sanitizer);
#else
constexpr bool kThreadSanitizer = false;
#endif

// libunwind's unw_backtrace walks the stack with cached unwind tables, far
// faster than GCC's unwinder. It is opened privately (RTLD_LOCAL) so that its
// own _Unwind_* functions do not replace GCC's for C++ exceptions; without
// it, GCC's unwinder serves. Its tables are kept per thread and released by
// a thread-exit destructor that takes a lock; ThreadSanitizer has already
// ended the thread's own state by then and crashes in that lock, so under it
// GCC's unwinder serves alone.
using UnwBacktrace = int (*)(void** buffer, int size);

UnwBacktrace FastBacktrace() {
  static const UnwBacktrace fn = []() -> UnwBacktrace {
    if (kThreadSanitizer) return nullptr;
    void* lib = dlopen("libunwind.so.8", RTLD_NOW | RTLD_LOCAL);
    return lib ? reinterpret_cast<UnwBacktrace>(dlsym(lib, "unw_backtrace")) : nullptr;
  }();
  return fn;
}

// Room for the frames one capture takes through libunwind; deeper skips go
// through GCC's unwinder, which needs no buffer.
constexpr int kFastFrames = 128;

[[gnu::always_inline]] inline int CaptureWithLibunwind(UnwBacktrace fn, std::uintptr_t* pcs, int max, int skip) {
  void* buf[kFastFrames];
  const int got = fn(buf, max + skip);
  int n = 0;
  for (int i = skip; i < got && n < max; ++i) pcs[n++] = reinterpret_cast<std::uintptr_t>(buf[i]);
  return n;
}

void IgnoreError(void*, const char*, int) {}

// One state for the process, made on first use, that reads the program's
// debug information lazily. Lookups take turns under lookups: libbacktrace's
// own thread-safe mode orders threads through atomics in uninstrumented
// code, which ThreadSanitizer cannot see, and texts are resolved seldom.
backtrace_state* State() {
  static backtrace_state* const state = backtrace_create_state(nullptr, /*threaded=*/0, IgnoreError, nullptr);
  return state;
}

constinit std::mutex lookups;

// What each address resolved to, kept for the life of the process (under
// lookups): a program has a bounded set of call sites, and error logs and
// error values resolve the same ones again and again.
std::unordered_map<std::uintptr_t, std::vector<StackFrame>>& Resolved() {
  static auto* const resolved = new std::unordered_map<std::uintptr_t, std::vector<StackFrame>>;  // never destroyed
  return *resolved;
}

std::uint64_t resolutions = 0;  // under lookups

std::string Demangle(const char* name) {
  int status = 0;
  char* plain = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  if (!plain) return name;
  std::string s(plain);
  std::free(plain);
  return s;
}

int AddFrame(void* data, std::uintptr_t, const char* file, int line, const char* function) {
  if (!file) return 0;  // no file information: not a frame we can name
  static_cast<std::vector<StackFrame>*>(data)->push_back({function ? Demangle(function) : "", file, line});
  return 0;
}

// Where the C library begins the process and its threads: stack texts leave
// these frames out, as Go's leave out its runtime's.
bool IsStartUpFunction(std::string_view name) {
  static constexpr std::string_view kStartUp[] = {
      "_start", "__libc_start_main", "__libc_start_call_main", "start_thread", "clone", "clone3",
  };
  return std::find(std::begin(kStartUp), std::end(kStartUp), name) != std::end(kStartUp);
}

void TakeSymbol(void* data, std::uintptr_t, const char* symbol, std::uintptr_t, std::uintptr_t) {
  if (symbol) *static_cast<std::string*>(data) = Demangle(symbol);
}

}  // namespace

[[gnu::noinline]] int CaptureStack(std::uintptr_t* pcs, int max, int skip) {
  if (max <= 0) return 0;
  const long long leave_out = static_cast<long long>(skip < 0 ? 0 : skip) + 1;  // + this frame
  UnwBacktrace fn = FastBacktrace();
  if (fn && max + leave_out <= kFastFrames) return CaptureWithLibunwind(fn, pcs, max, static_cast<int>(leave_out));
  Capture c{pcs, 0, max, leave_out};
  _Unwind_Backtrace(RecordFrame, &c);
  return c.count;
}

std::vector<StackFrame> ResolveStack(std::uintptr_t pc) {
  std::vector<StackFrame> frames;
  if (pc == 0) return frames;
  const std::uintptr_t call = pc - 1;
  const std::lock_guard<std::mutex> lock(lookups);
  const auto [cached, added] = Resolved().try_emplace(pc);
  if (!added) return cached->second;
  ++resolutions;
  backtrace_pcinfo(State(), call, AddFrame, IgnoreError, &frames);
  if (frames.empty()) return frames;
  // The debug information names some functions only by their bare name
  // (those in unnamed namespaces, lambdas); the symbol table has the full
  // name of the function that physically holds the address.
  std::string symbol;
  backtrace_syminfo(State(), call, TakeSymbol, IgnoreError, &symbol);
  if (!symbol.empty()) frames.back().function = std::move(symbol);
  if (IsStartUpFunction(frames.back().function)) frames.clear();
  cached->second = frames;
  return frames;
}

namespace detail {

std::uint64_t StackResolutions() {
  const std::lock_guard<std::mutex> lock(lookups);
  return resolutions;
}

}  // namespace detail

const std::string& ToolchainRootForFilter() {
  static const std::string root = [] {
    std::string r = LookupEnv("GOROOT").value_or("");
    if (r.empty()) r = "/usr/include/c++";
    for (char& c : r) {
      if (c == '\\') c = '/';
    }
    return r;
  }();
  return root;
}

}  // namespace rt
