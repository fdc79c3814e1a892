// The runtime layer: Go's types, values, records, errors, panics and
// formatting as the whole framework uses them.
#pragma once

#include "internal/rt/any.h"
#include "internal/rt/error.h"
#include "internal/rt/format.h"
#include "internal/rt/func.h"
#include "internal/rt/kind.h"
#include "internal/rt/map.h"
#include "internal/rt/panic.h"
#include "internal/rt/ptr.h"
#include "internal/rt/record.h"
#include "internal/rt/scalar.h"
#include "internal/rt/slice.h"
#include "internal/rt/type.h"
#include "internal/rt/typeof.h"
#include "internal/rt/value.h"
