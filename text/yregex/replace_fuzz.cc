// Any replacement template, with its "$1", "${name}" and "$$" references,
// must expand without a crash over a fixed pattern and subject, in the text
// and the byte forms alike.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text/yregex/yregex.h"

namespace {

// Numbered and named groups, one that may take no part, and matches that
// may be empty.
constexpr std::string_view kPattern = R"((?P<word>\w+)(\d)?(?P<tail>[é.]?)|x*)";
constexpr std::string_view kSubject = "ab12 cd, éf 3. x";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view tmpl(reinterpret_cast<const char*>(data), size);
  const auto [text, err] = yregex::ReplaceString(kPattern, tmpl, kSubject);
  const auto [bytes, bytes_err] = yregex::Replace(kPattern, rt::BytesOf(tmpl), rt::BytesOf(kSubject));
  if (err || bytes_err || rt::View(bytes) != text) __builtin_trap();
  return 0;
}
