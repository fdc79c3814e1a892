/*
 * Stores the value and answers questions about it. The constructor puts it in value_ or, for a
 * safe Var, in cell_; from then on whether cell_ is set decides where Val, Set and Read go. Both
 * unmarshalling methods store through Set, so they work the same way in either form.
 */
#include "container/yvar/yvar.h"
#include "internal/deepcopy/deepcopy.h"
#include "internal/empty/empty.h"
#include "internal/json/json.h"
#include "internal/utils/kinds.h"

namespace yvar {

Var::Var(const rt::Any& value, bool safe) {
  if (safe) {
    cell_ = ytype::NewInterface(value);
  } else {
    value_ = value;
  }
}

rt::Any Var::Val() const { return cell_ ? cell_->Val() : value_; }

rt::Any Var::Set(const rt::Any& value) {
  if (cell_) return cell_->Set(value);
  // The old value is moved out before the new one overwrites it, so it can be returned.
  rt::Any old = std::move(value_);
  value_ = value;
  return old;
}

rt::Ptr<Var> Var::Clone() const { return New(Val(), IsSafe()); }

rt::Ptr<Var> Var::Copy() const { return New(Read(deepcopy::Copy), IsSafe()); }

rt::Result<rt::Bytes> Var::MarshalJSON() const { return Read(json::Marshal); }

rt::error Var::UnmarshalJSON(const rt::Bytes& data) {
  // Decoding goes into a local, so half-read text such as [1, does not reach the held value.
  rt::Any decoded;
  if (rt::error err = json::UnmarshalUseNumber(data, &decoded)) return err;
  Set(decoded);
  return nullptr;
}

rt::error Var::UnmarshalValue(const rt::Any& value) {
  Set(value);
  return nullptr;
}

bool Var::IsNil() const { return Read([](const rt::Any& v) { return empty::IsNil(v); }); }
bool Var::IsEmpty() const { return Read(empty::IsEmpty); }
bool Var::IsInt() const { return Read(utils::IsInt); }
bool Var::IsUint() const { return Read(utils::IsUint); }
bool Var::IsFloat() const { return Read(utils::IsFloat); }
bool Var::IsSlice() const { return Read(utils::IsSlice); }
bool Var::IsMap() const { return Read(utils::IsMap); }
bool Var::IsStruct() const { return Read(utils::IsStruct); }

}  // namespace yvar
