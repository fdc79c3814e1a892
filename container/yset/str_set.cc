/*
 * Supplies the rules for text items, makes the shared set operations for StrSet from them, and
 * adds the case-insensitive lookup and the constructors.
 */
#include "container/yset/set_base_impl.h"
#include "container/yset/yset.h"
#include "internal/utils/text.h"

namespace yset {

namespace detail {

void AppendQuotedText(std::string& out, std::string_view text);  // set.cc

template <>
struct ItemRules<std::string> {
  static const std::string& Text(const std::string& item) { return item; }
  // Every text quoted, numeric ones too.
  static void AppendQuoted(std::string& out, const std::string& item) { AppendQuotedText(out, item); }
  // Nothing is refused, so AddIfNotExist accepts the empty text as an item.
  static bool Refused(const std::string&) { return false; }
  static rt::Strings FromValue(const rt::Any& value) { return yconv::Strings(value); }
};

template class SetBase<StrSet, std::string>;

}  // namespace detail

bool StrSet::ContainsI(std::string_view text) const {
  std::shared_lock lock(mu_);
  // Compares item by item, since a hash lookup finds exact matches only. The cost grows with the
  // size of the set.
  for (const auto& entry : data_) {
    if (utils::EqualFold(entry.first, text)) return true;
  }
  return false;
}

rt::Ptr<StrSet> NewStrSet(bool safe) { return rt::New<StrSet>(safe); }

rt::Ptr<StrSet> NewStrSetFrom(const rt::Strings& items, bool safe) {
  rt::Ptr<StrSet> set = NewStrSet(safe);
  set->AddItems(std::span<const std::string>(items.begin(), items.end()));
  return set;
}

}  // namespace yset
