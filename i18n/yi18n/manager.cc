/*
 * Holds the settings of a manager and answers lookups from the loaded texts. Translate and
 * GetContent first call Init, which loads when nothing is loaded, then read data_ under the shared
 * lock. The setters write the options and delimiters without that lock, which is why they belong
 * before concurrent use.
 */
#include <mutex>
#include <shared_mutex>
#include <utility>

#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "i18n/yi18n/placeholders.h"
#include "i18n/yi18n/yi18n.h"
#include "internal/intlog/intlog.h"
#include "internal/rt/runtime_error.h"
#include "os/yfile/yfile.h"
#include "os/yres/yres.h"
#include "text/yregex/yregex.h"

namespace yi18n {

namespace {

// Quoting makes delimiters literal: "(" and ")" give \((.+?)\). The result is shown in logs and
// GoSyntax, while Translate searches with left_ and right_ themselves.
std::string PatternOf(std::string_view left, std::string_view right) {
  return rt::Sprintf("%s(.+?)%s", yregex::Quote(left), yregex::Quote(right));
}

}  // namespace

Manager::Manager(Options options) : options_(std::move(options)) {
  if (options_.Language.empty()) options_.Language = std::string(DefaultLanguage);
  if (options_.Delimiters.Len() == 0) {
    options_.Delimiters = {std::string(DefaultLeftDelimiter), std::string(DefaultRightDelimiter)};
  } else if (options_.Delimiters.Len() == 1) {
    // Panics as reading element 1 of a one-element list would.
    rt::PanicIndex(1, 1);
  }
  left_ = options_.Delimiters[0];
  right_ = options_.Delimiters[1];
  pattern_ = PatternOf(left_, right_);
}

std::string Manager::GoSyntax() const {
  return rt::Sprintf("&yi18n.Manager{data:%#v, pattern:%#v, options:%#v}", data_, pattern_, options_);
}

rt::Ptr<Manager> New() { return New(DefaultOptions()); }

rt::Ptr<Manager> New(const Options& options) {
  rt::Ptr<Manager> m = rt::New<Manager>(options);
  intlog::PrintFunc(rt::Background(), [&m] { return "New: " + m->GoSyntax(); });
  return m;
}

rt::error Manager::SetPath(std::string_view path) {
  if (yres::Contains(path)) {
    options_.Path = std::string(path);
  } else {
    auto [real, err] = yfile::Search(path);
    if (err) return yerror::NewCodef(ycode::CodeInvalidParameter, "%s does not exist", path);
    options_.Path = std::move(real);
  }
  intlog::Printf(rt::Background(), "SetPath: %s", options_.Path);
  return nullptr;
}

void Manager::SetLanguage(std::string_view language) {
  options_.Language = std::string(language);
  intlog::Printf(rt::Background(), "SetLanguage: %s", options_.Language);
}

void Manager::SetDelimiters(std::string_view left, std::string_view right) {
  left_ = std::string(left);
  right_ = std::string(right);
  pattern_ = PatternOf(left_, right_);
  intlog::Printf(rt::Background(), "SetDelimiters: %v", pattern_);
}

std::string Manager::ChooseLanguage(const rt::Context& ctx) const {
  std::string language = LanguageFromCtx(ctx);
  // An empty language in the context counts as none, so WithLanguage(ctx, "") selects the
  // manager's own.
  return language.empty() ? options_.Language : language;
}

std::string Manager::Translate(const rt::Context& ctx, std::string_view content) {
  Init(ctx);
  std::shared_lock lock(mu_);
  const std::string language = ChooseLanguage(ctx);
  const Texts* texts = data_.Find(language);
  // Null when nothing was loaded or when the language has no files; there is no second try with
  // the manager's own language.
  if (texts == nullptr) return std::string(content);
  // Returned as stored, so placeholders inside a translation stay unreplaced.
  if (const std::string* whole = texts->Find(content)) return *whole;
  // The lambda hands out pointers into texts, so the shared lock must be held until the result is
  // built.
  std::string result = detail::ReplacePlaceholders(content, left_, right_,
                                                   [texts](std::string_view key) { return texts->Find(key); });
  intlog::Printf(ctx, "Translate for language: %s", language);
  return result;
}

std::string Manager::GetContent(const rt::Context& ctx, std::string_view key) {
  Init(ctx);
  std::shared_lock lock(mu_);
  const Texts* texts = data_.Find(ChooseLanguage(ctx));
  if (texts == nullptr) return "";
  const std::string* text = texts->Find(key);
  return text == nullptr ? "" : *text;
}

}  // namespace yi18n
