// json.Decoder: reads JSON values one after another from a stream (or from
// bytes) and decodes each into a target.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

#include "internal/rt/typeof.h"
#include "internal/rt/value.h"

namespace json {

class Decoder {
 public:
  explicit Decoder(std::istream& in) : in_(&in) {}
  explicit Decoder(rt::Bytes data) : bytes_(std::move(data)), eof_(true) {}

  // Numbers decoded into values of any type become Number instead of float64.
  void UseNumber() { use_number_ = true; }

  // Reads the next JSON value and stores it into the variable pointer
  // points to (an Any holding a non-nil rt::Ptr). At the end of the input
  // the error is "EOF"; input that ends inside a value, "unexpected EOF".
  // A syntax error, and the end of input, are given again by every later
  // call.
  rt::error Decode(const rt::Any& pointer) { return Decode(rt::Value::Of(pointer)); }
  // The same into a settable value (or through a non-nil pointer value).
  rt::error Decode(const rt::Value& target);
  template <class T>
  rt::error Decode(T* target) {
    return Decode(rt::Value::AddrOf(target));
  }

 private:
  std::string_view Buffered() const;
  // Whether the bytes read since the value began may hold all of it:
  // brackets outside strings are balanced again.
  bool MayBeComplete();
  void Refill();

  std::istream* in_ = nullptr;
  rt::Bytes bytes_;   // the input, for a decoder over bytes
  std::string buf_;   // what was read from in_ and not yet decoded
  std::size_t scanp_ = 0;  // the start of the next value in the input
  bool eof_ = false;       // no more input can come
  bool use_number_ = false;
  rt::error err_;          // a read error, given again by every later call
  // The state of MayBeComplete over the bytes from scanp_ to seen_.
  std::size_t seen_ = 0;
  long depth_ = 0;
  bool started_ = false, in_string_ = false, escaped_ = false;
};

inline Decoder NewDecoder(std::istream& in) { return Decoder(in); }
inline Decoder NewDecoder(const rt::Bytes& data) { return Decoder(data); }

}  // namespace json
