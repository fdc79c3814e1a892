// A whole new content for a file, written into a temporary file in the
// file's folder and renamed over the file once it is complete and flushed,
// so the file holds its old or its new content and never a part.
#pragma once

#include <string>
#include <utility>

#include "os/yfile/yfile.h"

namespace yfile::detail {

// "file \"%s\" exists" for shown, wrapping the platform's EEXIST error.
rt::error ExistsError(std::string_view shown);

// The permission bits the new content's file gets.
enum class NewPerm {
  kKeepExisting,  // those of the file replaced; mode less the umask for a new one
  kUmasked,       // mode less the umask
  kExact,         // exactly mode
};

class Replacement {
 public:
  // The temporary file for path; through a symbolic link, for the file the
  // link names. The platform's error when path is a folder or nothing can
  // be created beside it.
  static rt::Result<Replacement> Begin(const std::string& path, FileMode mode, NewPerm perm);

  Replacement() = default;
  Replacement(Replacement&& other) noexcept
      : file_(std::move(other.file_)),
        temp_(std::exchange(other.temp_, {})),
        target_(std::exchange(other.target_, {})) {}
  Replacement& operator=(Replacement&&) = delete;
  ~Replacement();

  const File& file() const { return file_; }
  // The steps that put the content in place, in this order; each gives the
  // platform's error. Until Install succeeds, the temporary file is removed
  // when the replacement ends.
  rt::error Sync() const { return file_.Sync(); }
  rt::error Close() { return file_.Close(); }
  // Puts the file at the path, replacing what is there.
  rt::error Install();
  // Puts the file at the path only when nothing is there: otherwise
  // ExistsError(shown).
  rt::error InstallNew(std::string_view shown);
  // Sync, Close and Install, the first error ending it.
  rt::error Finish();

 private:
  rt::error LinkFailed(const char* op, int e) const;

  File file_;
  std::string temp_;
  std::string target_;
};

}  // namespace yfile::detail
