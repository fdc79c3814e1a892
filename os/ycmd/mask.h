// Secrets left out of what the debug log shows of a command's input.
#pragma once

#include "internal/rt/any.h"

namespace ycmd {

// A copy of values in which every value under a key that holds pass,
// password, secret, token or link (case and symbols ignored) is masked, and
// so is the password of every text shaped like a link
// ("mysql:root:pw@tcp(host)/db", "scheme://user:pw@host").
rt::AnyMap MaskSecrets(const rt::AnyMap& values);

}  // namespace ycmd
