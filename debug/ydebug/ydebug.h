// Caller inspection: the first call-stack frame outside given source files,
// and a numbered stack text.
//
//   auto [function, path, line] = ydebug::Caller();   // who called us
//   std::string s = ydebug::StackWithFilter("/internal/intlog");
//
// Frames are left out (filtered) when their file is unknown, is one of this
// package's own files, contains one of the given filter texts, or lies in
// the tool-chain root. Searches look at most 1000 frames deep.
#pragma once

#include <string>
#include <string_view>

#include "internal/rt/slice.h"

namespace ydebug {

struct CallerInfo {
  std::string function;  // "unknown" when the frame has no function name
  std::string path;
  int line = -1;
};

// The first unfiltered frame at or beyond the first unfiltered frame plus
// skip; {"", "", -1} when there is none.
CallerInfo CallerWithFilter(const rt::Strings& filters, int skip = 0);
CallerInfo Caller(int skip = 0);
// The file path of Caller().
std::string CallerFilePath();

// The unfiltered frames from the first unfiltered one plus skip outward,
// each as "N.  function\n    path:line\n" (one blank after "N." from 10 on).
std::string StackWithFilters(const rt::Strings& filters, int skip = 0);
std::string StackWithFilter(std::string_view filter, int skip = 0);

}  // namespace ydebug
