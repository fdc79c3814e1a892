// Types the conversion tests share.
#pragma once

#include <string>

#include "errors/yerror/yerror.h"
#include "internal/rt/method.h"
#include "internal/rt/rt.h"
#include "os/ytime/ytime.h"

namespace yconvtest {

// A named integer with no String method, unlike Color; the text "3" fills one as 3.
struct Status : rt::Named<rt::Int> {
  YX_NAMED_TYPE("Status", "example.com/app/model");
};
// A named string without a text method, so its text is the string it holds.
struct Label : rt::Named<std::string> {
  YX_NAMED_TYPE("Label", "example.com/app/model");
};
// A type with its own text.
struct Color : rt::Named<rt::Int> {
  YX_NAMED_TYPE("Color", "example.com/app/model");
  // Just 1 reads "red"; other numbers, 0 included, read "other", so the text does not reveal the
  // number.
  std::string String() const { return v == 1 ? "red" : "other"; }
};

struct Point {
  YX_RECORD(Point, "example.com/app/model");
  YX_FIELD(X, "", rt::Int);
  YX_FIELD(Y, "", rt::Int);
};

// A holder that answers every conversion method, as the variant value does.
struct Box {
  YX_RECORD(Box, "example.com/app/model");
  YX_FIELD(Held, "", rt::Any);

  std::string String() const;
  bool Bool() const;
  YX_METHOD(Bool);
  std::int64_t Int64() const;
  YX_METHOD(Int64);
  std::uint64_t Uint64() const;
  YX_METHOD(Uint64);
  float Float32() const;
  YX_METHOD(Float32);
  double Float64() const;
  YX_METHOD(Float64);
  rt::Bytes Bytes() const;
  YX_METHOD(Bytes);
  // yconv::YTime looks this method up by name before it tries other conversions, and passes the
  // caller's formats on as given.
  rt::Ptr<ytime::Time> YTime(const rt::Strings& format) const;
  YX_METHOD(YTime);
  rt::AnyList Interfaces() const;
  rt::Slice<rt::Int> Ints() const;
  YX_METHOD(Ints);
  rt::Strings Strings() const;
  YX_METHOD(Strings);
  rt::Slice<double> Floats() const;
  YX_METHOD(Floats);
  rt::Slice<rt::Uint> Uints() const;
  YX_METHOD(Uints);
};

}  // namespace yconvtest
