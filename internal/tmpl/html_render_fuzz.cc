// Parses arbitrary text as an HTML mode template, escapes it and renders
// it: escaping errors are fine, crashes are not, and a template once
// escaped renders the same text every time.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "internal/tmpl/html_content.h"
#include "internal/tmpl/tmpl.h"

namespace {

// A value with markup of each kind the escapers treat apart.
const rt::Any& PageData() {
  static const rt::Any data = rt::AnyMap{
      {"x", "<script>alert(1)</script>"},
      {"u", "javascript:alert(1)"},
      {"h", tmpl::HTML{"<b>safe</b>"}},
      {"list", rt::AnyList{"</style>", rt::Any(), 1.5, tmpl::URL{"/a b"}}},
  };
  return data;
}

std::size_t Count(std::string_view text, std::string_view word) {
  std::size_t n = 0;
  for (std::size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // Calls and loop bodies are walked again for each nesting level (twice
  // per loop, as Go's escaper does): a few of them keep runs short.
  if (Count(text, "template") > 4 || Count(text, "range") > 6) return 0;
  rt::Ptr<tmpl::Template> t = tmpl::New("fuzz", tmpl::Mode::Html);
  if (t->Parse(text)) return 0;
  auto [out, err] = t->Execute(PageData());
  if (err) return 0;
  auto [again, err2] = t->Execute(PageData());
  if (err2 || again != out) __builtin_trap();
  return 0;
}
