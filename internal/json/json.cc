#include "internal/json/json.h"

#include <cstddef>
#include <string>
#include <utility>

#include "errors/yerror/yerror.h"
#include "internal/json/decode.h"
#include "internal/json/encode.h"
#include "internal/json/scanner.h"

namespace json {

namespace {

// A view of the value an Any holds, read in place.
rt::Value ViewOf(const rt::Any& value) {
  return rt::Value::At(value.type(), const_cast<void*>(value.data()), false);
}

rt::Result<rt::Bytes> Bytes(const std::string& text) { return {rt::BytesOf(text), nullptr}; }

// The text of a Marshal is written into a buffer that the thread keeps
// from one call to the next, as Go's encoder keeps its buffers, so that
// a large text is not grown from nothing (and its fresh pages touched)
// every time; the result is a copy of its exact size. A MarshalJSON
// method that marshals again while the buffer is out gets one of its own,
// and so does a Marshal after the thread's buffer was destroyed at exit.
class KeptBuffer {
 public:
  KeptBuffer() {
    if (!gone_) text_ = std::move(kept_.text);
    text_.clear();
  }
  ~KeptBuffer() {
    if (!gone_ && text_.capacity() <= kMaxKept && text_.capacity() > kept_.text.capacity()) {
      kept_.text = std::move(text_);
    }
  }
  KeptBuffer(const KeptBuffer&) = delete;
  KeptBuffer& operator=(const KeptBuffer&) = delete;
  std::string& text() { return text_; }

 private:
  static constexpr std::size_t kMaxKept = std::size_t{16} << 20;  // larger ones go back to the allocator
  struct Kept {
    std::string text;
    ~Kept() { gone_ = true; }
  };
  static thread_local Kept kept_;
  static thread_local bool gone_;  // never destroyed, so it can say that kept_ is
  std::string text_;
};
thread_local KeptBuffer::Kept KeptBuffer::kept_;
thread_local bool KeptBuffer::gone_ = false;

rt::error DecodeWhole(const rt::Bytes& data, const rt::Value& target) {
  detail::ScanResult scan;
  return detail::DecodeText(rt::View(data), detail::ScanMode::kWhole, true, target, false, &scan);
}

rt::error DecodeFirst(const rt::Bytes& data, const rt::Value& target) {
  Decoder d(data);
  d.UseNumber();
  return d.Decode(target);
}

}  // namespace

rt::Result<rt::Bytes> Marshal(const rt::Any& value) {
  KeptBuffer out;
  if (auto err = detail::Encode(out.text(), ViewOf(value))) return {nullptr, yerror::Wrap(err, "json.Marshal failed")};
  return Bytes(out.text());
}

rt::Result<rt::Bytes> MarshalIndent(const rt::Any& value, std::string_view prefix, std::string_view indent) {
  std::string compact;
  if (auto err = detail::Encode(compact, ViewOf(value))) {
    return {nullptr, yerror::Wrap(err, "json.MarshalIndent failed")};
  }
  std::string out;
  detail::Indent(out, compact, prefix, indent);
  return Bytes(out);
}

rt::error Unmarshal(const rt::Bytes& data, const rt::Any& pointer) {
  return yerror::Wrap(DecodeWhole(data, rt::Value::Of(pointer)), "json.Unmarshal failed");
}

rt::error Unmarshal(const rt::Bytes& data, const rt::Value& target) {
  return yerror::Wrap(DecodeWhole(data, target), "json.Unmarshal failed");
}

rt::error UnmarshalUseNumber(const rt::Bytes& data, const rt::Any& pointer) {
  return yerror::Wrap(DecodeFirst(data, rt::Value::Of(pointer)), "json.UnmarshalUseNumber failed");
}

rt::error UnmarshalUseNumber(const rt::Bytes& data, const rt::Value& target) {
  return yerror::Wrap(DecodeFirst(data, target), "json.UnmarshalUseNumber failed");
}

bool Valid(const rt::Bytes& data) {
  return !detail::Scan(rt::View(data), detail::ScanMode::kWhole, true, nullptr).err;
}

}  // namespace json
