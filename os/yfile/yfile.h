// Files and folders: paths taken apart and joined, tests of what a path is,
// creating, opening, moving, removing and copying, whole-file reads and
// writes, reading line by line, sizes, times, and the home and temporary
// folders.
//
//   std::string conf = yfile::Join(yfile::SelfDir(), "config", "app.toml");
//   if (!yfile::Exists(conf)) {
//     if (rt::error err = yfile::PutContents(conf, "debug = false\n")) return err;
//   }
//   std::string text = yfile::GetContents(conf);        // "" when unreadable
//   rt::error err = yfile::PutContentsNew(yfile::Join(out, "gen.go"), code, 0644);
//   // fails with "file ... exists" rather than overwrite a file
//
// Operations that change something return an error that names the failed
// step, quotes the path and wraps the platform's error (its text follows
// after ": "). Operations that only answer a question never fail: they
// answer false, 0, -1 or empty.
//
// Writes of a whole file (PutContents, PutBytes, ReplaceFileFunc, CopyFile
// and their forms below) write a temporary file beside it, flush it to
// stable storage and rename it over the file, so the file always holds
// either its old or its new content, and a failed write leaves no
// temporary file behind. Without a mode the replaced file keeps its
// permissions (a new file gets 0666, a copy 0777, less the process's
// umask); the forms taking a mode give the file exactly that mode, umask
// or not. A symbolic link is written through.
#pragma once

#include <chrono>
#include <concepts>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "internal/rt/error.h"
#include "internal/rt/scalar.h"
#include "internal/rt/slice.h"
#include "os/ytime/std_time.h"

struct stat;

namespace yfile {

// Go's file mode: permission bits and, above them, the kind of the file.
using FileMode = std::uint32_t;
inline constexpr FileMode ModeDir = FileMode{1} << 31;
inline constexpr FileMode ModeAppend = FileMode{1} << 30;
inline constexpr FileMode ModeExclusive = FileMode{1} << 29;
inline constexpr FileMode ModeTemporary = FileMode{1} << 28;
inline constexpr FileMode ModeSymlink = FileMode{1} << 27;
inline constexpr FileMode ModeDevice = FileMode{1} << 26;
inline constexpr FileMode ModeNamedPipe = FileMode{1} << 25;
inline constexpr FileMode ModeSocket = FileMode{1} << 24;
inline constexpr FileMode ModeSetuid = FileMode{1} << 23;
inline constexpr FileMode ModeSetgid = FileMode{1} << 22;
inline constexpr FileMode ModeCharDevice = FileMode{1} << 21;
inline constexpr FileMode ModeSticky = FileMode{1} << 20;
inline constexpr FileMode ModeIrregular = FileMode{1} << 19;
inline constexpr FileMode ModePerm = 0777;

// The mode as Go prints it: a letter per kind bit ("-" when none), then
// nine permission letters ("-rwxr-xr-x", "drwxrwxrwx").
std::string FileModeString(FileMode mode);

// Given to files the package creates or opens for writing.
inline constexpr FileMode DefaultPermOpen = 0666;
// The permissions of a copy's destination (less the umask).
inline constexpr FileMode DefaultPermCopy = 0777;

// What Stat reads of a file.
class FileInfo {
 public:
  FileInfo() = default;
  FileInfo(std::string name, const struct ::stat& st);

  // The last element of the path the information was read for.
  const std::string& Name() const { return name_; }
  std::int64_t Size() const { return size_; }
  FileMode Mode() const { return mode_; }
  // In the local zone.
  ytime::StdTime ModTime() const { return ytime::Unix(mod_sec_, mod_nsec_); }
  bool IsDir() const { return (mode_ & ModeDir) != 0; }

  // Whether both describe one file (the same device and inode number).
  friend bool SameFile(const FileInfo& a, const FileInfo& b) {
    return a.device_ == b.device_ && a.inode_ == b.inode_;
  }

