/*
 * Compares MD5 digests with known values through the string, bytes and panicking entry points,
 * which must agree.
 */
#include "crypto/ymd5/ymd5.h"

#include <gtest/gtest.h>

namespace {

TEST(Md5, KnownDigests) {
  // The last input holds a zero byte, so its length is given explicitly; built from the bare
  // literal, the string would end before that byte.
  const std::pair<std::string, std::string> cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
      {std::string("\x00\xff", 2), "d07d34efac6328007ad67c7e0a985e00"},
  };
  for (const auto& [in, want] : cases) {
    auto [s, err] = ymd5::EncryptString(in);
    EXPECT_EQ(err, nullptr);
    EXPECT_EQ(s, want) << in;
    auto [b, berr] = ymd5::EncryptBytes(rt::BytesOf(in));
    EXPECT_EQ(b, want);
    EXPECT_EQ(ymd5::MustEncryptString(in), want);
  }
  // Default-constructed bytes must give the digest of the empty text.
  EXPECT_EQ(ymd5::EncryptBytes(rt::Bytes()).value, "d41d8cd98f00b204e9800998ecf8427e");
}

}  // namespace
