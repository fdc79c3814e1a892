#include "database/ydb/tx_finish.h"

#include <exception>
#include <string>

#include "errors/yerror/yerror.h"
#include "internal/rt/panic.h"

namespace ydb::detail {

namespace {

// A function's error whose rollback failed as well. It is the function's
// error in text (first), code, chain and stack, and names the rollback's
// failure after it.
class rollbackFailedError final : public rt::ErrorBase,
                                  public yerror::ICode,
                                  public yerror::IStack,
                                  public yerror::IUnwrap {
 public:
  rollbackFailedError(rt::error err, rt::error rollback) : err_(std::move(err)), rollback_(std::move(rollback)) {}

  std::string Error() const override { return err_->Error() + "; rollback failed: " + rollback_->Error(); }
  ycode::Code Code() const override { return yerror::Code(err_); }
  std::string Stack() const override { return yerror::Stack(err_); }
  rt::error Unwrap() const override { return err_; }

 private:
  rt::error err_;
  rt::error rollback_;
};

// A thrown value as an error: an error with a stack as it is, any other
// value by its "%+v" text.
rt::error ThrownError(const rt::Any& value) {
  if (rt::error err = value.AsError(); err && err.As<yerror::IStack>()) return err;
  return yerror::Newf("%+v", value);
}

}  // namespace

rt::error RunAndFinish(const rt::Ptr<TX>& tx, rt::Int depth, const rt::Context& ctx, const TXFunc& f) {
  rt::error err;
  try {
    err = f(ctx, tx);
  } catch (const rt::Panic& p) {
    err = ThrownError(p.value());
  } catch (const std::exception& x) {
    err = ThrownError(rt::Any(std::string(x.what())));
  }
  // Levels inside this one that f left open (their finish failed) end
  // with it.
  if (auto* core = dynamic_cast<TXCore*>(tx.get())) core->forgetLevelsAbove(depth);
  if (err) {
    if (rt::error rollback = tx->Rollback()) {
      return rt::error(std::make_shared<rollbackFailedError>(std::move(err), std::move(rollback)));
    }
    return err;
  }
  return tx->Commit();
}

}  // namespace ydb::detail
