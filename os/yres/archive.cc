/*
 * Opens a zip archive in memory through libzip and inflates single entries when asked. Open gives
 * libzip a read-only view of the kept bytes, lists the metadata of the entries and refuses the
 * archive once their claimed sizes pass the limit. Read later goes through the same handle under a
 * lock and holds the inflated data against the size from that list.
 */
#include "os/yres/archive.h"

#include <zip.h>

#include <algorithm>

#include "errors/yerror/yerror.h"
#include "os/yres/entry_mode.h"

namespace yres::detail {

namespace {

constexpr std::uint64_t kFirstBuffer = 1 << 20;

rt::error ZipError(zip_error_t* error) { return rt::NewError(zip_error_strerror(error)); }

// What libzip's error of the archive says.
rt::error ArchiveError(zip_t* archive) { return ZipError(zip_get_error(archive)); }

rt::Result<Entry> ReadEntry(zip_t* archive, zip_uint64_t index) {
  zip_stat_t st;
  zip_stat_init(&st);
  // The raw name: libzip would otherwise recode names that do not claim
  // UTF-8 from code page 437.
  if (zip_stat_index(archive, index, ZIP_FL_ENC_RAW, &st) != 0) return {{}, ArchiveError(archive)};
  // libzip marks in valid which fields it filled. The others keep Entry's defaults, so an unknown
  // size counts as 0.
  Entry entry;
  entry.index = index;
  if (st.valid & ZIP_STAT_NAME) entry.name = st.name;
  if (st.valid & ZIP_STAT_SIZE) entry.size = st.size;
  if (st.valid & ZIP_STAT_MTIME) entry.mtime = st.mtime;
  zip_uint8_t opsys = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(archive, index, 0, &opsys, &attributes) != 0) {
    return {{}, ArchiveError(archive)};
  }
  entry.mode = EntryMode(opsys, attributes, entry.name);
  return {std::move(entry), nullptr};
}

}  // namespace

rt::Result<std::shared_ptr<const Archive>> Archive::Open(rt::Bytes bytes, std::uint64_t limit) {
  std::shared_ptr<Archive> archive(new Archive(std::move(bytes)));
  zip_error_t error;
  zip_error_init(&error);
  // The 0 before the error tells libzip not to free the buffer. It stays with bytes_, which must
  // outlive the handle.
  zip_source_t* source = zip_source_buffer_create(archive->bytes_.data(), archive->bytes_.Len(), 0, &error);
  if (source != nullptr) {
    archive->zip_ = zip_open_from_source(source, ZIP_RDONLY, &error);
    // Opening takes the source over only when it succeeds; after a failure it still has to be
    // freed here.
    if (archive->zip_ == nullptr) zip_source_free(source);
  }
  if (archive->zip_ == nullptr) {
    // The text belongs to the error struct, so it is used before zip_error_fini releases it.
    rt::error err = ZipError(&error);
    zip_error_fini(&error);
    return {nullptr, err};
  }
  zip_error_fini(&error);

  const zip_int64_t count = zip_get_num_entries(archive->zip_, 0);
  archive->entries_.reserve(static_cast<std::size_t>(count));
  std::uint64_t claimed = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    auto [entry, err] = ReadEntry(archive->zip_, static_cast<zip_uint64_t>(i));
    if (err) return {nullptr, err};
    // Capping a claim at one past the limit is enough to refuse it and keeps a huge size from
    // wrapping the sum: with a limit of 100, an entry claiming 2^64 - 1 adds 101.
    claimed += std::min(entry.size, limit + 1);
    if (claimed > limit) {
      return {nullptr, yerror::Newf("the entries of the archive claim more than %d bytes in all", limit)};
    }
    archive->entries_.push_back(std::move(entry));
  }
  return {archive, nullptr};
}

Archive::~Archive() {
  // Members are destroyed after this body, so bytes_ still exists while libzip lets go of it.
  if (zip_ != nullptr) zip_discard(zip_);
}

rt::Result<rt::Bytes> Archive::Read(const Entry& entry) const {
  std::lock_guard lock(mu_);
  zip_file_t* file = zip_fopen_index(zip_, entry.index, 0);
  if (file == nullptr) return {nullptr, ArchiveError(zip_)};
  // The buffer grows as data comes, so a size that lies costs no memory.
  rt::Bytes bytes = rt::Bytes::Make(std::min(entry.size, kFirstBuffer));
  std::uint64_t got = 0;
  rt::error err;
  while (!err) {
    // The buffer doubles only once it is full: an entry of 5 MiB goes through 1, 2, 4 and then 5
    // MiB.
    if (got == bytes.Len() && got < entry.size) {
      rt::Bytes grown = rt::Bytes::Make(std::min(entry.size, 2 * got));
      std::copy_n(bytes.data(), got, grown.data());
      bytes = grown;
    }
    // Past the size one byte is asked for, which must be the end: that
    // reading is where libzip checks the checksum.
    char extra;
    void* to = got < entry.size ? static_cast<void*>(bytes.data() + got) : &extra;
    const zip_int64_t n = zip_fread(file, to, got < entry.size ? bytes.Len() - got : 1);
    if (n < 0) {
      err = ZipError(zip_file_get_error(file));
    } else if (n == 0) {
      if (got < entry.size) err = yerror::Newf("entry \"%s\" holds less data than its size %d", entry.name, entry.size);
      break;
    } else if (got == entry.size) {
      err = yerror::Newf("entry \"%s\" holds more data than its size %d", entry.name, entry.size);
    } else {
      got += static_cast<std::uint64_t>(n);
    }
  }
  // The file is closed after a failed read too, but its code is reported only if no earlier error
  // is there to keep.
  if (const int code = zip_fclose(file); code != 0 && !err) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    err = ZipError(&error);
    zip_error_fini(&error);
  }
  if (err) return {nullptr, err};
  return {bytes, nullptr};
}

}  // namespace yres::detail
