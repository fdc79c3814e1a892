/*
 * Masks secrets in a map of values by two rules: the whole value when its key looks secret,
 * otherwise the password inside a link-shaped text.
 */
#include "os/ycmd/mask.h"

#include <string>
#include <string_view>

#include "internal/utils/text.h"

namespace ycmd {
namespace {

constexpr std::string_view kMask = "******";

bool IsSecretKey(std::string_view key) {
  // Access-Token becomes accesstoken, which holds token. The words match anywhere, so compass
  // counts as secret too, for its pass.
  const std::string loose = utils::ToLower(utils::RemoveSymbols(key));
  for (std::string_view word : {"pass", "secret", "token", "link"}) {  // "pass" covers "password"
    if (loose.find(word) != std::string::npos) return true;
  }
  return false;
}

// The text with the part between the user's ":" and the last "@" masked,
// when it has the shape scheme:[//]user:password@rest.
std::string MaskLinkPassword(const std::string& text) {
  const std::size_t at = text.rfind('@');
  const std::size_t scheme_end = text.find(':');
  if (at == std::string::npos || scheme_end == std::string::npos || scheme_end > at) return text;
  std::size_t user = scheme_end + 1;
  if (text.compare(user, 2, "//") == 0) user += 2;
  const std::size_t colon = text.find(':', user);
  // In "mysql:root:pw@tcp(host)/db" the colon is at 10 and the @ at 13, so pw is replaced. An
  // empty password, or a colon found only after the @, leaves the text as it is.
  if (colon == std::string::npos || colon + 1 >= at) return text;
  return text.substr(0, colon + 1) + std::string(kMask) + text.substr(at);
}

}  // namespace

rt::AnyMap MaskSecrets(const rt::AnyMap& values) {
  auto out = rt::AnyMap::Make(values.Len());
  for (const auto& [key, value] : values) {
    if (IsSecretKey(key)) {
      out.Set(key, rt::Any(std::string(kMask)));
    } else if (const std::string* text = value.As<std::string>()) {
      out.Set(key, rt::Any(MaskLinkPassword(*text)));
    } else {
      out.Set(key, value);
    }
  }
  return out;
}

}  // namespace ycmd
