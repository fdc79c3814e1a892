// The text, JSON and copy forms of a List.
#include <mutex>
#include <shared_mutex>

#include "container/ylist/ylist.h"
#include "internal/deepcopy/deepcopy.h"
#include "internal/json/json.h"
#include "util/yconv/yconv.h"

namespace ylist {

std::string List::Join(std::string_view sep) const {
  std::shared_lock lock(mu_);
  std::string out;
  if (!list_) return out;
  // Counts the elements still to come, so sep follows all but the last: with three elements it
  // drops to 2, 1, 0 and sep is written twice.
  std::size_t left = list_->Len();
  list_->Walk(false, [&](const Element& e) {
    out += yconv::String(e.Value());
    if (--left > 0) out += sep;
    return true;
  });
  return out;
}

// Takes no lock here, since Join takes it.
std::string List::String() const { return "[" + Join(",") + "]"; }

rt::Result<rt::Bytes> List::MarshalJSON() const { return json::Marshal(FrontAll()); }

rt::error List::UnmarshalJSON(const rt::Bytes& b) {
  std::unique_lock lock(mu_);
  (void)Storage();
  rt::AnyList values;
  // Decoding goes into a separate list first, so an error returns before any value is appended.
  if (rt::error err = json::UnmarshalUseNumber(b, &values)) return err;
  Append(values);
  return nullptr;
}

rt::error List::UnmarshalValue(const rt::Any& v) {
  std::unique_lock lock(mu_);
  (void)Storage();
  const std::string* text = v.As<std::string>();
  const rt::Bytes* bytes = v.As<rt::Bytes>();
  if (!text && !bytes) {
    Append(yconv::Interfaces(v));
    return nullptr;
  }
  rt::AnyList values;
  rt::error err = json::UnmarshalUseNumber(bytes ? *bytes : rt::BytesOf(*text), &values);
  // Appended before err is returned, so values decoded ahead of a failure are kept.
  Append(values);
  return err;
}

rt::Any List::DeepCopy() const {
  std::shared_lock lock(mu_);
  if (!list_) return nullptr;
  // Values and not FrontAll, because the lock is already held. The result is separate from the
  // nodes, so the loop below replaces no value in this list.
  rt::AnyList values = Values(false);
  for (rt::Any& v : values) v = deepcopy::Copy(v);
  return NewFrom(values, mu_.IsSafe());
}

}  // namespace ylist
