// Must not compile: long long is not the C++ spelling of Go's int64 here.
#include "internal/rt/typeof.h"

rt::Slice<long long> values;
const rt::Type* t = rt::TypeOf<decltype(values)>();
