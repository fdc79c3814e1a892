/*
 * Converts values to times and durations, with text as the common route: what no typed case takes
 * is read by String and then parsed. Time goes through YTime unless it is given a StdTime and no
 * format.
 */
#include "internal/rt/method.h"
#include "util/yconv/yconv.h"

namespace yconv {

rt::Ptr<ytime::Time> YTime(const rt::Any& any, const rt::Strings& format) {
  const rt::Type* t = any.type();
  if (!t) return nullptr;
  const void* p = any.data();
  if (auto hook = rt::FindMethod<rt::Ptr<ytime::Time>(rt::Strings)>(t, "YTime")) return hook(p, format);
  if (format.Empty()) {
    if (const auto* time = any.As<rt::Ptr<ytime::Time>>()) return *time;
    if (any.Is<ytime::StdTime>()) return ytime::New(any);
    // A nil StdTime pointer drops through to empty text and so to ytime::New().
    if (const auto* time = any.As<rt::Ptr<ytime::StdTime>>(); time && !time->IsNil()) return ytime::New(any);
  }
  const std::string s = String(any);
  if (s.empty()) return ytime::New();
  if (!format.Empty()) return ytime::NewFromStrFormat(s, format[0]);
  // Numeric text is a timestamp here; with a format it was parsed by that format above.
  if (IsNumeric(s)) return rt::New<ytime::Time>(ytime::NewFromTimeStamp(Int64(s)));
  return ytime::NewFromStr(s);
}

ytime::StdTime Time(const rt::Any& any, const rt::Strings& format) {
  if (format.Empty()) {
    if (const auto* time = any.As<ytime::StdTime>()) return *time;
  }
  const rt::Ptr<ytime::Time> time = YTime(any, format);
  return time.IsNil() ? ytime::StdTime() : time->time();
}

ytime::Duration Duration(const rt::Any& any) {
  if (const auto* d = any.As<ytime::Duration>()) return *d;
  const std::string s = String(any);
  // Numbers are taken as a raw count; text such as "1s" is parsed, and a failed parse gives a zero
  // duration.
  if (IsNumeric(s)) return Int64(any);
  auto [d, err] = ytime::ParseDuration(s);
  return err ? ytime::Duration() : d;
}

}  // namespace yconv
