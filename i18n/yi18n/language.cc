/*
 * Carries a language in a context as a std::string under CtxLanguage; the writer and the reader
 * must agree on both.
 */
#include "i18n/yi18n/yi18n.h"

namespace yi18n {

std::string LanguageFromCtx(const rt::Context& ctx) {
  const rt::Any value = ctx.Value(std::string(CtxLanguage));
  if (value.IsNil()) return "";
  return value.Get<std::string>();
}

rt::Context WithLanguage(const rt::Context& ctx, std::string_view language) {
  return rt::WithValue(ctx, std::string(CtxLanguage), std::string(language));
}

}  // namespace yi18n
