// Must not compile: C++ int is not Go's int in a record field.
#include "internal/rt/typeof.h"

struct Port {
  YX_RECORD(Port, "example.com/app/model");
  YX_FIELD(Number, "", int);
};
