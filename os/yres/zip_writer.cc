/*
 * Builds a zip archive in a libzip memory buffer and hands it back as bytes. New opens the archive
 * over the buffer, Add registers entries, and Close has libzip compress and write them before the
 * buffer is read out. libzip reads the contents only at Close, so the strings must stay alive and
 * in place until then. The buffer is reference-counted: one reference belongs to the archive, one
 * to the writer.
 */
#include "os/yres/zip_writer.h"

#include <zip.h>

#include "errors/yerror/yerror.h"
#include "os/yres/entry_mode.h"

namespace yres::detail {

namespace {

// 1980-01-01 00:00:00 in MS-DOS form: years since 1980, month and day;
// hours, minutes and seconds / 2.
constexpr zip_uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;
constexpr zip_uint16_t kDosTime = 0;

rt::error ZipError(zip_error_t* error) { return rt::NewError(zip_error_strerror(error)); }

}  // namespace

ytime::StdTime EntryTime() { return ytime::StdTime::Date(1980, 1, 1, 0, 0, 0, 0, ytime::LocalLocation()); }

rt::Result<std::unique_ptr<ZipWriter>> ZipWriter::New() {
  std::unique_ptr<ZipWriter> writer(new ZipWriter());
  zip_error_t error;
  zip_error_init(&error);
  writer->buffer_ = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (writer->buffer_ != nullptr) {
    // One reference for the archive, one for reading the result.
    zip_source_keep(writer->buffer_);
    writer->zip_ = zip_open_from_source(writer->buffer_, ZIP_TRUNCATE, &error);
    // A failed open does not take over the archive's reference, so it is dropped here; the
    // writer's own goes with the destructor.
    if (writer->zip_ == nullptr) zip_source_free(writer->buffer_);
  }
  // The message must be read before zip_error_fini, which releases the string.
  rt::error err = writer->zip_ == nullptr ? yerror::Wrap(ZipError(&error), "create zip writer failed") : nullptr;
  zip_error_fini(&error);
  if (err) return {nullptr, err};
  return {std::move(writer), nullptr};
}

ZipWriter::~ZipWriter() {
  if (zip_ != nullptr) zip_discard(zip_);
  if (buffer_ != nullptr) zip_source_free(buffer_);
}

rt::error ZipWriter::Add(const EntryHeader& header, std::string content) {
  // A deque leaves earlier strings where they are as it grows, so the pointers libzip holds stay
  // valid; a vector could move them.
  const std::string& data = contents_.emplace_back(std::move(content));
  auto failed = [&] { return yerror::Wrapf(ZipError(zip_get_error(zip_)), "create zip header failed for %#v", header); };
  zip_source_t* source = zip_source_buffer(zip_, data.data(), data.size(), 0);
  if (source == nullptr) return failed();
  const zip_int64_t index = zip_file_add(zip_, header.Name.c_str(), source, ZIP_FL_OVERWRITE);
  if (index < 0) {
    // The archive owns source only once zip_file_add succeeds, so the failure path further down
    // must not free it.
    zip_source_free(source);
    return failed();
  }
  const auto i = static_cast<zip_uint64_t>(index);
  if (zip_set_file_compression(zip_, i, header.Method == kMethodDeflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0) != 0 ||
      zip_file_set_dostime(zip_, i, kDosTime, kDosDate, 0) != 0 ||
      zip_file_set_external_attributes(zip_, i, 0, ZIP_OPSYS_UNIX, ZipAttributes(header.Mode)) != 0) {
    return failed();
  }
  return nullptr;
}

rt::Result<rt::Bytes> ZipWriter::Close() {
  if (zip_close(zip_) != 0) return {nullptr, yerror::Wrap(ZipError(zip_get_error(zip_)), "close zip writer failed")};
  // A successful zip_close has freed the archive, so the destructor must not discard it; after a
  // failed one zip_ stays set and is discarded there.
  zip_ = nullptr;
  contents_.clear();
  auto failed = [this] { return yerror::Wrap(ZipError(zip_source_error(buffer_)), "read zip archive failed"); };
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_source_stat(buffer_, &st) != 0 || zip_source_open(buffer_) != 0) return {nullptr, failed()};
  rt::Bytes bytes = rt::Bytes::Make(st.size);
  const zip_int64_t n = zip_source_read(buffer_, bytes.data(), st.size);
  zip_source_close(buffer_);
  if (n < 0 || static_cast<zip_uint64_t>(n) != st.size) return {nullptr, failed()};
  return {bytes, nullptr};
}

}  // namespace yres::detail
