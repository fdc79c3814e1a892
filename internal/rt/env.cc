/*
 * Guards the process environment with one mutex and reads the command line once. Lookups return
 * copies made while the lock is held, so callers never keep pointers into storage that a later
 * write may change. The argument list takes no part in that locking: it is built on first use and
 * then shared by reference.
 */
#include "internal/rt/env.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#endif

extern char** environ;

namespace rt {
namespace {

// Built on first call, so static initializers elsewhere can already use it.
std::mutex& EnvMutex() {
  static std::mutex mu;
  return mu;
}

Strings ReadProcessArgs() {
  Strings args = Strings::Make(0);
#ifdef _WIN32
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return args;
  for (int i = 0; i < count; ++i) {
    // The size includes the terminator: "ab" gives 3, so the string gets 2 characters. An empty
    // argument gives 1 and needs no second call.
    int n = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
    std::string s(n > 0 ? n - 1 : 0, '\0');
    if (n > 1) WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, s.data(), n, nullptr, nullptr);
    args.Append(std::move(s));
  }
  LocalFree(wide);
#else
  // Arguments are separated, and the last one ended, by NUL bytes.
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string::size_type start = 0;
  // The bytes a, NUL, NUL, b, NUL give "a", "" and "b"; start then reaches 5, the size, and the
  // loop ends.
  while (start < all.size()) {
    std::string::size_type end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    args.Append(all.substr(start, end - start));
    start = end + 1;
  }
#endif
  return args;
}

}  // namespace

std::optional<std::string> LookupEnv(std::string_view name) {
  const std::string key(name);
  std::lock_guard lock(EnvMutex());
  const char* v = std::getenv(key.c_str());
  if (v == nullptr) return std::nullopt;
  return std::string(v);
}

std::string Getenv(std::string_view name) { return LookupEnv(name).value_or(""); }

void Setenv(std::string_view name, std::string_view value) {
  const std::string key(name), val(value);
  std::lock_guard lock(EnvMutex());
#ifdef _WIN32
  _putenv_s(key.c_str(), val.c_str());
#else
  ::setenv(key.c_str(), val.c_str(), 1);
#endif
}

void Unsetenv(std::string_view name) {
  const std::string key(name);
  std::lock_guard lock(EnvMutex());
#ifdef _WIN32
  _putenv_s(key.c_str(), "");
#else
  ::unsetenv(key.c_str());
#endif
}

Strings Environ() {
  // Held across both counting and copying, so the count still fits when the entries are copied.
  std::lock_guard lock(EnvMutex());
  std::size_t n = 0;
  while (environ != nullptr && environ[n] != nullptr) ++n;
  Strings out = Strings::Make(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = environ[i];
  return out;
}

const Strings& ProcessArgs() {
  static const Strings* args = new Strings(ReadProcessArgs());  // never destroyed
  return *args;
}

}  // namespace rt
