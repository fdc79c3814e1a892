// Internal utilities shared by the framework packages.
#pragma once

#include "internal/utils/keys.h"
#include "internal/utils/kinds.h"
#include "internal/utils/text.h"
