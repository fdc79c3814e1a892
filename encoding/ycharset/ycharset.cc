/*
 * Converts text between two character sets by way of UTF-8: Convert decodes from src, then encodes
 * to dst, and leaves out the step whose side is already UTF-8. Each name is looked up just before
 * its own step, so an unknown dst is reported only once decoding has succeeded.
 */
#include "encoding/ycharset/ycharset.h"

#include "encoding/ycharset/codecs.h"
#include "encoding/ycharset/names.h"
#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/intlog/intlog.h"

namespace ycharset {
namespace {

constexpr std::string_view kUtf8 = "UTF-8";

bool Find(std::string_view name, detail::Charset* out) {
  if (detail::Lookup(name, out)) return true;
  intlog::Errorf(rt::Background(), "%+v", yerror::Newf("invalid encoding name %q", name));
  return false;
}

}  // namespace

rt::Result<std::string> Convert(std::string_view dst, std::string_view src, std::string_view text) {
  // An exact comparison ahead of any lookup: a name the tables do not know still passes its text
  // through when both sides match.
  if (dst == src) return {std::string(text), nullptr};
  std::string utf8(text);
  detail::Charset charset;
  if (src != kUtf8) {
    if (!Find(src, &charset)) {
      return {std::string(text), yerror::NewCodef(ycode::CodeInvalidParameter, "unsupported srcCharset %q", src)};
    }
    auto [decoded, err] = detail::Decode(charset, text);
    if (err) return {"", yerror::Wrapf(err, "convert string %q to utf8 failed", src)};
    utf8 = std::move(decoded);
  }
  if (dst != kUtf8) {
    if (!Find(dst, &charset)) {
      // The caller gets the original text back here, not the UTF-8 already decoded from it.
      return {std::string(text), yerror::NewCodef(ycode::CodeInvalidParameter, "unsupported dstCharset %q", dst)};
    }
    auto [encoded, err] = detail::Encode(charset, utf8);
    if (err) return {"", yerror::Wrapf(err, "convert string from utf8 to %q failed", dst)};
    return {encoded, nullptr};
  }
  return {utf8, nullptr};
}

}  // namespace ycharset
