/*
 * Finds the user's home folder and the folder for temporary files, with one set of functions for
 * Windows and one for POSIX. Each home lookup tries its sources in order and returns the first
 * usable one. The Windows side gets wide strings from the system and converts them to UTF-8 before
 * returning.
 */
#include "internal/platform/platform.h"
#include "internal/rt/env.h"

#ifdef _WIN32
#include <windows.h>
#include <userenv.h>
#else
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace platform {

#ifdef _WIN32

namespace {

std::string Utf8(std::wstring_view wide) {
  // The first call only measures; it gives 0 for empty input or on failure, and the result is then
  // an empty string.
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                    nullptr);
  std::string out(n > 0 ? n : 0, '\0');
  if (n > 0) {
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
  }
  return out;
}

std::optional<std::string> ProfileFolder() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return std::nullopt;
  DWORD n = 0;
  // With no buffer this call fails but stores the needed length in n, counting the terminating
  // NUL.
  GetUserProfileDirectoryW(token, nullptr, &n);
  std::wstring wide(n, L'\0');
  const bool ok = n > 0 && GetUserProfileDirectoryW(token, wide.data(), &n);
  // Closed before the result is tested, so both outcomes release the token.
  CloseHandle(token);
  if (!ok || n == 0) return std::nullopt;
  wide.resize(n - 1);  // without the terminating NUL
  return Utf8(wide);
}

}  // namespace

std::optional<std::string> HomeFolder() {
  if (auto profile = ProfileFolder()) return profile;
  const std::string drive = rt::Getenv("HOMEDRIVE");
  const std::string path = rt::Getenv("HOMEPATH");
  if (!drive.empty() && !path.empty()) return drive + path;
  std::string profile = rt::Getenv("USERPROFILE");
  if (!profile.empty()) return profile;
  return std::nullopt;
}

std::string_view NoHomeFolderText() { return "environment keys HOMEDRIVE, HOMEPATH and USERPROFILE are empty"; }

std::string TempFolder() {
  wchar_t buf[MAX_PATH + 1];
  DWORD n = GetTempPathW(MAX_PATH + 1, buf);
  // A result above MAX_PATH is the size the buffer would have needed, and buf then holds no usable
  // path.
  if (n == 0 || n > MAX_PATH) return "";
  // "C:\Temp\" loses its last separator, "C:\" keeps it.
  if (n > 3 && buf[n - 1] == L'\\' && buf[n - 2] != L':') --n;
  return Utf8(std::wstring_view(buf, n));
}

#else

namespace {

std::optional<std::string> AccountHomeFolder() {
  const long hint = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when the system has no fixed limit; the size is only a start, since the loop
  // below doubles it on ERANGE.
  std::string buf(hint > 0 ? static_cast<std::size_t>(hint) : 16384, '\0');
  passwd entry{};
  passwd* found = nullptr;
  while (getpwuid_r(getuid(), &entry, buf.data(), buf.size(), &found) == ERANGE) buf.resize(buf.size() * 2);
  // found stays null both when the account has no record and when the lookup fails.
  if (found == nullptr || found->pw_dir == nullptr || *found->pw_dir == '\0') return std::nullopt;
  // pw_dir points into buf, so the text is copied out before buf goes away.
  return std::string(found->pw_dir);
}

}  // namespace

std::optional<std::string> HomeFolder() {
  std::string home = rt::Getenv("HOME");
  if (!home.empty()) return home;
  return AccountHomeFolder();
}

std::string_view NoHomeFolderText() { return "environment key HOME is empty and the user account has no home folder"; }

std::string TempFolder() {
  std::string dir = rt::Getenv("TMPDIR");
  return dir.empty() ? "/tmp" : dir;
}

#endif

}  // namespace platform
