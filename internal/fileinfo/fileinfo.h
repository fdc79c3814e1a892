// File information of an entry that exists only inside a resource pack.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>

#include "internal/rt/any.h"

namespace fileinfo {

// Permission and type bits of a file; the directory bit is the highest bit.
using FileMode = std::uint32_t;
inline constexpr FileMode ModeDir = FileMode{1} << 31;

class Info {
 public:
  Info(std::string name, std::int64_t size, FileMode mode, std::chrono::system_clock::time_point modTime)
      : name_(std::move(name)), size_(size), mode_(mode), modTime_(modTime) {}

  const std::string& Name() const { return name_; }
  std::int64_t Size() const { return size_; }
  bool IsDir() const { return (mode_ & ModeDir) != 0; }
  FileMode Mode() const { return mode_; }
  std::chrono::system_clock::time_point ModTime() const { return modTime_; }
  // No system-specific data: the entry has no file behind it.
  rt::Any Sys() const { return nullptr; }

 private:
  std::string name_;
  std::int64_t size_;
  FileMode mode_;
  std::chrono::system_clock::time_point modTime_;
};

Info New(std::string name, std::int64_t size, FileMode mode, std::chrono::system_clock::time_point modTime);

}  // namespace fileinfo
