/*
 * Supplies the rules for items held as rt::Any, makes the shared set operations for Set from them
 * and builds such sets. NewFrom adds its items through AddItems, so a nil element goes in where
 * AddIfNotExist would refuse it.
 */
#include "container/yset/set_base_impl.h"
#include "container/yset/yset.h"
#include "text/ystr/ystr.h"

namespace yset {

namespace detail {

void AppendQuotedText(std::string& out, std::string_view text) {
  out += '"';
  // Each quote or backslash in the text gets a backslash before it, so the text stays one quoted
  // element.
  out += ystr::QuoteMeta(text, "\"\\");
  out += '"';
}

template <>
struct ItemRules<rt::Any> {
  static std::string Text(const rt::Any& item) { return yconv::String(item); }
  // Numeric texts bare, the others quoted.
  static void AppendQuoted(std::string& out, const rt::Any& item) {
    const std::string text = yconv::String(item);
    if (ystr::IsNumeric(text)) {
      out += text;
    } else {
      AppendQuotedText(out, text);
    }
  }
  static bool Refused(const rt::Any& item) { return item.IsNil(); }
  static rt::AnyList FromValue(const rt::Any& value) { return yconv::Interfaces(value); }
};

// Has to follow the specialization above, which the member bodies use.
template class SetBase<Set, rt::Any>;

}  // namespace detail

rt::Ptr<Set> New(bool safe) { return rt::New<Set>(safe); }

rt::Ptr<Set> NewFrom(const rt::Any& value, bool safe) {
  rt::Ptr<Set> set = New(safe);
  const rt::AnyList items = yconv::Interfaces(value);
  set->AddItems(std::span<const rt::Any>(items.begin(), items.end()));
  return set;
}

}  // namespace yset
