/*
 * Builds, on each call, a new map of small template functions whose signatures differ on purpose
 * in shape: fixed and variadic parameters, numbers, a bool, interface values and an error result.
 */
#include <algorithm>
#include <cctype>

#include "internal/rt/func.h"
#include "internal/tmpl/diff_funcs.h"

namespace tmpl::difftest {

namespace {

class Failure : public rt::ErrorBase {
 public:
  explicit Failure(std::string text) : text_(std::move(text)) {}
  std::string Error() const override { return "failed: " + text_; }

 private:
  std::string text_;
};

}  // namespace

FuncMap DiffFuncs() {
  FuncMap m;
  m["upper"] = rt::Func<std::string(std::string)>([](std::string s) {
    // The lambda takes unsigned char because std::toupper is undefined for negative values other
    // than EOF, which a signed char can hold.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
  });
  m["join"] = rt::Func<std::string(std::string, rt::Variadic<std::string>)>([](std::string sep, rt::Variadic<std::string> parts) {
    std::string out;
    // The separator goes before each part but the first, so "-" with "a" and "b" gives "a-b", and
    // no parts give "".
    for (std::size_t i = 0; i < parts.Len(); ++i) out += (i ? sep : "") + parts[i];
    return out;
  });
  m["fail"] = rt::Func<rt::Result<std::string>(std::string)>([](std::string s) {
    // Fails on any input: "x" gives the error text "failed: x".
    return rt::Result<std::string>{"", rt::error(std::make_shared<Failure>(std::move(s)))};
  });
  m["pair"] = rt::Func<rt::AnyList(rt::Any, rt::Any)>([](rt::Any a, rt::Any b) { return rt::AnyList{a, b}; });
  m["repeat"] = rt::Func<std::string(std::string, rt::Int)>([](std::string s, rt::Int n) {
    std::string out;
    // Zero or a negative n gives "".
    for (rt::Int i = 0; i < n; ++i) out += s;
    return out;
  });
  m["half"] = rt::Func<double(double)>([](double f) { return f / 2; });
  m["yes"] = rt::Func<std::string(bool)>([](bool b) { return std::string(b ? "true" : "false"); });
  return m;
}

}  // namespace tmpl::difftest
