// Must not compile: Go's reflection sees no unexported method.
#include "internal/rt/typeof.h"

struct Meter {
  YX_RECORD(Meter, "example.com/app/model");
  void reset() {}
  YX_METHOD(reset);
};
