// A logger that writes only to a text stream of its own, for the tests.
#pragma once

#include <sstream>
#include <string>

#include "os/ylog/ylog.h"

namespace ylogtest {

struct Captured {
  Captured() : log(ylog::New()) { log->SetWriter(&out); }
  rt::Ptr<ylog::Logger> log;
  std::ostringstream out;
  // What was written since the last call.
  std::string Take() {
    std::string s = out.str();
    out.str("");
    return s;
  }
};

}  // namespace ylogtest
