// The fuzz targets' reading of an input: byte 0 gives the number of
// arguments (0 to 4), each next byte the shape of one, the rest is the
// statement text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "internal/rt/any.h"

namespace ydbfuzz {

struct Input {
  rt::AnyList args;
  std::string_view sql;
};

// False when the input is too short for its arguments.
template <class Shape>
bool ReadInput(const std::uint8_t* data, std::size_t size, Shape shape, Input& in) {
  if (size == 0) return false;
  const std::size_t n = data[0] % 5;
  if (size < 1 + n) return false;
  for (std::size_t i = 0; i < n; ++i) in.args.Append(shape(data[1 + i]));
  in.sql = std::string_view(reinterpret_cast<const char*>(data + 1 + n), size - 1 - n);
  return true;
}

}  // namespace ydbfuzz
