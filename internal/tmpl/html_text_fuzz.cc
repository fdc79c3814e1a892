// Reading any template text in the HTML mode must not crash and must end;
// the escapers' results must hold none of the characters their context
// forbids.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "internal/tmpl/html_css.h"
#include "internal/tmpl/html_entity.h"
#include "internal/tmpl/html_escapers.h"
#include "internal/tmpl/html_js.h"
#include "internal/tmpl/html_transition.h"

namespace {

using tmpl::html::Context;

// The contexts a text may start in: the first byte of the input picks one.
Context StartContext(std::uint8_t pick) {
  // The low three bits of the pick choose the case, so byte 11 gives 3, a URL in a double-quoted
  // attribute. Picks divisible by 8 keep the default context.
  Context c;
  switch (pick % 8) {
    case 1: c.state = tmpl::html::State::kJS, c.element = tmpl::html::Element::kScript; break;
    case 2: c.state = tmpl::html::State::kCSS, c.element = tmpl::html::Element::kStyle; break;
    case 3: c.state = tmpl::html::State::kURL, c.delim = tmpl::html::Delim::kDoubleQuote, c.attr = tmpl::html::Attr::kURL; break;
    // With a delimiter set, the text takes the attribute path of ContextAfterText, which decodes
    // character references before reading it as script; case 1 takes the path for element content
    // instead.
    case 4: c.state = tmpl::html::State::kJS, c.delim = tmpl::html::Delim::kSingleQuote, c.attr = tmpl::html::Attr::kScript; break;
    case 5: c.state = tmpl::html::State::kAttr, c.delim = tmpl::html::Delim::kSpaceOrTagEnd; break;
    case 6: c.state = tmpl::html::State::kRCDATA, c.element = tmpl::html::Element::kTextarea; break;
    case 7: c.state = tmpl::html::State::kTag; break;
    default: break;
  }
  return c;
}

bool HasAny(std::string_view s, std::string_view chars) { return s.find_first_of(chars) != std::string_view::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte is spent on the context, so an input of one byte tests the empty text.
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string rewritten;
  bool changed = false;
  const Context c = tmpl::html::EscapeTextNode(StartContext(data[0]), text, &rewritten, &changed);
  // An error state must carry its error.
  if (c.state == tmpl::html::State::kError && !c.err) __builtin_trap();
  (void)c.String();

  if (HasAny(tmpl::html::EscapeHTML(text), "<>\"'")) __builtin_trap();
  for (bool normalize : {false, true}) {
    // Normalizing or not, the result must stay clear of the same characters, as it may land
    // between quotes or in url(...).
    const std::string url = tmpl::html::EscapeURL(text, normalize);
    if (HasAny(url, " <>\"'()\\")) __builtin_trap();
  }
  if (HasAny(tmpl::html::EscapeJSString(text), "<>\"'`\n")) __builtin_trap();
  if (HasAny(tmpl::html::EscapeJSRegexp(text), "<>\"'`\n")) __builtin_trap();
  if (HasAny(tmpl::html::EscapeCSS(text), "<>\"'(){};")) __builtin_trap();
  const std::string css = tmpl::html::FilterCSSValue(text);
  // A result equal to the failsafe constant is accepted as it stands; any other result must hold
  // none of the characters that could end or nest a CSS value.
  if (css != tmpl::html::kFilterFailsafe && HasAny(css, "\"'(){};\\/<>")) __builtin_trap();
  (void)tmpl::html::StripTags(text);
  (void)tmpl::html::UnescapeEntities(text);
  (void)tmpl::html::IsSafeURL(text);
  return 0;
}
