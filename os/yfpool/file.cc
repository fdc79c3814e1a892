#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "errors/yerror/yerror.h"
#include "internal/platform/platform.h"
#include "internal/rt/runtime_error.h"
#include "os/yfpool/pool_state.h"
#include "os/yfpool/yfpool.h"

namespace yfpool {

const yfile::File& File::Platform() const {
  // A handle made without a pool holds no file: its operations fail as
  // those of a closed file do.
  static const yfile::File* const none = new yfile::File();
  return file_ ? *file_ : *none;
}

rt::Result<yfile::FileInfo> File::Stat() const {
  if (!stat_) return {{}, yerror::New("file stat is empty")};
  return {*stat_, nullptr};
}

rt::error File::Refresh() {
  rt::error stat_err;
  struct ::stat st;
  if (::stat(pool_->path.c_str(), &st) == 0) {
    stat_.emplace(pool_->name, st);
  } else {
    stat_.reset();
    stat_err = platform::PathErrno("stat", pool_->path, errno);
  }

  // The path is gone, or another file took its place while this one was
  // moved away or removed (a closed file too: it still is the one it was).
  if ((pool_->flag & O_CREAT) != 0 && (!stat_ || !SameFile(*stat_, opened_))) {
    auto [file, open_err] = pool_->OpenFile();
    if (open_err) return open_err;
    // Assigning closes the replaced descriptor, unless its holder closed it.
    *file_ = std::move(file);
    auto [info, err] = file_->Stat();
    if (err) return err;
    opened_ = info;
    stat_ = std::move(info);
    stat_err = nullptr;
  }

  if ((pool_->flag & O_TRUNC) != 0) {
    if (!stat_) return stat_err;
    if (stat_->Size() > 0) {
      if (rt::error err = file_->Truncate(0)) return err;
    }
  }

  return file_->Seek(0, (pool_->flag & O_APPEND) != 0 ? SEEK_END : SEEK_SET).err;
}

rt::error File::Close(bool close_file) {
  if (!pool_) rt::PanicNilDereference();
  if (close_file) (void)file_->Close();
  if (pid_ == pool_->id.load()) {
    rt::error err = pool_->pool.Put(rt::Any(rt::Ptr<File>(shared_from_this())));
    if (err) (void)file_->Close();  // refused by the closed pool: nobody will hand it out
    return err;
  }
  // The file was removed or moved away since the handle was opened.
  (void)file_->Close();
  return nullptr;
}

}  // namespace yfpool
