#include "util/yutil/dump_text.h"

#include <charconv>
#include <cstdint>

#include "internal/reflection/reflection.h"
#include "internal/rt/format.h"
#include "internal/utils/text.h"

namespace yutil::dumptext {

void AppendEscaped(std::string& out, std::string_view s) {
  std::size_t plain = 0;  // start of the run not yet written
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char* escape = nullptr;
    switch (s[i]) {
      case '"': escape = "\\\""; break;
      case '\r': escape = "\\r"; break;
      case '\t': escape = "\\t"; break;
      case '\n': escape = "\\n"; break;
      default: continue;
    }
    out.append(s.substr(plain, i - plain));
    out.append(escape);
    plain = i + 1;
  }
  out.append(s.substr(plain));
}

std::string TypeName(const rt::Type* type) {
  if (type->name.find("[]uint8") == std::string::npos) return type->name;
  return utils::Replace(type->name, "[]uint8", "[]byte");
}

namespace {

// Types whose "%v" text is their value's own: no hook changes it.
bool PrintsPlain(const rt::Type* type) {
  const rt::Hooks& hooks = type->hooks;
  return !hooks.Format && !hooks.Error && !hooks.String;
}

}  // namespace

std::string FormatV(const rt::Value& value) {
  if (!value.IsValid()) return "<nil>";
  if (!value.CanInterface()) return rt::Sprintf("%v", reflection::ValueToInterface(value).value);
  const rt::Type* type = value.type();
  if (PrintsPlain(type)) {
    // The common scalars without the formatter's dispatch.
    const rt::Kind kind = type->kind;
    if (kind == rt::Kind::String) return value.Str();
    if (kind == rt::Kind::Bool) return value.Bool() ? "true" : "false";
    if (rt::IsSignedKind(kind)) return std::to_string(value.Int());
    if (rt::IsUnsignedKind(kind)) return std::to_string(value.Uint());
    if (kind == rt::Kind::Float64) return rt::Sprintf("%v", value.Float());
    if (kind == rt::Kind::Float32) return rt::Sprintf("%v", static_cast<float>(value.Float()));
  }
  return rt::Sprintf("%v", value.Interface());
}

namespace {

// Whether the byte is kept at an end of a text trimmed of the default trim
// set and "<>": printable ASCII other than a blank, "<" and ">".
bool KeptAtEnd(char c) { return c > ' ' && c < 0x7f && c != '<' && c != '>'; }

}  // namespace

void AppendDefaultForm(std::string& out, const rt::Value& value) {
  const rt::Kind kind = value.kind();
  if (rt::IsIntegerKind(kind) && value.CanInterface() && PrintsPlain(value.type())) {  // no text to trim
    char digits[24];
    const auto end = rt::IsSignedKind(kind) ? std::to_chars(digits, digits + sizeof digits, value.Int()).ptr
                                            : std::to_chars(digits, digits + sizeof digits, value.Uint()).ptr;
    out.append(digits, end);
    return;
  }
  const std::string text = FormatV(value);
  if (!text.empty() && KeptAtEnd(text.front()) && KeptAtEnd(text.back())) {
    out.append(text);
  } else {
    out.append(utils::Trim(text, "<>"));
  }
}

void AppendAddress(std::string& out, const void* address) {
  char digits[2 * sizeof(std::uintptr_t)];
  const auto end = std::to_chars(digits, digits + sizeof digits, reinterpret_cast<std::uintptr_t>(address), 16).ptr;
  out.append("0x");
  out.append(digits, end);
}

}  // namespace yutil::dumptext
