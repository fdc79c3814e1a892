// Any input, given as raw bytes, as hexadecimal text and as base64 text,
// must unpack without a crash, and the three forms of one input must give
// the same entries (the raw form only when it cannot be read as text of
// another form). Every entry is looked up, scanned from and read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "encoding/ybase64/ybase64.h"
#include "os/yres/yres.h"

namespace {

// Entries that claim more are not read: their inflation is bounded, but
// slow for a fuzzer.
constexpr std::int64_t kReadLimit = 16 << 20;

// The names, kinds and contents of the entries, or the error text.
std::string Unpacked(std::string_view content) {
  auto [files, err] = yres::UnpackContent(content);
  if (err) return "error";
  std::string all;
  for (const rt::Ptr<yres::File>& f : files) {
    const fileinfo::Info info = f->FileInfo();
    all += f->Name() + (info.IsDir() ? "/" : "") + "\n";
    if (info.Size() <= kReadLimit) all += rt::ToString(f->Content()) + "\n";
  }
  return all;
}

void Explore(std::string_view content) {
  rt::Ptr<yres::Resource> r = yres::New();
  if (r->Add(content)) return;
  for (const rt::Ptr<yres::File>& f : r->ScanDir("", "*", true)) (void)f;
  auto [files, err] = yres::UnpackContent(content);
  for (const rt::Ptr<yres::File>& f : files) {
    rt::Ptr<yres::File> found = r->Get(f->Name());
    if (!found && !f->Name().empty() && f->Name().find_first_not_of('/') != std::string::npos &&
        f->Name().find('\\') == std::string::npos && f->Name().find("//") == std::string::npos &&
        !f->Name().ends_with('/')) {
      __builtin_trap();  // a plain name is found as it is
    }
    (void)r->ScanDir(f->Name(), "*", true);
    (void)f->Readdir(0);
  }
}

std::string Hex(std::string_view bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char b : bytes) {
    hex += digits[b >> 4];
    hex += digits[b & 15];
  }
  return hex;
}

bool IsText(std::string_view s) {
  return s.find_first_not_of("0123456789abcdefABCDEFghijklmnopqrstuvwxyzGHIJKLMNOPQRSTUVWXYZ+/=-_") ==
         std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view raw(reinterpret_cast<const char*>(data), size);
  const std::string from_hex = Unpacked(Hex(raw));
  const std::string from_base64 = Unpacked(ybase64::EncodeString(raw));
  if (from_hex != from_base64) __builtin_trap();
  if (!IsText(raw) && Unpacked(raw) != from_hex) __builtin_trap();
  Explore(raw);
  return 0;
}
