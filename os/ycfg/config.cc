// The operations of a configuration object.
#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/command/command.h"
#include "internal/rt/panic.h"
#include "internal/utils/keys.h"
#include "os/ycfg/ycfg.h"
#include "os/yenv/yenv.h"

namespace ycfg {
namespace {

yvar::Var Or(const rt::Any& value, const rt::Any& def) { return yvar::Var(value.IsNil() ? def : value); }

template <class T>
T OrThrow(rt::Result<T> result) {
  if (result.err) rt::Throw(result.err);
  return std::move(result.value);
}

// Get without defaults, a missing configuration counting as no value;
// with no value, what fallback gives when it is not nil, else def.
template <class F>
rt::Result<yvar::Var> GetOr(const Config& config, const rt::Context& ctx, std::string_view pattern,
                            const rt::Any& def, const F& fallback) {
  auto [value, err] = config.GetAdapter()->Get(ctx, pattern);
  if (err && yerror::Code(err) != ycode::CodeNotFound) return {yvar::Var(), err};
  if (err || value.IsNil()) value = fallback();
  return {Or(value, def), nullptr};
}

// The environment variable of the pattern when it is set, also to "".
rt::Any FromEnv(std::string_view pattern) {
  rt::Ptr<yvar::Var> env = yenv::Get(utils::FormatEnvKey(pattern));
  return env ? env->Val() : rt::Any();
}

// The command-line option of the pattern when it is not empty.
rt::Any FromCmd(std::string_view pattern) {
  std::string opt = command::GetOpt(utils::FormatCmdKey(pattern));
  return opt.empty() ? rt::Any() : rt::Any(std::move(opt));
}

}  // namespace

rt::Result<yvar::Var> Config::Get(const rt::Context& ctx, std::string_view pattern, const rt::Any& def) const {
  auto [value, err] = adapter_->Get(ctx, pattern);
  if (err) return {yvar::Var(), err};
  return {Or(value, def), nullptr};
}

yvar::Var Config::MustGet(const rt::Context& ctx, std::string_view pattern, const rt::Any& def) const {
  return OrThrow(Get(ctx, pattern, def));
}

rt::Result<yvar::Var> Config::GetWithEnv(const rt::Context& ctx, std::string_view pattern,
                                         const rt::Any& def) const {
  return GetOr(*this, ctx, pattern, def, [&] { return FromEnv(pattern); });
}

yvar::Var Config::MustGetWithEnv(const rt::Context& ctx, std::string_view pattern, const rt::Any& def) const {
  return OrThrow(GetWithEnv(ctx, pattern, def));
}

rt::Result<yvar::Var> Config::GetWithCmd(const rt::Context& ctx, std::string_view pattern,
                                         const rt::Any& def) const {
  return GetOr(*this, ctx, pattern, def, [&] { return FromCmd(pattern); });
}

yvar::Var Config::MustGetWithCmd(const rt::Context& ctx, std::string_view pattern, const rt::Any& def) const {
  return OrThrow(GetWithCmd(ctx, pattern, def));
}

rt::AnyMap Config::MustData(const rt::Context& ctx) const { return OrThrow(Data(ctx)); }

}  // namespace ycfg
