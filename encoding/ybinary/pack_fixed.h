// Packing of fixed-size values walked through the runtime's value handle.
#pragma once

#include "internal/rt/error.h"
#include "internal/rt/slice.h"

namespace rt {
class Any;
}

namespace ybinary::detail {

// Appends the little-endian packing of v (a bool, a fixed-width number, or a
// record or array of them; at the top a pointer to one or a slice of them)
// to out; an error, and nothing appended, when v is not of fixed size.
rt::error PackFixed(const rt::Any& v, rt::Bytes& out);

// Appends the n low bytes of u, least significant first.
void AppendLe(rt::Bytes& out, std::uint64_t u, int n);

}  // namespace ybinary::detail
