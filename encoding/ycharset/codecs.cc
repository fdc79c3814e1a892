/*
 * Sends a conversion to the converter chosen by the character set's codec: iconv, the HZ
 * functions, or the UTF-16 pair defined here. That pair handles the byte-order mark itself and
 * names an explicit byte order to iconv.
 */
#include "encoding/ycharset/codecs.h"

#include "encoding/ycharset/hz.h"
#include "encoding/ycharset/iconv_codec.h"

namespace ycharset::detail {
namespace {

constexpr std::string_view kBomBigEndian = "\xFE\xFF";
constexpr std::string_view kBomLittleEndian = "\xFF\xFE";

// UTF-16 read by its byte-order mark, big-endian without one.
rt::Result<std::string> DecodeUtf16(std::string_view text) {
  // The mark is removed before converting, so it does not turn up as U+FEFF at the start of the
  // text.
  if (text.starts_with(kBomLittleEndian)) return IconvToUtf8("UTF-16LE", text.substr(2));
  if (text.starts_with(kBomBigEndian)) text.remove_prefix(2);
  return IconvToUtf8("UTF-16BE", text);
}

rt::Result<std::string> EncodeUtf16(std::string_view utf8) {
  auto [body, err] = IconvFromUtf8("UTF-16BE", utf8);
  if (err) return {"", err};
  // The mark is written even for empty text; "A" becomes FE FF 00 41.
  return {std::string(kBomBigEndian) + body, nullptr};
}

}  // namespace

rt::Result<std::string> Decode(const Charset& charset, std::string_view text) {
  switch (charset.codec) {
    case Codec::kUtf16: return DecodeUtf16(text);
    case Codec::kHzGb2312: return HzToUtf8(text);
    case Codec::kIconv: break;
  }
  return IconvToUtf8(charset.iconv_name, text);
}

rt::Result<std::string> Encode(const Charset& charset, std::string_view utf8) {
  switch (charset.codec) {
    case Codec::kUtf16: return EncodeUtf16(utf8);
    case Codec::kHzGb2312: return HzFromUtf8(utf8);
    case Codec::kIconv: break;
  }
  return IconvFromUtf8(charset.iconv_name, utf8);
}

}  // namespace ycharset::detail
