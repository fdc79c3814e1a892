/*
 * Turns a pack, given as text or raw bytes, into File objects. Inflate tells the form from the
 * characters and undoes the gzip layer; UnpackContent then opens the zip and makes one File per
 * entry. MaxUnpackedSize bounds both steps.
 */
#include <algorithm>
#include <string>

#include "encoding/ybase64/ybase64.h"
#include "encoding/ycompress/ycompress.h"
#include "errors/yerror/yerror.h"
#include "os/yres/archive.h"
#include "os/yres/yres.h"
#include "internal/utils/text.h"

namespace yres {

namespace {

// "-" and "_" count too, so text with them fails in the base64 decoder instead of being taken as
// raw bytes.
bool IsBase64Char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
         c == '=' || c == '-' || c == '_';
}

// Pairs of hexadecimal digits; an odd last digit is left out.
std::string DecodeHex(std::string_view text) {
  std::string bytes(text.size() / 2, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<char>(utils::HexDigitValue(text[2 * i]) << 4 | utils::HexDigitValue(text[2 * i + 1]));
  }
  return bytes;
}

// The gzip stream inside content: hexadecimal or base64 text decoded,
// anything else taken as it is; then inflated.
rt::Result<rt::Bytes> Inflate(std::string_view content) {
  // This test must come first, since hexadecimal digits are base64 characters as well.
  if (std::all_of(content.begin(), content.end(), [](char c) { return utils::HexDigitValue(c) >= 0; })) {
    return ycompress::UnGzipWithLimit(DecodeHex(content), MaxUnpackedSize);
  }
  if (std::all_of(content.begin(), content.end(), IsBase64Char)) {
    auto [bytes, err] = ybase64::DecodeString(content);
    if (err) return {nullptr, err};
    return ycompress::UnGzipWithLimit(rt::View(bytes), MaxUnpackedSize);
  }
  return ycompress::UnGzipWithLimit(content, MaxUnpackedSize);
}

}  // namespace

rt::Result<Files> UnpackContent(std::string_view content) {
  auto [zip, err] = Inflate(content);
  if (err) return {nullptr, err};
  auto [archive, zip_err] = detail::Archive::Open(std::move(zip), MaxUnpackedSize);
  if (zip_err) return {nullptr, yerror::Wrap(zip_err, "create zip reader failed")};
  Files files = Files::Make(0, archive->Entries().size());
  // Each File points at an entry inside the archive and shares the archive, which keeps that
  // pointer valid after this function returns.
  for (const detail::Entry& entry : archive->Entries()) files.Append(rt::New<File>(archive, &entry));
  return {files, nullptr};
}

}  // namespace yres
