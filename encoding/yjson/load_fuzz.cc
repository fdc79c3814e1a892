// Any bytes load as some format or fail without harm, and a loaded
// document writes itself out in every format without harm.
#include <cstdint>

#include "encoding/yjson/yjson.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto [j, err] = yjson::LoadContent(rt::BytesOf(std::string_view(reinterpret_cast<const char*>(data), size)));
  if (err) return 0;
  (void)j->ToJson();
  (void)j->ToYaml();
  (void)j->ToToml();
  (void)j->ToXml();
  (void)j->ToIni();
  (void)j->ToProperties();
  (void)j->Get("a.0.b");
  return 0;
}
