// Must not compile under the project's flags: a returned error is dropped.
#include "internal/rt/error.h"

rt::error Check();
void Caller() { Check(); }
