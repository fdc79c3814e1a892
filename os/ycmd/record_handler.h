// The handler of a command built from a handler method of a record.
#pragma once

#include <string>

#include "internal/rt/any.h"
#include "internal/rt/method.h"
#include "os/ycmd/command.h"

namespace ycmd {

// On each run: fills a new input record from the parser's options, the
// positional texts and the field defaults, validates it and calls method on
// self (a pointer to the record) with it; the method's output is the value.
FuncWithValue RecordHandler(rt::Any self, const rt::Method* method, std::string command_name,
                            rt::Slice<Argument> arguments);

}  // namespace ycmd
