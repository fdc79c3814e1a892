/*
 * Builds an id from left to right in a string of 32 zeros. The offset moves past each field and
 * random characters take what is left, so the length is the same with or without data parts.
 * Concurrent calls share an atomic sequence counter.
 */
#include "util/yuid/yuid.h"

#include <atomic>
#include <chrono>

#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/rt/panic.h"
#include "util/yrand/yrand.h"
#include "util/yuid/fields.h"

namespace yuid {
namespace {

constexpr std::size_t kIdLength = 32;
constexpr std::size_t kHashWidth = 7;
constexpr std::size_t kTimeWidth = 12;
constexpr std::size_t kSequenceWidth = 3;
// 36^3 - 1: the sequence field shows the count modulo this.
constexpr std::uint32_t kSequenceModulus = 46655;

std::atomic<std::uint32_t> sequence{0};

}  // namespace

std::string S(std::span<const rt::Bytes> data) {
  const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
      std::chrono::system_clock::now().time_since_epoch());
  if (data.size() > 2) {
    rt::Throw(yerror::NewCode(ycode::CodeInvalidParameter, "too many data parts, it should be no more than 2 parts"));
  }
  std::string id(kIdLength, '0');
  std::size_t at = 0;
  if (data.empty()) {
    id.replace(0, 7, detail::MachinePart());
    id.replace(7, 4, detail::ProcessPart());
    at = 11;
  } else {
    for (const rt::Bytes& part : data) {
      // Empty parts take no room; with nothing but empty parts the id starts with the time.
      if (part.Empty()) continue;
      detail::PutField(detail::Hash({part.data(), part.Len()}), kHashWidth, &id[at]);
      at += kHashWidth;
    }
  }
  // 36^12 nanoseconds are about 150 years, so a time counted from 1970 fits.
  detail::PutField(static_cast<std::uint64_t>(now.count()), kTimeWidth, &id[at]);
  at += kTimeWidth;
  // Relaxed order is enough: calls need distinct counts, not ordering of other memory.
  const std::uint32_t seq = sequence.fetch_add(1, std::memory_order_relaxed) + 1;
  detail::PutField(seq % kSequenceModulus, kSequenceWidth, &id[at]);
  at += kSequenceWidth;
  // Without data, 11 + 12 + 3 leaves 6 characters; two non-empty parts leave 3.
  const rt::Bytes random = yrand::B(static_cast<std::int64_t>(kIdLength - at));
  for (std::uint8_t b : random) id[at++] = detail::kAlphabet[b % 36];
  return id;
}

}  // namespace yuid
