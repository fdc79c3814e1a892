// A whole new content for a file, written into a temporary file in the
// file's folder and renamed over the file once it is complete and flushed,
// so the file holds its old or its new content and never a part.
#pragma once

#include <string>
#include <utility>

#include "os/yfile/yfile.h"

namespace yfile::detail {

class Replacement {
 public:
  // The temporary file for path; through a symbolic link, for the file the
  // link names. With keep_mode an existing file's permission bits pass to
  // the new one; otherwise it gets mode less the umask. The platform's
  // error when path is a folder or nothing can be created beside it.
  static rt::Result<Replacement> Begin(const std::string& path, FileMode mode, bool keep_mode);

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
  rt::error Install();
  // Sync, Close and Install, the first error ending it.
  rt::error Finish();

 private:
  File file_;
  std::string temp_;
  std::string target_;
};

}  // namespace yfile::detail
