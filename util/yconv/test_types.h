// Types the conversion tests share.
#pragma once

#include <string>

#include "errors/yerror/yerror.h"
#include "internal/rt/rt.h"

namespace yconvtest {

struct Status : rt::Named<rt::Int> {
  YX_NAMED_TYPE("Status", "example.com/app/model");
};
struct Label : rt::Named<std::string> {
  YX_NAMED_TYPE("Label", "example.com/app/model");
};
// A type with its own text.
struct Color : rt::Named<rt::Int> {
  YX_NAMED_TYPE("Color", "example.com/app/model");
  std::string String() const { return v == 1 ? "red" : "other"; }
};

struct Point {
  YX_RECORD(Point, "example.com/app/model");
  YX_FIELD(X, "", rt::Int);
  YX_FIELD(Y, "", rt::Int);
};

}  // namespace yconvtest
