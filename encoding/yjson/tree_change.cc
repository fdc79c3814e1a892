/*
 * Writes to and removes from the document tree along pattern segments. A write takes two passes:
 * CheckSetPath walks the path without touching the tree and predicts what SetPath would find or
 * create, then SetPath makes the change and has no way to report an error. The two must therefore
 * agree on when a value is kept, replaced or created. RemovePath needs no check beforehand,
 * because it returns before it deletes anything when the path breaks off.
 */
#include <string>

#include "encoding/yjson/tree.h"
#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/utils/text.h"

namespace yjson::detail {
namespace {

// The largest list index a write may use: a lone pattern must not make a
// document allocate without bound.
constexpr std::int64_t kMaxIndex = 1 << 24;

// The index of a numeric segment for making a list: 0 when it is no
// integer.
std::size_t MakingIndex(std::string_view segment) {
  std::int64_t index = 0;
  return ListIndex(segment, &index) ? static_cast<std::size_t>(index) : 0;
}

rt::Any NewContainer(std::string_view next) {
  // The list is made long enough for the coming index, so the next step finds its place already
  // there: "5" gives six null elements.
  if (utils::IsNumeric(next)) return rt::AnyList::Make(MakingIndex(next) + 1);
  return rt::AnyMap::Make();
}

void Lengthen(rt::AnyList& list, std::size_t len) {
  while (list.Len() < len) list.Append(rt::Any());
}

rt::error NotAnInteger(std::string_view segment) {
  return yerror::WrapCodef(ycode::CodeInvalidParameter,
                           yerror::Newf("strconv.Atoi: parsing %q: invalid syntax", segment),
                           "convert segment %q to an integer failed", segment);
}

// What a segment meets while a write is checked: a value already in the
// tree, or one the write would make.
enum class Meets { kValue, kNewMap, kNewList, kNothing };

}  // namespace

rt::error CheckSetPath(const rt::Any& root, const std::vector<std::string_view>& segments, std::string_view pattern) {
  // A segment can count as numeric and still be no integer, as "-" does. Where a list is certain
  // to be indexed that is an error; elsewhere it passes, and MakingIndex later turns it into 0.
  auto check_index = [&](std::string_view segment, bool must_be_integer) -> rt::error {
    std::int64_t index = 0;
    if (!ListIndex(segment, &index)) return must_be_integer ? NotAnInteger(segment) : nullptr;
    // The limit itself is allowed, so a list can grow to 16777217 elements.
    if (index < 0 || index > kMaxIndex) {
      return yerror::NewCodef(ycode::CodeInvalidParameter,
                              "list index %q of pattern %q is outside the indexes 0 to %d", segment, pattern, kMaxIndex);
    }
    return nullptr;
  };
  const rt::Any* value = &root;
  // The first segment is read without a test, so segments must not be empty. An empty root counts
  // as the container SetPath would create for it.
  Meets meets = root.IsNil() ? (utils::IsNumeric(segments[0]) ? Meets::kNewList : Meets::kNewMap) : Meets::kValue;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const std::string_view segment = segments[i];
    const bool last = i + 1 == segments.size();
    const bool numeric = utils::IsNumeric(segment);
    const bool next_numeric = !last && utils::IsNumeric(segments[i + 1]);
    if (meets == Meets::kValue && value->Is<rt::AnyMap>()) {
      value = value->Get<rt::AnyMap>().Find(std::string(segment));
      // A missing key is judged by the segment after it, the same choice NewContainer makes.
      meets = value ? Meets::kValue : (next_numeric ? Meets::kNewList : Meets::kNewMap);
    } else if (meets == Meets::kNewMap) {
      meets = next_numeric ? Meets::kNewList : Meets::kNewMap;
    } else if (meets == Meets::kNewList || (meets == Meets::kValue && value->Is<rt::AnyList>())) {
      if (!numeric) {
        // SetPath puts a new map in place of a list met by a key, so nothing that was below the
        // list matters any more.
        meets = Meets::kNothing;
        continue;
      }
      if (rt::error err = check_index(segment, true)) return err;
      std::int64_t index = 0;
      ListIndex(segment, &index);
      const bool inside = meets == Meets::kValue && static_cast<std::uint64_t>(index) < value->Get<rt::AnyList>().Len();
      if (inside) {
        value = &value->Get<rt::AnyList>()[static_cast<std::size_t>(index)];
        // SetPath replaces an element that is not a list when a numeric segment follows, so that
        // segment must be checked as an index into a new list.
        meets = next_numeric && !value->Is<rt::AnyList>() ? Meets::kNewList : Meets::kValue;
      } else {
        meets = next_numeric ? Meets::kNewList : Meets::kNewMap;
      }
    } else {  // nothing, or a scalar: replaced by a list or a map
      if (numeric) {
        if (rt::error err = check_index(segment, false)) return err;
      }
      meets = Meets::kNothing;
    }
  }
  return nullptr;
}

