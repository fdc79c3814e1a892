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
  rt::Any old = std::move(value_);
  value_ = value;
  return old;
}

rt::Ptr<Var> Var::Clone() const { return New(Val(), IsSafe()); }

rt::Ptr<Var> Var::Copy() const { return New(deepcopy::Copy(Val()), IsSafe()); }

rt::Result<rt::Bytes> Var::MarshalJSON() const { return json::Marshal(Val()); }

rt::error Var::UnmarshalJSON(const rt::Bytes& data) {
  rt::Any decoded;
  if (rt::error err = json::UnmarshalUseNumber(data, &decoded)) return err;
  Set(decoded);
  return nullptr;
}

rt::error Var::UnmarshalValue(const rt::Any& value) {
  Set(value);
  return nullptr;
}

bool Var::IsNil() const { return empty::IsNil(Val()); }
bool Var::IsEmpty() const { return empty::IsEmpty(Val()); }
bool Var::IsInt() const { return utils::IsInt(Val()); }
bool Var::IsUint() const { return utils::IsUint(Val()); }
bool Var::IsFloat() const { return utils::IsFloat(Val()); }
bool Var::IsSlice() const { return utils::IsSlice(Val()); }
bool Var::IsMap() const { return utils::IsMap(Val()); }
bool Var::IsStruct() const { return utils::IsStruct(Val()); }

}  // namespace yvar
