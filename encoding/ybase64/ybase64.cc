/*
 * Forwards the package functions to the standard padded encoding, with the decoding variants all
 * passing through DecodeString, where errors are wrapped.
 */
#include "encoding/ybase64/ybase64.h"

#include "errors/yerror/yerror.h"
#include "internal/rt/panic.h"

namespace ybase64 {

rt::Bytes Encode(const rt::Bytes& src) { return StdEncoding().Encode(rt::View(src)); }
std::string EncodeToString(const rt::Bytes& src) { return StdEncoding().EncodeToString(rt::View(src)); }
std::string EncodeString(std::string_view src) { return StdEncoding().EncodeToString(src); }

rt::Result<rt::Bytes> DecodeString(std::string_view data) {
  auto [out, err] = StdEncoding().Decode(data);
  // Only the error is replaced; the bytes decoded before the fault still go back to the caller.
  if (err) err = yerror::Wrap(err, "base64.StdEncoding.Decode failed");
  return {out, err};
}

rt::Result<rt::Bytes> Decode(const rt::Bytes& data) { return DecodeString(rt::View(data)); }

rt::Bytes MustDecodeString(std::string_view data) {
  auto [out, err] = DecodeString(data);
  // Here the partly decoded bytes are given up: the caller gets the panic alone.
  if (err) rt::Throw(err);
  return out;
}

rt::Bytes MustDecode(const rt::Bytes& data) { return MustDecodeString(rt::View(data)); }

}  // namespace ybase64
