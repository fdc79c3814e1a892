/*
 * Defines the text, JSON and conversion members of the integer cells, which the header declares
 * without bodies. Decoding passes its input to the cell's Convert function and stores the result
 * with Set, so an unreadable input is not reported as an error.
 */
#include <string>

#include "container/ytype/ytype.h"
#include "util/yconv/yconv.h"

namespace ytype::detail {

rt::Int ConvertInt(const rt::Any& value) { return yconv::Int(value); }
rt::Int32 ConvertInt32(const rt::Any& value) { return yconv::Int32(value); }
std::int64_t ConvertInt64(const rt::Any& value) { return yconv::Int64(value); }
rt::Uint32 ConvertUint32(const rt::Any& value) { return yconv::Uint32(value); }
std::uint64_t ConvertUint64(const rt::Any& value) { return yconv::Uint64(value); }

template <class Self, class T, T (*Convert)(const rt::Any&)>
std::string IntegerCell<Self, T, Convert>::String() const {
  // W turns a runtime wrapper into its machine integer, which std::to_string accepts.
  return std::to_string(W(Val()));
}

template <class Self, class T, T (*Convert)(const rt::Any&)>
rt::Result<rt::Bytes> IntegerCell<Self, T, Convert>::MarshalJSON() const {
  return {rt::BytesOf(String()), nullptr};
}

template <class Self, class T, T (*Convert)(const rt::Any&)>
rt::error IntegerCell<Self, T, Convert>::UnmarshalJSON(const rt::Bytes& data) {
  Set(Convert(rt::ToString(data)));
  return nullptr;
}

template <class Self, class T, T (*Convert)(const rt::Any&)>
rt::error IntegerCell<Self, T, Convert>::UnmarshalValue(const rt::Any& value) {
  Set(Convert(value));
  return nullptr;
}

// The member bodies live here, so a further integer cell needs its own line below as well as its
// own Convert function.
template class IntegerCell<Int, rt::Int, &ConvertInt>;
template class IntegerCell<Int32, rt::Int32, &ConvertInt32>;
template class IntegerCell<Int64, std::int64_t, &ConvertInt64>;
template class IntegerCell<Uint32, rt::Uint32, &ConvertUint32>;
template class IntegerCell<Uint64, std::uint64_t, &ConvertUint64>;

}  // namespace ytype::detail
