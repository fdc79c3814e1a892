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

const rt::Any kNoDefault{};

yvar::Var Or(const rt::Any& value, const rt::Any& def) { return yvar::Var(value.IsNil() ? def : value); }

template <class T>
T OrThrow(rt::Result<T> result) {
  if (result.err) rt::Throw(result.err);
  return std::move(result.value);
}

// Get without defaults, a missing configuration counting as no value.
rt::Result<rt::Any> Lookup(const Config& config, const rt::Context& ctx, std::string_view pattern) {
  auto [value, err] = config.GetAdapter()->Get(ctx, pattern);
  if (err && yerror::Code(err) == ycode::CodeNotFound) return {rt::Any(), nullptr};
  return {std::move(value), err};
}

}  // namespace

rt::Result<yvar::Var> Config::Get(const rt::Context& ctx, std::string_view pattern) const {
  return Get(ctx, pattern, kNoDefault);
}

rt::Result<yvar::Var> Config::Get(const rt::Context& ctx, std::string_view pattern, const rt::Any& def) const {
  auto [value, err] = adapter_->Get(ctx, pattern);
  if (err) return {yvar::Var(), err};
  return {Or(value, def), nullptr};
}

yvar::Var Config::MustGet(const rt::Context& ctx, std::string_view pattern) const {
  return OrThrow(Get(ctx, pattern));
}

yvar::Var Config::MustGet(const rt::Context& ctx, std::string_view pattern, const rt::Any& def) const {
  return OrThrow(Get(ctx, pattern, def));
}

rt::Result<yvar::Var> Config::GetWithEnv(const rt::Context& ctx, std::string_view pattern) const {
  return GetWithEnv(ctx, pattern, kNoDefault);
}

rt::Result<yvar::Var> Config::GetWithEnv(const rt::Context& ctx, std::string_view pattern,
                                         const rt::Any& def) const {
  auto [value, err] = Lookup(*this, ctx, pattern);
  if (err) return {yvar::Var(), err};
  if (!value.IsNil()) return {yvar::Var(value), nullptr};
  if (rt::Ptr<yvar::Var> env = yenv::Get(utils::FormatEnvKey(pattern))) return {yvar::Var(env->Val()), nullptr};
  return {yvar::Var(def), nullptr};
}

yvar::Var Config::MustGetWithEnv(const rt::Context& ctx, std::string_view pattern) const {
  return OrThrow(GetWithEnv(ctx, pattern));
}

yvar::Var Config::MustGetWithEnv(const rt::Context& ctx, std::string_view pattern, const rt::Any& def) const {
  return OrThrow(GetWithEnv(ctx, pattern, def));
}

rt::Result<yvar::Var> Config::GetWithCmd(const rt::Context& ctx, std::string_view pattern) const {
  return GetWithCmd(ctx, pattern, kNoDefault);
}

rt::Result<yvar::Var> Config::GetWithCmd(const rt::Context& ctx, std::string_view pattern,
                                         const rt::Any& def) const {
  auto [value, err] = Lookup(*this, ctx, pattern);
  if (err) return {yvar::Var(), err};
  if (!value.IsNil()) return {yvar::Var(value), nullptr};
  if (std::string opt = command::GetOpt(utils::FormatCmdKey(pattern)); !opt.empty()) {
    return {yvar::Var(rt::Any(std::move(opt))), nullptr};
  }
  return {yvar::Var(def), nullptr};
}

yvar::Var Config::MustGetWithCmd(const rt::Context& ctx, std::string_view pattern) const {
  return OrThrow(GetWithCmd(ctx, pattern));
}

yvar::Var Config::MustGetWithCmd(const rt::Context& ctx, std::string_view pattern, const rt::Any& def) const {
  return OrThrow(GetWithCmd(ctx, pattern, def));
}

rt::AnyMap Config::MustData(const rt::Context& ctx) const { return OrThrow(Data(ctx)); }

}  // namespace ycfg
