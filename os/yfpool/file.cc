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

const yfile::File& File::Positioned() const {
  const yfile::File& file = Platform();
  if (seek_end_pending_ && !file.Seek(0, SEEK_END).err) seek_end_pending_ = false;
  return file;
}

rt::Result<rt::Int> File::Read(std::span<char> buf) const {
  const yfile::File& file = Platform();
  if (seek_end_pending_) {
    if (rt::error err = file.Seek(0, SEEK_END).err) return {0, err};
    seek_end_pending_ = false;
  }
  return file.Read(buf);
}

rt::Result<rt::Int> File::Write(std::string_view data) const {
  auto result = Platform().Write(data);
  // Appended: the position is at the end now.
  if (!result.err) seek_end_pending_ = false;
  return result;
}

rt::Result<std::int64_t> File::Seek(std::int64_t offset, int whence) const {
  const yfile::File& file = Platform();
  if (seek_end_pending_ && whence == SEEK_CUR) {
    if (rt::error err = file.Seek(0, SEEK_END).err) return {0, err};
  }
  auto result = file.Seek(offset, whence);
  if (!result.err) seek_end_pending_ = false;
  return result;
}

rt::Result<yfile::FileInfo> File::Stat() const {
  if (stat_pending_) {
    stat_pending_ = false;
    auto [info, err] = Platform().Stat();
    if (!err) stat_ = std::move(info);
  }
  if (!stat_) return {{}, yerror::New("file stat is empty")};
  return {*stat_, nullptr};
}

rt::error File::CheckPath(rt::error& stat_err) {
  struct ::stat st;
  if (::stat(pool_->path.c_str(), &st) != 0) {
    const int e = errno;
    stat_.reset();
    stat_err = platform::PathErrno("stat", pool_->path, e);
    // Unless the path is gone, the file may still be there: the steps
    // after decide.
    if (e != ENOENT && e != ENOTDIR) return nullptr;
  } else {
    stat_.emplace(pool_->name, st);
    // The same device and inode, and the file not removed meanwhile (its
    // inode number can come back on a new file). A closed file is the one
    // it was: the steps after fail on it.
    if (SameFile(*stat_, opened_)) {
      struct ::stat open_st;
      if (!file_->IsOpen() || ::fstat(file_->Fd(), &open_st) != 0 || open_st.st_nlink > 0) return nullptr;
    }
  }
  // The file that the path names now, if any, takes the handle's place.
  auto [file, open_err] = pool_->OpenFile();
  if (open_err) return open_err;
  // Assigning closes the replaced descriptor, unless its holder closed it.
  *file_ = std::move(file);
  auto [info, err] = file_->Stat();
  if (err) return err;
  opened_ = info;
  stat_ = std::move(info);
  stat_err = nullptr;
  return nullptr;
}

rt::error File::Refresh() {
  const detail::PoolState& pool = *pool_;
  const bool truncating = (pool.flag & O_TRUNC) != 0;
  const bool appending = (pool.flag & O_APPEND) != 0;
  const std::uint64_t changes = pool.Changes();
  stat_pending_ = false;
  rt::error stat_err;
  if (truncating || !file_->IsOpen() || checked_ != changes || !pool.watched.load(std::memory_order_acquire)) {
    if (rt::error err = CheckPath(stat_err)) return err;
    checked_ = changes;
  } else if (handed_out_) {
    // Nothing has happened to the file at the path since it was last found
    // there.
    stat_.reset();
    stat_pending_ = true;
  } else {
    stat_ = opened_;  // just opened
  }
  handed_out_ = true;

  if (truncating) {
    if (!stat_) return stat_err;
    if (stat_->Size() > 0) {
      if (rt::error err = file_->Truncate(0)) return err;
    }
  }

  if (appending && file_->IsOpen()) {
    seek_end_pending_ = true;
    return nullptr;
  }
  seek_end_pending_ = false;
  return file_->Seek(0, appending ? SEEK_END : SEEK_SET).err;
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
