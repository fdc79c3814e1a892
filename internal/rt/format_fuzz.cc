// The formatter with the input as format string over a fixed list of
// arguments of many kinds: whatever the verbs, flags, widths, precisions and
// argument indexes, formatting must neither crash nor throw.
#include <complex>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>

#include "internal/rt/rt.h"

namespace {

struct Point {
  YX_RECORD(Point, "example.com/app/geo");
  YX_FIELD(X, "", rt::Int);
  YX_FIELD(Label, "", std::string);
  YX_FIELD(Next, "", rt::Ptr<Point>);
};

// A named number whose String hook panics, as a broken method may.
struct Broken : rt::Named<rt::Int> {
  YX_NAMED_TYPE("Broken", "example.com/app/geo");
  std::string String() const { rt::Throw(rt::NewError("boom")); }
};

const rt::AnyList& Arguments() {
  static const rt::AnyList args{
      rt::Int(-42),
      std::numeric_limits<std::int64_t>::min(),
      std::numeric_limits<std::uint64_t>::max(),
      static_cast<std::uint8_t>(200),
      rt::Int32(0x1F600),
      3.25,
      std::numeric_limits<double>::quiet_NaN(),
      -std::numeric_limits<float>::infinity(),
      std::complex<double>(1.5, -2),
      true,
      std::string("h\u00e9llo\n\xff"),
      rt::Any(),
      rt::BytesOf("by\x01tes"),
      rt::AnyList{1, "x", rt::AnyList{}},
      rt::Map<std::string, rt::Int>{{"b", 2}, {"a", 1}},
      Point{.X = 7, .Label = "p", .Next = rt::New<Point>()},
      rt::Ptr<Point>(),
      rt::NewError("failed"),
      Broken{},
  };
  return args;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view format(reinterpret_cast<const char*>(data), size);
  const std::span<const rt::Any> args(Arguments().data(), Arguments().Len());
  rt::SprintfList(format, args);
  rt::SprintfList(format, args.first(2));  // most verbs then lack their argument
  return 0;
}