void SetPath(rt::Any& root, const std::vector<std::string_view>& segments, const rt::Any& value) {
  if (root.IsNil()) root = utils::IsNumeric(segments[0]) ? rt::Any(rt::AnyList::Make(0)) : rt::Any(rt::AnyMap::Make());
  rt::Any* slot = &root;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const std::string segment(segments[i]);
    const bool last = i + 1 == segments.size();
    const std::string_view next = last ? std::string_view() : segments[i + 1];
    if (slot->Is<rt::AnyMap>()) {
      // A map value can itself be null; it gets a real map before entries are stored.
      if (slot->Get<rt::AnyMap>().IsNil()) *slot = rt::AnyMap::Make();
      const rt::AnyMap m = slot->Get<rt::AnyMap>();
      if (last) {
        m.Set(segment, value);
        return;
      }
      rt::Any* child = m.Find(segment);
      if (!child) {
        child = &m.Ref(segment);
        *child = NewContainer(next);
      }
      slot = child;
      continue;
    }
    if (slot->Is<rt::AnyList>() && utils::IsNumeric(segment)) {
      rt::AnyList list = slot->Get<rt::AnyList>();
      const std::size_t index = MakingIndex(segment);
      // For {"a":[1]} and "a.3", the list grows from one element to four and places 1 and 2 stay
      // null.
      if (index >= list.Len()) {
        Lengthen(list, index + 1);
        // The element is filled through the local handle, then the longer list is stored back,
        // since the slot still holds the old length.
        if (!last) list[index] = NewContainer(next);
        *slot = list;
      } else if (!last && utils::IsNumeric(next) && !list[index].Is<rt::AnyList>()) {
        list[index] = NewContainer(next);
      }
      if (last) {
        list[index] = value;
        return;
      }
      // The pointer outlives the local handle because list handles share their elements.
      slot = &list[index];
      continue;
    }
    // A list met by a key, nothing or a scalar: replaced where it stands.
    if (utils::IsNumeric(segment) && !slot->Is<rt::AnyList>()) {
      const std::size_t index = MakingIndex(segment);
      rt::AnyList list = rt::AnyList::Make(index + 1);
      *slot = list;
      if (last) {
        list[index] = value;
        return;
      }
      slot = &list[index];
      continue;
    }
    // The old list or scalar is dropped whole: setting "a.b" to 2 in {"a":[1,2]} leaves
    // {"a":{"b":2}}.
    const rt::AnyMap m = rt::AnyMap::Make();
    *slot = m;
    if (last) {
      m.Set(segment, value);
      return;
    }
    // Ref creates the entry empty; the next turn meets that empty value and puts a list or a map
    // there, depending on its own segment.
    slot = &m.Ref(segment);
  }
}

rt::error RemovePath(rt::Any& root, const std::vector<std::string_view>& segments) {
  // Even when there is nothing to remove, an empty root becomes a container, so removing "x"
  // leaves {}.
  if (root.IsNil()) root = utils::IsNumeric(segments[0]) ? rt::Any(rt::AnyList::Make(0)) : rt::Any(rt::AnyMap::Make());
  rt::Any* slot = &root;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const std::string_view segment = segments[i];
    const bool last = i + 1 == segments.size();
    if (slot->Is<rt::AnyMap>()) {
      const rt::AnyMap m = slot->Get<rt::AnyMap>();
      if (last) {
        m.Delete(std::string(segment));
        return nullptr;
      }
      slot = m.Find(std::string(segment));
      if (!slot) return nullptr;
      continue;
    }
    if (!slot->Is<rt::AnyList>() || !utils::IsNumeric(segment)) return nullptr;
    std::int64_t index = 0;
    if (!ListIndex(segment, &index)) return NotAnInteger(segment);
    rt::AnyList list = slot->Get<rt::AnyList>();
    // An integer outside the list names no element, so removal succeeds without a change, where a
    // write would be refused.
    if (index < 0 || static_cast<std::uint64_t>(index) >= list.Len()) return nullptr;
    const std::size_t at = static_cast<std::size_t>(index);
    if (last) {
      // Later elements move down one place, the last is emptied and the list is cut: removing
      // index 1 from [1,2,3] gives [1,3,null] and then [1,3].
      for (std::size_t j = at; j + 1 < list.Len(); ++j) list[j] = list[j + 1];
      list[list.Len() - 1] = rt::Any();
      *slot = list.Sub(0, list.Len() - 1);
      return nullptr;
    }
    if (utils::IsNumeric(segments[i + 1]) && !list[at].Is<rt::AnyList>()) return nullptr;
    slot = &list[at];
  }
  return nullptr;
}

}  // namespace yjson::detail
