/*
 * Supplies the process-wide timer and the default options. The free functions forward their jobs
 * to one shared Timer, created on first use, and the default interval is read from configuration
 * once.
 */
#include <cstdint>
#include <limits>
#include <string>

#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/command/command.h"
#include "internal/json/parse.h"
#include "internal/rt/panic.h"
#include "os/ytimer/ytimer.h"

namespace ytimer {
namespace {

// yx.ytimer.interval: whole milliseconds, above 0.
ytime::Duration ReadDefaultInterval() {
  const std::string text = command::GetOptWithEnv("yx.ytimer.interval", "100");
  std::int64_t millis = 0;
  const json::detail::ParseStatus status = json::detail::ParseInt64(text, &millis);
  if (status != json::detail::ParseStatus::kOk) {
    rt::Throw(yerror::WrapCodef(ycode::CodeInvalidConfiguration, json::detail::NumError("Atoi", text, status),
                                "error converting string \"%s\" to int number", text));
  }
  // Dividing the limit keeps the multiplication below from overflowing a 64-bit integer. The
  // default "100" passes and becomes 100 milliseconds.
  if (millis <= 0 || millis > std::numeric_limits<std::int64_t>::max() / ytime::Millisecond) {
    rt::Throw(yerror::NewCodef(ycode::CodeInvalidConfiguration,
                               "invalid yx.ytimer.interval \"%s\": a tick must be above 0 milliseconds", text));
  }
  return ytime::Duration(millis * ytime::Millisecond);
}

const Timer& DefaultTimer() {
  // The timer is never deleted, so jobs still running at exit don't meet a destroyed object.
  static const Timer* const timer = new Timer(New());
  return *timer;
}

}  // namespace

TimerOptions DefaultOptions() {
  // A successful read is kept for the life of the process. If the read throws, the static stays
  // uninitialised and the next call reads the setting again.
  static const ytime::Duration interval = ReadDefaultInterval();
  return {.Interval = interval, .Quick = false};
}

Entry Add(const rt::Context& ctx, ytime::Duration interval, JobFunc job) {
  return DefaultTimer().Add(ctx, interval, std::move(job));
}

Entry AddSingleton(const rt::Context& ctx, ytime::Duration interval, JobFunc job) {
  return DefaultTimer().AddSingleton(ctx, interval, std::move(job));
}

Entry AddOnce(const rt::Context& ctx, ytime::Duration interval, JobFunc job) {
  return DefaultTimer().AddOnce(ctx, interval, std::move(job));
}

void SetTimeout(const rt::Context& ctx, ytime::Duration delay, JobFunc job) {
  // The Entry is dropped, so the caller gets no handle to the job.
  AddOnce(ctx, delay, std::move(job));
}

}  // namespace ytimer
