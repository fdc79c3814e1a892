/*
 * Builds documents from values and answers reads on them. Text goes to the loaders, other data is
 * converted to maps and lists, and Builder::Adopt wraps the result. Reads look up a pattern under
 * the shared lock and wrap what they find in a Var; the getters that return documents feed that
 * value back into New. The settings and the Unmarshal methods replace state under the exclusive
 * lock.
 */
#include <mutex>
#include <shared_mutex>

#include "encoding/yjson/loading.h"
#include "encoding/yjson/yjson.h"
#include "internal/rt/type.h"
#include "internal/rt/value.h"
#include "util/yutil/yutil.h"

namespace yjson {
namespace {

// A record's Val hook: a method "Val" taking nothing and giving any value.
bool CallVal(const rt::Any& data, rt::Any* out) {
  // The lookup is by exact signature, so a Val method that returns some other type does not count
  // as the hook.
  const auto val = rt::FindMethod<rt::Any()>(data.type(), "Val");
  if (!val) return false;
  *out = val(data.data());
  return true;
}

// Stops at a null pointer, whose kind stays Ptr; TreeValue then keeps such data as it is.
rt::Value Deref(rt::Value v) {
  while (v.IsValid() && v.kind() == rt::Kind::Ptr && !v.IsNil()) v = v.Elem();
  return v;
}

// What the document holds for data that is not text.
rt::Any TreeValue(const rt::Any& data, const Options& options, bool* again) {
  const rt::Value v = Deref(rt::Value::Of(data));
  if (!v.IsValid()) return data;
  switch (v.kind()) {
    case rt::Kind::Slice: case rt::Kind::Array:
      if (data.Is<rt::AnyList>()) return data;
      return yconv::Interfaces(data);
    // Empty tags are passed as an empty list, not as a list holding one empty tag.
    case rt::Kind::Map: return yconv::MapDeep(data, options.Tags.empty() ? rt::Strings{} : rt::Strings{options.Tags});
    case rt::Kind::Struct: {
      if (v.type()->hooks.IsZero) return data;  // time values stay as they are
      rt::Any replaced;
      // The replacement can be text or another record, so the flag sends it through the caller's
      // loop again.
      if (CallVal(data, &replaced)) {
        *again = true;
        return replaced;
      }
      return yconv::MapDeep(data, options.Tags.empty() ? rt::Strings{} : rt::Strings{options.Tags});
    }
    default: return data;
  }
}

}  // namespace

JsonPtr detail::Builder::Adopt(rt::Any root, bool safe) {
  JsonPtr j = rt::New<Json>();
  j->root_ = std::move(root);
  // Without safe, mu_ stays as the constructor left it.
  if (safe) j->mu_ = rwmutex::Create(true);
  return j;
}

JsonPtr NewWithOptions(const rt::Any& data, const Options& options) {
  rt::Any value = data;
  // Runs until a value needs no further replacing. A record whose Val gives the text {"a":1} takes
  // two rounds: the first swaps the record for the text, the second loads the text as a map.
  for (;;) {
    if (value.Is<std::string>() || value.Is<rt::Bytes>()) {
      auto [loaded, err] = detail::LoadWithOptions(yconv::Bytes(value), options);
      // Text that does not load is no error here: the loop ends and the document holds the text
      // itself, as with "just words".
      if (!err) return loaded;
      break;
    }
    bool again = false;
    value = TreeValue(value, options, &again);
    if (!again) break;
  }
  return detail::Builder::Adopt(std::move(value), options.Safe);
}

JsonPtr NewWithTag(const rt::Any& data, std::string_view tags, bool safe) {
  Options options;
  options.Tags = std::string(tags);
  options.Safe = safe;
  return NewWithOptions(data, options);
}

JsonPtr New(const rt::Any& data, bool safe) { return NewWithTag(data, "json", safe); }

rt::Any Json::Interface() const {
  std::shared_lock lock(mu_);
  return root_;
}

rt::Ptr<yvar::Var> Json::Var() const { return yvar::New(Interface()); }

bool Json::IsNil() const {
  std::shared_lock lock(mu_);
  return root_.IsNil();
}

rt::Ptr<yvar::Var> Json::Get(std::string_view pattern) const {
  std::shared_lock lock(mu_);
  const rt::Any* found = violence_ ? FindViolently(pattern) : Find(pattern);
  // A null pointer means the path was not found; Contains and the overload with a default both
  // rest on this.
  return found ? yvar::New(*found) : rt::Ptr<yvar::Var>();
}

rt::Ptr<yvar::Var> Json::Get(std::string_view pattern, const rt::Any& def) const {
  // An empty pattern gives a null pointer even when a default is passed. Otherwise def stands in
  // only for a missing path, not for a value that is found but empty.
  if (pattern.empty()) return rt::Ptr<yvar::Var>();
  rt::Ptr<yvar::Var> found = Get(pattern);
  return found ? found : yvar::New(def);
}

bool Json::Contains(std::string_view pattern) const { return static_cast<bool>(Get(pattern)); }

rt::Int Json::Len(std::string_view pattern) const {
  std::shared_lock lock(mu_);
  const rt::Any* found = violence_ ? FindViolently(pattern) : Find(pattern);
  // A missing path and a value that is neither map nor list both give -1, so 0 means an empty map
  // or list.
  if (!found) return -1;
  if (found->Is<rt::AnyMap>()) return static_cast<rt::Int>(found->Get<rt::AnyMap>().Len());
  if (found->Is<rt::AnyList>()) return static_cast<rt::Int>(found->Get<rt::AnyList>().Len());
  return -1;
}

JsonPtr Json::GetJson(std::string_view pattern) const {
  const rt::Ptr<yvar::Var> v = Get(pattern);
  // A missing path gives a document around nil, not a null pointer. Since the value passes through
  // New, text stored at the path is loaded too: {"a":1} held as text becomes a map.
  return New(v ? v->Val() : rt::Any());
}

JsonPtr Json::GetJson(std::string_view pattern, const rt::Any& def) const {
  const rt::Ptr<yvar::Var> v = Get(pattern, def);
  return New(v ? v->Val() : rt::Any());
}

namespace {

rt::Slice<JsonPtr> JsonsOf(const rt::Ptr<yvar::Var>& v) {
  const rt::AnyList list = v ? v->Interfaces() : rt::AnyList();
  // A missing path and an empty list look the same to the caller: both give an empty slice.
  if (list.Empty()) return {};
  rt::Slice<JsonPtr> out = rt::Slice<JsonPtr>::Make(0, list.Len());
  for (const rt::Any& item : list) out.Append(New(item));
  return out;
}

rt::Map<std::string, JsonPtr> JsonMapOf(const rt::Ptr<yvar::Var>& v) {
  const rt::AnyMap m = v ? v->Map() : rt::AnyMap();
  if (m.Empty()) return {};
  auto out = rt::Map<std::string, JsonPtr>::Make(m.Len());
  // Each item becomes a document of its own through New, with the "json" tag.
  for (const auto& [k, item] : m) out.Set(k, New(item));
  return out;
}

}  // namespace

rt::Slice<JsonPtr> Json::GetJsons(std::string_view pattern) const { return JsonsOf(Get(pattern)); }
rt::Slice<JsonPtr> Json::GetJsons(std::string_view pattern, const rt::Any& def) const {
  return JsonsOf(Get(pattern, def));
}
rt::Map<std::string, JsonPtr> Json::GetJsonMap(std::string_view pattern) const { return JsonMapOf(Get(pattern)); }
rt::Map<std::string, JsonPtr> Json::GetJsonMap(std::string_view pattern, const rt::Any& def) const {
  return JsonMapOf(Get(pattern, def));
}

// The shared lock is held only while Interface reads the root; the conversion runs after it is
// released.
rt::AnyMap Json::Map() const { return Var()->Map(); }

rt::AnyList Json::Array() const { return Var()->Interfaces(); }

rt::error Json::Scan(const yconv::Pointer& pointer, const yconv::KeyMapping& mapping) const {
  return Var()->Scan(pointer, mapping);
}

void Json::Dump() const {
  std::shared_lock lock(mu_);
  // A document without a value prints nothing.
  if (!root_.IsNil()) yutil::Dump(root_);
}

void Json::SetSplitChar(char c) {
  // Append reads split_ under the shared lock, so changing it needs the exclusive one.
  std::unique_lock lock(mu_);
  split_ = c;
}

void Json::SetViolenceCheck(bool enabled) {
  std::unique_lock lock(mu_);
  violence_ = enabled;
}

// The other document is not locked and loses its tree; both callers pass one they have just built
// and do not use again.
void Json::TakeOver(Json& other) {
  std::unique_lock lock(mu_);
  root_ = std::move(other.root_);
  split_ = other.split_;
  violence_ = other.violence_;
  mu_ = other.mu_;
}

rt::error Json::UnmarshalJSON(const rt::Bytes& data) {
  Options options;
  options.Type = std::string(ContentTypeJson);
  // Numbers keep their written digits, so 1.50 is written out again as 1.50.
  options.StrNumber = true;
  auto [loaded, err] = detail::LoadWithOptions(data, options);
  // Loading went into a separate document, so a failure leaves this one as it was.
  if (err) return err;
  TakeOver(*loaded);
  return nullptr;
}

rt::error Json::UnmarshalValue(const rt::Any& value) {
  Options options;
  options.StrNumber = true;
  // Text that does not load is held as plain text, so this method has no failure to return.
  TakeOver(*NewWithOptions(value, options));
  return nullptr;
}

// A document without a value gives empty text; otherwise a failing encode throws.
std::string Json::String() const { return IsNil() ? std::string() : MustToJsonString(); }

}  // namespace yjson
