#include "os/ybuild/decode.h"

#include "encoding/ybase64/ybase64.h"
#include "internal/intlog/intlog.h"
#include "internal/json/json.h"
#include "os/ybuild/ybuild.h"

// The link step of a build that stamps its information defines this
// symbol; without it the weak empty definition stands.
extern "C" [[gnu::weak]] const char yx_build_text[] = "";

namespace ybuild::detail {

std::string_view LinkedText() { return yx_build_text; }

rt::AnyMap Decode(std::string_view text) {
  rt::AnyMap data = rt::AnyMap::Make();
  if (text.empty()) {
    intlog::Print(rt::Background(), "no build variables");
    return data;
  }
  auto [bytes, err] = ybase64::DecodeString(text);
  if (err) {
    intlog::Printf(rt::Background(), "%+v", err);
    return data;
  }
  if (rt::error json_err = json::UnmarshalUseNumber(bytes, &data)) {
    intlog::Printf(rt::Background(), "%+v", json_err);
  }
  if (data.IsNil()) data = rt::AnyMap::Make();
  data.Set("yxVersion", std::string(kVersion));
  data.Set("goVersion", std::string("gcc " __VERSION__));
  intlog::Printf(rt::Background(), "build variables: %+v", data);
  return data;
}

}  // namespace ybuild::detail
