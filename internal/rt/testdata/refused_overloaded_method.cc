// Must not compile: an overloaded member has no single signature to list.
#include "internal/rt/typeof.h"

struct Meter {
  YX_RECORD(Meter, "example.com/app/model");
  void Reset() {}
  void Reset(rt::Int to) {}
  YX_METHOD(Reset);
};

std::size_t n = rt::TypeOf<Meter>()->NumMethod();