 private:
  std::string name_;
  std::int64_t size_ = 0;
  FileMode mode_ = 0;
  std::int64_t mod_sec_ = 0;  // since 1970
  std::int64_t mod_nsec_ = 0;
  std::uint64_t device_ = 0;
  std::uint64_t inode_ = 0;
};

// An open file: owns its descriptor (never inherited by child processes)
// and closes it when destroyed. Errors are the platform's, naming the file.
class File {
 public:
  File() = default;
  File(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  ~File();

  bool IsOpen() const { return fd_ >= 0; }
  int Fd() const { return fd_; }
  const std::string& Name() const { return name_; }

  // Up to buf.size() bytes; 0 at the end of the file.
  rt::Result<rt::Int> Read(std::span<char> buf) const;
  // All of data, or the count written before an error.
  rt::Result<rt::Int> Write(std::string_view data) const;
  // Flushes the content to stable storage.
  rt::error Sync() const;
  rt::Result<FileInfo> Stat() const;
  // Up to buf.size() bytes from offset, or all of data written at offset;
  // the position does not move.
  rt::Result<rt::Int> ReadAt(std::span<char> buf, std::int64_t offset) const;
  rt::Result<rt::Int> WriteAt(std::string_view data, std::int64_t offset) const;
  // Moves the position (whence: 0 from the start, 1 from the position, 2
  // from the end) and gives the new one.
  rt::Result<std::int64_t> Seek(std::int64_t offset, int whence) const;
  rt::error Truncate(std::int64_t size) const;
  rt::error Close();

 private:
  int fd_ = -1;
  std::string name_;
};

// ---- Paths (text operations unless noted; none fails) ----

namespace detail {
std::string JoinParts(std::initializer_list<std::string_view> parts);
rt::Result<std::string> HomeJoin(std::initializer_list<std::string_view> names);
std::string TempJoin(std::initializer_list<std::string_view> names);
template <class... T>
concept Texts = (std::convertible_to<const T&, std::string_view> && ...);
}  // namespace detail

// Each part with its trailing trim characters and separators removed, a
// separator before every part but the first unless the result so far is
// empty: Join("a/", "b ") is "a/b", Join("a", "", "b") is "a//b".
template <class... T>
  requires detail::Texts<T...>
std::string Join(const T&... parts) {
  return detail::JoinParts({std::string_view(parts)...});
}
// Go's filepath.Clean: the shortest lexically equal path.
std::string Clean(std::string_view path);
// The cleaned absolute form (from the working folder); "" when the working
// folder cannot be read.
std::string Abs(std::string_view path);
// Abs of path when that exists, else "".
std::string RealPath(std::string_view path);
// The parent of the cleaned path ("." for a bare name); Dir(".") is the
// parent of the working folder.
std::string Dir(std::string_view path);
// The last element, trailing separators ignored ("." for "", "/" for "/").
std::string Basename(std::string_view path);
// Basename cut before its last "." (".gitignore" gives "").
std::string Name(std::string_view path);
// From the last "." of the last element to the end, cut before a "?"
// (".php" for "index.php?x=1"); "" when the element has no ".".
std::string Ext(std::string_view path);
// Ext without its leading dots.
std::string ExtName(std::string_view path);
// The working folder, "" when it cannot be read.
std::string Pwd();

// ---- Tests (none fails; an unreadable path answers false) ----

bool Exists(std::string_view path);
bool IsDir(std::string_view path);
// Exists and is not a folder.
bool IsFile(std::string_view path);
// True when the path cannot be read, for a file of size 0 and for a folder
// that cannot be listed or lists nothing.
bool IsEmpty(std::string_view path);
// Whether the path opens for reading.
bool IsReadable(std::string_view path);
// A folder: whether a probe file can be created in it (it is removed
// again). Anything else: whether it opens for writing; nothing is created.
bool IsWritable(std::string_view path);

// ---- Creating, opening, moving, removing ----

// The folder and its missing parents, mode 0777; an existing folder is no
// error.
rt::error Mkdir(std::string_view path);
// Opened read-write, created or truncated, mode 0666, its folder made first.
rt::Result<File> Create(std::string_view path);
// Opened read-only.
rt::Result<File> Open(std::string_view path);
// Opened with the platform's open flags and the mode.
rt::Result<File> OpenFile(std::string_view path, int flag, FileMode perm);
inline rt::Result<File> OpenWithFlagPerm(std::string_view path, int flag, FileMode perm) {
  return OpenFile(path, flag, perm);
}
rt::Result<FileInfo> Stat(std::string_view path);
rt::error Chmod(std::string_view path, FileMode mode);
rt::error Move(std::string_view src, std::string_view dst);
inline rt::error Rename(std::string_view src, std::string_view dst) { return Move(src, dst); }
// The file, or the folder with everything in it; an empty or missing path
// is no error. Links are removed, not followed.
rt::error Remove(std::string_view path);
rt::error Chdir(std::string_view dir);
// How many times this process has moved, removed or replaced a path
// through this package (Move, Remove, the writes that replace a file);
// counted once each has happened. Code that keeps files open by path
// looks at the paths again only when the count has moved.
std::uint64_t PathChanges();

// ---- Copying ----

// The content of src into dst (its folder made first). Nothing is done when
// both are the same text; two spellings of one file are an error, as are
// empty paths (code CodeInvalidParameter).
rt::error CopyFile(std::string_view src, std::string_view dst);
// CopyFile giving dst exactly the permission bits perm.
rt::error CopyFile(std::string_view src, std::string_view dst, FileMode perm);
// The folder src and everything in it into dst, made when missing: files
// by CopyFile, folders with mode 0777, symbolic links as links. A dst
// inside src is not copied into itself.
rt::error CopyDir(std::string_view src, std::string_view dst);

// ---- Whole contents ----

// The whole content; a nil slice when the file cannot be read (an empty
// file gives an empty, non-nil one).
rt::Bytes GetBytes(std::string_view path);
// The whole content; "" when the file cannot be read.
std::string GetContents(std::string_view path);
// Replace the file's content (its folder made first).
rt::error PutContents(std::string_view path, std::string_view content);
rt::error PutBytes(std::string_view path, const rt::Bytes& content);
// The same, the file getting exactly the permission bits perm.
rt::error PutContents(std::string_view path, std::string_view content, FileMode perm);
rt::error PutBytes(std::string_view path, const rt::Bytes& content, FileMode perm);
// A new file with the content and exactly the permission bits perm, put in
// place whole only when nothing is at the path: otherwise the error is
// "file \"<path>\" exists" (wrapping the platform's EEXIST error) and
// nothing is written. Its folder is made first.
rt::error PutContentsNew(std::string_view path, std::string_view content, FileMode perm = DefaultPermOpen);
rt::error PutBytesNew(std::string_view path, const rt::Bytes& content, FileMode perm = DefaultPermOpen);
// Appends to the file, created when missing (its folder made first).
rt::error PutContentsAppend(std::string_view path, std::string_view content);
// Rewrites the file with what f returns for its path and content, unless
// that is the content unchanged.
rt::error ReplaceFileFunc(const std::function<std::string(const std::string& path, const std::string& content)>& f,
                          std::string_view path);
// Calls f with each line, its "\n" (and a "\r" before it) removed; the
// view is valid during the call. The first error of f is returned. A line
// longer than 65535 bytes ends the reading without an error.
rt::error ReadLines(std::string_view path, const std::function<rt::error(std::string_view line)>& f);

// ---- Search and scanning ----

// The absolute path of name when it exists as written; else of the first
// folder/name that exists, trying the priority folders, the working
// folder, the program's folder and the main source folder in that order.
// Not found: an error listing the folders tried, numbered.
rt::Result<std::string> Search(std::string_view name, std::initializer_list<std::string_view> priority_folders = {});
// The running program's absolute path: its first argument, looked up as
// SearchProgram looks it up (as the program started), made absolute.
const std::string& SelfPath();
// Dir of SelfPath: the program's folder.
std::string SelfDir();
// The source folder of the running program's main function, "" when it
// cannot be found (no debug information, sources not on this machine).
std::string MainPkgPath();
// The absolute paths of the entries of the folder whose names match one of
// the comma-separated shell patterns ("*.go, *.mod"), sorted by bytes; an
// entry matching two patterns is listed twice. Recursive: also the entries
// of every folder below (a folder reached twice, through a link, is
// scanned once). Fails when the top folder cannot be listed.
rt::Result<rt::Strings> ScanDir(std::string_view path, std::string_view pattern, bool recursive = false);
// ScanDir without folders.
rt::Result<rt::Strings> ScanDirFile(std::string_view path, std::string_view pattern, bool recursive = false);
// ReplaceFileFunc on every file ScanDirFile lists, in order, until the
// first error.
rt::error ReplaceDirFunc(const std::function<std::string(const std::string& path, const std::string& content)>& f,
                         std::string_view path, std::string_view pattern, bool recursive = false);
// The program a command name stands for, found as the shell finds it: the
// name itself when it holds a path separator and exists; else the first
// executable file of that name (with the platform's executable extension)
// in the folders of PATH (else Path), never in the working folder; else "".
std::string SearchProgram(std::string_view name);
// Only the search-path part of SearchProgram.
std::string SearchProgramInPath(std::string_view name);

// ---- Cached contents ----

// GetBytes through the content cache: a file's bytes are read once and
// kept for the expiry (the "yx.yfile.cache" option, default one minute; 0:
// for ever) or until the file changes. An unreadable file gives a nil
// slice, kept as such for the expiry.
rt::Bytes GetBytesWithCache(std::string_view path);
rt::Bytes GetBytesWithCache(std::string_view path, ytime::Duration expiry);
std::string GetContentsWithCache(std::string_view path);
std::string GetContentsWithCache(std::string_view path, ytime::Duration expiry);
// The forms above with the expiry as a std::chrono duration.
inline rt::Bytes GetBytesWithCache(std::string_view path, std::chrono::nanoseconds expiry) {
  return GetBytesWithCache(path, ytime::Duration(expiry.count()));
}
inline std::string GetContentsWithCache(std::string_view path, std::chrono::nanoseconds expiry) {
  return GetContentsWithCache(path, ytime::Duration(expiry.count()));
}

// ---- Sizes and times ----

// The size in bytes, 0 when unreadable.
std::int64_t Size(std::string_view path);
std::string SizeFormat(std::string_view path);
// "1023.00B", "1.50K", ... "8.00E".
std::string FormatSize(std::int64_t count);
// "1.5k" is 1536, "2MB" 2097152, "10" 10; an unknown unit gives -1.
std::int64_t StrToSize(std::string_view text);
// The modification time in the local zone; the zero time when unreadable.
ytime::StdTime MTime(std::string_view path);
// The modification time in milliseconds since 1970; -1 when unreadable.
std::int64_t MTimestampMilli(std::string_view path);

// ---- Folders of the user and of the system ----

// The home folder with each name appended after a separator, unchanged.
template <class... T>
  requires detail::Texts<T...>
rt::Result<std::string> Home(const T&... names) {
  return detail::HomeJoin({std::string_view(names)...});
}
// Join of the temporary folder and the names.
template <class... T>
  requires detail::Texts<T...>
std::string Temp(const T&... names) {
  return detail::TempJoin({std::string_view(names)...});
}

}  // namespace yfile
