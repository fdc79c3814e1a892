// Must not compile: As<T>() would point into the temporary Any.
#include "internal/rt/any.h"

rt::Any Make() { return rt::Any(5); }
const rt::Int* held = Make().As<rt::Int>();
