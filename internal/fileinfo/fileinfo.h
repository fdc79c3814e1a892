// File information of an entry that exists only inside a resource pack.
//
//   fileinfo::Info info = fileinfo::New("config.toml", 12, 0644, ytime::StdTime::Now());
//   info.IsDir();    // false
//   info.ModTime();  // the time given
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "internal/rt/any.h"
#include "os/ytime/std_time.h"

namespace fileinfo {

// Permission and type bits of a file; the directory bit is the highest bit.
using FileMode = std::uint32_t;
inline constexpr FileMode ModeDir = FileMode{1} << 31;

class Info {
 public:
  Info(std::string name, std::int64_t size, FileMode mode, ytime::StdTime modTime)
      : name_(std::move(name)), size_(size), mode_(mode), modTime_(modTime) {}

  const std::string& Name() const { return name_; }
  std::int64_t Size() const { return size_; }
  bool IsDir() const { return (mode_ & ModeDir) != 0; }
  FileMode Mode() const { return mode_; }
  const ytime::StdTime& ModTime() const { return modTime_; }
  // No system-specific data: the entry has no file behind it.
  rt::Any Sys() const { return nullptr; }

 private:
  std::string name_;
  std::int64_t size_;
  FileMode mode_;
  ytime::StdTime modTime_;
};

Info New(std::string name, std::int64_t size, FileMode mode, ytime::StdTime modTime);

}  // namespace fileinfo
