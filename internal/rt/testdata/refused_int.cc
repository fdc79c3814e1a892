// Must not compile: C++ int is not Go's int where a Go type is meant.
#include "internal/rt/typeof.h"

struct Port {
  YX_RECORD(Port, "example.com/app/model");
  YX_FIELD(Number, "", int);
};

const rt::Type* t = rt::TypeOf<Port>()->fields[0].type();
