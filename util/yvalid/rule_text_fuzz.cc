// Any tag text must split into alias, rules and messages, and splitting the
// parts written back together must give the same parts; any rule text must
// check a value and a map without a crash, giving no error, an internal
// error or a validation failure that has a text.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "errors/ycode/ycode.h"
#include "internal/rt/rt.h"
#include "util/yvalid/yvalid.h"

namespace {

bool IsWordText(std::string_view s) {
  for (const char c : s) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  }
  return true;
}

// The alias is made of word characters, the rules end at the first "#",
// the messages at the end of the line; an alias, its rules and its messages
// written back together split into the same parts.
void CheckTag(std::string_view text) {
  const yvalid::TagValue tag = yvalid::ParseTagValue(text);
  if (!IsWordText(tag.Alias) || tag.Rule.find('#') != std::string::npos ||
      tag.Message.find('\n') != std::string::npos) {
    __builtin_trap();
  }
  if (tag.Alias.empty() || tag.Rule.empty()) return;
  std::string again = tag.Alias + "@" + tag.Rule;
  if (!tag.Message.empty()) again += "#" + tag.Message;
  const yvalid::TagValue back = yvalid::ParseTagValue(again);
  if (back.Alias != tag.Alias || back.Rule != tag.Rule || back.Message != tag.Message) __builtin_trap();
}

void CheckRun(const yvalid::Error& err) {
  if (!err) return;
  const ycode::Code code = err.Code();
  if (code != ycode::CodeInternalError && code != ycode::CodeValidationFailed) __builtin_trap();
  if (err.Strings().Len() == 0 && err.Maps().Len() == 0) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  CheckTag(text);
  // Every compiled expression is kept for the life of the process, so
  // texts that hold expressions would only measure that table's growth.
  if (text.find("regex") != std::string::npos) return 0;
  const rt::Context ctx = rt::Background();
  const rt::AnyMap other{{"a", "x"}, {"n", rt::Int(5)}, {"when", "2024-01-02"}};
  CheckRun(yvalid::New()->Rules(text)->Data("ab1")->Assoc(other)->Run(ctx));
  CheckRun(yvalid::New()->Rules(text)->Data(rt::AnyList{"a", rt::Int(2)})->Run(ctx));
  CheckRun(yvalid::New()->Rules(rt::Strings{text})->Data(other)->Run(ctx));
  return 0;
}
