/*
 * Formats the panic's text at construction, so what() only returns a stored string.
 */
#include "internal/rt/panic.h"

#include "internal/rt/format.h"

namespace rt {

Panic::Panic(Any value) : value_(std::move(value)), text_(Sprintf("%v", value_)) {}

void Throw(Any value) { throw Panic(std::move(value)); }

}  // namespace rt
