// Uses a few packages the way an application would, and prints what they
// give, so the caller can compare it.
#include <cstdio>

#include "errors/yerror/yerror.h"
#include "text/ystr/ystr.h"
#include "util/yconv/yconv.h"

int main() {
  rt::error err = yerror::Newf("user %q not found", ystr::CaseCamel("user_name"));
  std::printf("%s %lld\n", err->Error().c_str(), static_cast<long long>(yconv::Int("42")));
  return 0;
}
