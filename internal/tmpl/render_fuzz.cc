// Parses arbitrary text as a template and renders what parses over data
// with lists, maps, texts and numbers: errors are fine, crashes are not.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "internal/rt/panic.h"
#include "internal/tmpl/tmpl.h"

namespace {

const rt::Any& Data() {
  static const rt::Any data = [] {
    rt::AnyMap m = rt::AnyMap::Make();
    m.Set("a", rt::Int(1));
    m.Set("s", std::string("<x>&'\""));
    m.Set("l", rt::AnyList{rt::Int(1), 2.5, std::string("b"), rt::Any(), true});
    rt::AnyMap inner = rt::AnyMap::Make();
    inner.Set("k", rt::AnyList{});
    m.Set("m", inner);
    return rt::Any(m);
  }();
  return data;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // Templates that call each other twice per level render for as long as
  // two to the number of levels, in Go too: a few calls keep runs short.
  std::size_t calls = 0;
  for (std::size_t at = text.find("template"); at != std::string_view::npos; at = text.find("template", at + 1)) ++calls;
  if (calls > 4) return 0;
  rt::Ptr<tmpl::Template> t = tmpl::New("fuzz");
  if (t->Parse(text)) return 0;
  auto [out, err] = t->Execute(Data());
  (void)out;
  (void)err;
  return 0;
}
