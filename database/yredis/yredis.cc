#include "database/yredis/yredis.h"

namespace yredis {

namespace {

struct State {
  ymap::StrAnyMap configs{true};
  ymap::StrAnyMap instances{true};
  std::string_view missing_adapter =
      "redis adapter is not set, missing configuration or adapter register? possible reference: "
      "https://github.com/yondo/yx#database-drivers";
};

// Made on first use, never destroyed.
State& Get() {
  static State* state = new State();
  return *state;
}

}  // namespace

void Init() { (void)Get(); }

ymap::StrAnyMap& Configs() { return Get().configs; }

ymap::StrAnyMap& Instances() { return Get().instances; }

std::string_view MissingAdapterMessage() { return Get().missing_adapter; }

}  // namespace yredis
