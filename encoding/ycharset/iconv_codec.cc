#include "encoding/ycharset/iconv_codec.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "errors/yerror/yerror.h"

namespace ycharset::detail {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

struct Closer {
  void operator()(iconv_t cd) const { iconv_close(cd); }
};
using Converter = std::unique_ptr<std::remove_pointer_t<iconv_t>, Closer>;

rt::Result<Converter> Open(std::string_view to, std::string_view from) {
  iconv_t cd = iconv_open(std::string(to).c_str(), std::string(from).c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    return {nullptr, yerror::Newf("iconv_open(%q, %q) failed: %s", to, from, std::strerror(errno))};
  }
  return {Converter(cd), nullptr};
}

// Runs the converter over text into out. At a sequence the converter
// refuses, replace says what to do: append U+FFFD and go on past one byte
// (or stop, at a sequence cut short by the end), or fail with false.
bool Run(iconv_t cd, std::string_view text, bool replace, std::string& out) {
  char* in = const_cast<char*>(text.data());
  std::size_t in_left = text.size();
  char buf[4096];
  while (in_left > 0) {
    char* o = buf;
    std::size_t o_left = sizeof buf;
    const std::size_t n = iconv(cd, &in, &in_left, &o, &o_left);
    const int e = errno;
    out.append(buf, o - buf);
    if (n != static_cast<std::size_t>(-1) || e == E2BIG) continue;
    if (!replace) return false;
    out += kReplacement;
    if (e == EINVAL) break;
    ++in;
    --in_left;
  }
  // Back to the initial shift state, for the sets that have one.
  for (;;) {
    char* o = buf;
    std::size_t o_left = sizeof buf;
    const std::size_t n = iconv(cd, nullptr, nullptr, &o, &o_left);
    out.append(buf, o - buf);
    if (n != static_cast<std::size_t>(-1) || errno != E2BIG) return true;
  }
}

}  // namespace

rt::Result<std::string> IconvToUtf8(std::string_view from, std::string_view text) {
  auto [cd, err] = Open("UTF-8", from);
  if (err) return {"", err};
  std::string out;
  out.reserve(text.size() * 3 / 2);
  Run(cd.get(), text, true, out);
  return {out, nullptr};
}

rt::Result<std::string> IconvFromUtf8(std::string_view to, std::string_view utf8) {
  auto [cd, err] = Open(to, "UTF-8");
  if (err) return {"", err};
  std::string out;
  out.reserve(utf8.size());
  if (!Run(cd.get(), utf8, false, out)) return {"", yerror::New("encoding: rune not supported by encoding.")};
  return {out, nullptr};
}

}  // namespace ycharset::detail
