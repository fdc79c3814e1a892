#include "crypto/ymd5/ymd5.h"

#include <openssl/evp.h>

#include <memory>

#include "errors/yerror/yerror.h"
#include "internal/rt/panic.h"

namespace ymd5 {

namespace {

// The algorithm is looked up once: naming it on every digest makes the
// library search its providers each time.
const EVP_MD* Md5() {
  static const EVP_MD* md = EVP_MD_fetch(nullptr, "MD5", nullptr);
  return md;
}

// One digest context per thread, reset by each digest.
EVP_MD_CTX* ThreadContext() {
  thread_local std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  return ctx.get();
}

}  // namespace

rt::Result<std::string> EncryptString(std::string_view data) {
  EVP_MD_CTX* ctx = ThreadContext();
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (!ctx || !Md5() || EVP_DigestInit_ex(ctx, Md5(), nullptr) != 1 ||
      EVP_DigestUpdate(ctx, data.data(), data.size()) != 1 || EVP_DigestFinal_ex(ctx, digest, &len) != 1) {
    return {"", yerror::Wrap(rt::NewError("md5 digest failed"), "hash.Write failed")};
  }
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(2 * len);
  for (unsigned int i = 0; i < len; ++i) {
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 0xF];
  }
  return {out, nullptr};
}

rt::Result<std::string> EncryptBytes(const rt::Bytes& data) { return EncryptString(rt::View(data)); }

std::string MustEncryptString(std::string_view data) {
  auto [out, err] = EncryptString(data);
  if (err) rt::Throw(err);
  return out;
}

}  // namespace ymd5
