// Open files kept for reuse: one pool of handles per path, open flags, mode
// and idle lifetime, so that code writing to one file again and again (a
// logger appending its lines) does not open and close it each time.
//
//   auto [f, err] = yfpool::Open("/var/log/app.log", O_WRONLY | O_CREAT | O_APPEND, 0666);
//   if (err) return err;
//   auto [n, werr] = f->Write(line);
//   rt::error cerr = f->Close();   // back into the pool, still open
//
// A handle is brought up to date each time it is handed out. When the path
// no longer names the handle's file (removed, moved away, replaced) the
// handle is not used again: the file at the path is opened in its place,
// which fails without O_CREAT when the path is gone. With O_TRUNC the file
// is emptied; the position is set to the end (O_APPEND) or the start. The
// pool watches its file, so a handout looks at the path only after the
// file's name, links or attributes changed, or after this process moved,
// removed or replaced a path through yfile (yfile::PathChanges), and on
// every handout where the file cannot be watched. When the file is removed
// or moved away the pool closes its idle handles, and handles handed out
// before are closed when given back instead of being kept. Every descriptor
// a pool opens is closed exactly once.
//
// One handle is used by one task at a time; pools and their handles may be
// shared by any tasks.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "internal/rt/error.h"
#include "internal/rt/ptr.h"
#include "internal/rt/record.h"
#include "internal/rt/scalar.h"
#include "os/yfile/yfile.h"
#include "os/ytime/std_time.h"

namespace yfpool {

namespace detail {
struct PoolState;
}

class File;

// The pool of one path, flags, mode and idle lifetime: a shared handle. A
// pool lives until it is closed (its idle handles and its watch hold it).
class Pool {
 public:
  // An idle handle that has not outlived its idle lifetime, else a newly
  // opened one, brought up to date. A failed update drops the handle and
  // gives its error.
  rt::Result<rt::Ptr<yfpool::File>> File() const;
  // Handles given back after this are refused with CodeInvalidOperation,
  // "pool is closed"; every later File opens a new handle, and the idle
  // ones are closed within a second.
  void Close() const;

 private:
  friend Pool New(std::string_view path, int flag, yfile::FileMode perm, ytime::Duration ttl);
  friend rt::Ptr<yfpool::File> Get(std::string_view path, int flag, yfile::FileMode perm, ytime::Duration ttl);
  explicit Pool(std::shared_ptr<detail::PoolState> state) : state_(std::move(state)) {}
  std::shared_ptr<detail::PoolState> state_;
};

// One pooled handle, Go type "yfpool.File", always handled as
// rt::Ptr<File>. It offers the operations of the open file it holds; a copy
// shares that file.
class File : public std::enable_shared_from_this<File> {
 public:
  YX_RECORD(File, "github.com/yondo/yx/os/yfpool");

  File() = default;

  const std::string& Name() const { return Platform().Name(); }
  // The descriptor, at the position the handout set.
  int Fd() const { return Positioned().Fd(); }
  rt::Result<rt::Int> Read(std::span<char> buf) const;
  rt::Result<rt::Int> Write(std::string_view data) const;
  rt::Result<rt::Int> ReadAt(std::span<char> buf, std::int64_t offset) const {
    return Platform().ReadAt(buf, offset);
  }
  rt::Result<rt::Int> WriteAt(std::string_view data, std::int64_t offset) const {
    return Platform().WriteAt(data, offset);
  }
  rt::Result<std::int64_t> Seek(std::int64_t offset, int whence) const;
  rt::error Sync() const { return Platform().Sync(); }
  rt::error Truncate(std::int64_t size) const { return Platform().Truncate(size); }
  // What the open descriptor says now (fstat).
  rt::Result<yfile::FileInfo> FileStat() const { return Platform().Stat(); }

  // The information of the handle's file as its last handout found it:
  // read from the path when the handout looked there, from the newly opened
  // file, or, when the handout had no need to look, from the open file at
  // the first Stat after it. "file stat is empty" when nothing could be
  // read, or the handle was never handed out.
  rt::Result<yfile::FileInfo> Stat() const;

  // Gives the handle back to its pool, closing its file first when
  // close_file is true (a handle so closed and handed out again gets a new
  // file when the path is gone and the flags create it; otherwise its
  // update fails). A handle of a pool whose file was removed or moved away
  // since it was opened, or one the closed pool refuses, is closed instead
  // of being kept; only the refusal is an error.
  rt::error Close(bool close_file = false);

 private:
  friend class Pool;
  friend struct detail::PoolState;

  const yfile::File& Platform() const;
  // The file, moved to the end first when the handout left that pending.
  const yfile::File& Positioned() const;
  // The steps of a handout that bring the handle up to date.
  rt::error Refresh();
  // Whether the path still names the handle's open file; else the file
  // now at the path replaces it (an error when it cannot be opened).
  // Sets stat_ from what it read, or stat_err to why it could not.
  rt::error CheckPath(rt::error& stat_err);

  std::shared_ptr<yfile::File> file_;
  mutable std::optional<yfile::FileInfo> stat_;
  // Stat reads the open file, once, for the handout that did not look.
  mutable bool stat_pending_ = false;
  // An appending handle's position is moved to the end at its first use
  // that depends on it (an append itself ends there anyway).
  mutable bool seek_end_pending_ = false;
  bool handed_out_ = false;
  yfile::FileInfo opened_;  // of the open file when it was opened: which file it is
  std::int64_t pid_ = 0;    // the pool's generation when opened
  // The pool's change count (PoolState::Changes) when the path was last
  // found naming this file.
  std::uint64_t checked_ = 0;
  std::shared_ptr<detail::PoolState> pool_;
};

// The pool's handle, the pool of (path, flag, perm, ttl) made on first use
// and kept for the life of the process. A handle left idle for ttl is
// closed (0: no limit; below 0: as soon as it is given back).
rt::Result<rt::Ptr<File>> Open(std::string_view path, int flag, yfile::FileMode perm, ytime::Duration ttl = 0);

// The next handle of the pool of (path, flag, perm, ttl) as the pool holds
// it, without the update of a handout; null when there is no such pool (none
// is made) or it gives none.
rt::Ptr<File> Get(std::string_view path, int flag, yfile::FileMode perm, ytime::Duration ttl = 0);

// A new pool, not shared with Open.
Pool New(std::string_view path, int flag, yfile::FileMode perm, ytime::Duration ttl = 0);

// The forms above with the idle lifetime as a std::chrono duration.
inline rt::Result<rt::Ptr<File>> Open(std::string_view path, int flag, yfile::FileMode perm,
                                      std::chrono::nanoseconds ttl) {
  return Open(path, flag, perm, ytime::Duration(ttl.count()));
}
inline rt::Ptr<File> Get(std::string_view path, int flag, yfile::FileMode perm, std::chrono::nanoseconds ttl) {
  return Get(path, flag, perm, ytime::Duration(ttl.count()));
}
inline Pool New(std::string_view path, int flag, yfile::FileMode perm, std::chrono::nanoseconds ttl) {
  return New(path, flag, perm, ytime::Duration(ttl.count()));
}

}  // namespace yfpool
