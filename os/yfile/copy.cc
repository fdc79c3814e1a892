/*
 * Copies single files and whole folder trees. CopyFile runs through CopyWithPerm, which checks the
 * names and opens the source, and CopyOpened, which fills a Replacement and installs it at the
 * destination as the last step. CopyDir makes the destination folder and starts CopyTree, which
 * calls itself for folders and CopyFile for regular files. The first error ends a tree copy, and
 * entries copied before it stay.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "errors/yerror/yerror.h"
#include "internal/platform/platform.h"
#include "os/yfile/internal.h"
#include "os/yfile/replacement.h"

namespace yfile {
namespace {

constexpr std::string_view kCopyFailed = "io.Copy failed from \"%s\" to \"%s\"";

// Copies by read and write, for file systems that cannot copy in the kernel.
rt::error CopyThroughBuffer(const File& in, const File& out) {
  std::string buf(128 * 1024, '\0');
  for (;;) {
    auto [n, err] = in.Read(buf);
    if (err) return err;
    if (n == 0) return nullptr;
    auto [written, write_err] = out.Write(std::string_view(buf.data(), static_cast<std::size_t>(n)));
    if (write_err) return write_err;
    if (written < n) return detail::ShortWrite();
  }
}

// Every byte of in (from its start) into out, in the kernel when it can.
rt::error CopyBytes(const File& in, const File& out) {
  // The null offsets make the kernel move the positions of both files, so each call goes on where
  // the last one ended. A call asks for at most 1 GiB: a file of 2.5 GiB takes at least three
  // calls that copy and one that returns 0.
  for (bool first = true;; first = false) {
    const ssize_t n = ::copy_file_range(in.Fd(), nullptr, out.Fd(), nullptr, 1 << 30, 0);
    if (n > 0) continue;
    if (n == 0) return nullptr;
    if (errno == EINTR) continue;
    // Falling back is right only on the first call, while both files still stand at their start.
    // The same errno after some bytes were copied is reported as an error.
    if (first && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
      return CopyThroughBuffer(in, out);
    }
    return platform::PathErrno("copy_file_range", out.Name(), errno);
  }
}

// CopyFile once the source is open; the destination gets mode as perm says.
rt::error CopyOpened(const File& in, std::string_view src, std::string_view dst, FileMode mode,
                     detail::NewPerm perm) {
  struct ::stat src_st, dst_st;
  if (::fstat(in.Fd(), &src_st) != 0) {
    return yerror::Wrapf(platform::PathErrno("stat", src, errno), kCopyFailed, src, dst);
  }
  // Equal device and inode numbers mean one file, also under two spellings such as "a" and "./a",
  // or through a hard link. When the destination cannot be read by StatPath, dst_st is not looked
  // at.
  if (detail::StatPath(dst, dst_st) && src_st.st_dev == dst_st.st_dev && src_st.st_ino == dst_st.st_ino) {
    return yerror::NewCodef(ycode::CodeInvalidParameter,
                            "source file \"%s\" and destination file \"%s\" are the same file", src, dst);
  }
  if (rt::error err = detail::MakeParent(dst)) return err;
  auto [out, err] = detail::Replacement::Begin(std::string(dst), mode, perm);
  if (err) return yerror::Wrapf(err, detail::kCreateFailed, dst);
  if (rt::error e = CopyBytes(in, out.file())) return yerror::Wrapf(e, kCopyFailed, src, dst);
  // The bytes are synced and the file closed before Install, so a failure of either leaves the
  // destination uninstalled.
  if (rt::error e = out.Sync()) return yerror::Wrapf(e, "file sync failed for file \"%s\"", dst);
  if (rt::error e = out.Close()) return yerror::Wrapf(e, detail::kCloseFailed, dst);
  return yerror::Wrapf(out.Install(), kCopyFailed, src, dst);
}

// The entries of src into the existing folder dst; the folder skip (the
// top destination) is left out.
rt::error CopyTree(const std::string& src, const std::string& dst, const struct ::stat& skip) {
  auto [names, err] = detail::ReadDirNames(src);
  if (err) return yerror::Wrapf(err, detail::kOpenFailed, src);
  for (const std::string& name : names) {
    const std::string from = src + platform::kPathSeparator + name;
    const std::string to = dst + platform::kPathSeparator + name;
    struct ::stat st;
    // lstat looks at a link itself, so a link is made anew with the same target text and not
    // followed. A link back to a parent folder therefore cannot send the walk in circles.
    if (::lstat(from.c_str(), &st) != 0) {
      return yerror::Wrapf(platform::PathErrno("lstat", from, errno), "os.Lstat failed for file \"%s\"", from);
    }
    // Stays nil for pipes, sockets and devices, which match no branch below and are left out
    // without an error.
    rt::error failed;
    if (S_ISLNK(st.st_mode)) {
      char target[PATH_MAX];
      const ssize_t n = ::readlink(from.c_str(), target, sizeof target);
      // readlink adds no closing NUL, so the target is cut to n bytes. The test for n < 0 has to
      // come first, as a negative n would turn into a huge length.
      if (n < 0 || ::symlink(std::string(target, static_cast<std::size_t>(n)).c_str(), to.c_str()) != 0) {
        failed = yerror::Wrapf(platform::PathErrno("symlink", to, errno), "os.Symlink failed from \"%s\" to \"%s\"",
                               from, to);
      }
    } else if (S_ISDIR(st.st_mode)) {
      // Copying "a" to "a/b" meets the new "b" while walking "a". Without this test the walk would
      // go into its own output and make "a/b/b", "a/b/b/b" and so on.
      if (st.st_dev == skip.st_dev && st.st_ino == skip.st_ino) continue;
      if (!(failed = Mkdir(to))) failed = CopyTree(from, to, skip);
    } else if (S_ISREG(st.st_mode)) {
      failed = CopyFile(from, to);
    }
    if (failed) return failed;
  }
  return nullptr;
}

rt::error CopyWithPerm(std::string_view src, std::string_view dst, FileMode mode, detail::NewPerm perm) {
  if (src.empty()) return yerror::NewCode(ycode::CodeInvalidParameter, "source file cannot be empty");
  if (dst.empty()) return yerror::NewCode(ycode::CodeInvalidParameter, "destination file cannot be empty");
  // Equal names succeed without a look at the disk, even if nothing is there. Two different names
  // of one file get past this and are refused in CopyOpened.
  if (src == dst) return nullptr;
  auto [in, err] = Open(src);
  if (err) return err;
  rt::error result = CopyOpened(in, src, dst, mode, perm);
  if (rt::error e = in.Close()) result = yerror::Wrapf(e, detail::kCloseFailed, src);
  return result;
}

}  // namespace

rt::error CopyFile(std::string_view src, std::string_view dst) {
  return CopyWithPerm(src, dst, DefaultPermCopy, detail::NewPerm::kUmasked);
}

rt::error CopyFile(std::string_view src, std::string_view dst, FileMode perm) {
  return CopyWithPerm(src, dst, perm, detail::NewPerm::kExact);
}

rt::error CopyDir(std::string_view src, std::string_view dst) {
  if (src.empty()) return yerror::NewCode(ycode::CodeInvalidParameter, "source directory cannot be empty");
  if (dst.empty()) return yerror::NewCode(ycode::CodeInvalidParameter, "destination directory cannot be empty");
  if (src == dst) return nullptr;
  // The source is checked before Mkdir, so a missing source or one that is no folder leaves no new
  // destination behind.
  auto [info, err] = Stat(src);
  if (err) return err;
  if (!info.IsDir()) return yerror::NewCodef(ycode::CodeInvalidParameter, "source path \"%s\" is not a directory", src);
  if (rt::error e = Mkdir(dst)) return e;
  // Taken after Mkdir, because the destination must exist to have the device and inode numbers by
  // which CopyTree knows it.
  struct ::stat dst_st;
  if (!detail::StatPath(dst, dst_st)) {
    return yerror::Wrapf(platform::PathErrno("stat", dst, errno), detail::kStatFailed, dst);
  }
  return CopyTree(std::string(src), std::string(dst), dst_st);
}

}  // namespace yfile
