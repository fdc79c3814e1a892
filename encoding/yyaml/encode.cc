/*
 * Writes a value as YAML text through a yaml-cpp emitter. Encode hands the value to Emit, which
 * chooses the form by type and kind and calls itself for list items and, through EmitMap, for map
 * entries. Text values and map keys go through EmitText, which replaces invalid bytes and adds
 * quotes where needed. EncodeIndent works on the finished text.
 */
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <string>
#include <vector>

#include "encoding/yyaml/core_schema.h"
#include "encoding/yyaml/yyaml.h"
#include "errors/yerror/yerror.h"
#include "internal/rt/format.h"
#include "internal/rt/utf8.h"
#include "internal/rt/value.h"
#include "internal/utils/text.h"
#include "os/ytime/std_time.h"
#include "os/ytime/ytime.h"
#include "util/yconv/yconv.h"
#include "internal/reflection/reflection.h"

namespace yyaml {
namespace {

// Text a reader would take for another type, by the core schema or by the
// older truth words, is written quoted.
bool NeedsQuotes(const std::string& s) {
  static constexpr std::string_view kOldTruthWords[] = {"y", "Y", "yes", "Yes", "YES", "n", "N", "no", "No", "NO",
                                                         "on", "On", "ON", "off", "Off", "OFF"};
  // Asks the resolver the decoder uses, so both sides agree: 12, true and empty text would read
  // back as other types and get quotes.
  if (!detail::ResolvePlain(s).Is<std::string>()) return true;
  // The core schema leaves these words as text, so the test above does not catch them.
  return std::find(std::begin(kOldTruthWords), std::end(kOldTruthWords), s) != std::end(kOldTruthWords);
}

// YAML text is Unicode: bytes that are no UTF-8 are written as U+FFFD, as
// the JSON writer writes them, so that what is written reads back.
std::string ValidText(const std::string& s) {
  // ASCII is already valid UTF-8 and skips the trip through runes.
  const bool ascii = std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  return ascii ? s : rt::EncodeRunes(rt::DecodeRunes(s));
}

void EmitText(YAML::Emitter& e, const std::string& raw) {
  // Replacing bytes comes first, so that the need for quotes is judged on the text actually
  // written.
  const std::string s = ValidText(raw);
  if (NeedsQuotes(s)) e << YAML::DoubleQuoted;
  e << s;
}

std::string FloatText(double f) {
  // Only NaN differs from itself.
  if (f != f) return ".nan";
  if (f == HUGE_VAL) return ".inf";
  if (f == -HUGE_VAL) return "-.inf";
  std::string text = rt::FormatFloat(f, 'g', -1, 64);
  // Without a point or exponent the text would read back as an integer: 3 is formatted as 3 and
  // written as 3.0.
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

// Declared ahead because EmitMap and Emit call each other.
void Emit(YAML::Emitter& e, const rt::Value& v);

void EmitMap(YAML::Emitter& e, const rt::AnyMap& m) {
  e << YAML::BeginMap;
  for (const std::string& k : utils::SortedKeys(m)) {
    e << YAML::Key;
    EmitText(e, k);
    e << YAML::Value;
    Emit(e, reflection::HeldValue(rt::Value::Of(*m.Find(k))));
  }
  e << YAML::EndMap;
}

void Emit(YAML::Emitter& e, const rt::Value& v) {
  if (!v.IsValid()) {
    e << YAML::Null;
    return;
  }
  // Times are told by their type ahead of the switch, which looks at the kind alone.
  if (v.type() == rt::TypeOf<ytime::StdTime>() || v.type() == rt::TypeOf<ytime::Time>()) {
    e << rt::ToString(yconv::Time(v.Interface()).MarshalText().value);
    return;
  }
  switch (v.kind()) {
    case rt::Kind::Bool: e << v.Bool(); return;
    case rt::Kind::Int: case rt::Kind::Int8: case rt::Kind::Int16: case rt::Kind::Int32: case rt::Kind::Int64:
      e << v.Int();
      return;
    case rt::Kind::Uint: case rt::Kind::Uint8: case rt::Kind::Uint16: case rt::Kind::Uint32: case rt::Kind::Uint64:
    case rt::Kind::Uintptr:
      e << v.Uint();
      return;
    case rt::Kind::Float32: case rt::Kind::Float64: e << FloatText(v.Float()); return;
    case rt::Kind::String: EmitText(e, v.Str()); return;
    case rt::Kind::Slice: case rt::Kind::Array:
      // Bytes leave the switch for the text form at the end, not for a list of numbers.
      if (v.type() == rt::TypeOf<rt::Bytes>()) break;
      e << YAML::BeginSeq;
      for (std::size_t i = 0; i < v.Len(); ++i) Emit(e, reflection::HeldValue(v.Index(i)));
      e << YAML::EndSeq;
      return;
    case rt::Kind::Map: case rt::Kind::Struct: {
      const rt::AnyMap m = yconv::Map(v.Interface());
      // A nil map also leaves the switch, and the value is written as text.
      if (!m.IsNil()) {
        EmitMap(e, m);
        return;
      }
      break;
    }
    default: break;
  }
  EmitText(e, yconv::String(v.Interface()));
}

}  // namespace

rt::Result<rt::Bytes> Encode(const rt::Any& value) {
  YAML::Emitter e;
  e.SetNullFormat(YAML::LowerNull);
  Emit(e, reflection::HeldValue(rt::Value::Of(value)));
  // The emitter records its first failure and ignores later writes instead of throwing, so one
  // check after the walk is enough.
  if (!e.good()) return {rt::Bytes(), yerror::Wrap(yerror::New(e.GetLastError()), "YAML encoding failed")};
  std::string out = e.c_str();
  out += '\n';
  return {rt::BytesOf(out), nullptr};
}

rt::Result<rt::Bytes> EncodeIndent(const rt::Any& value, std::string_view indent) {
  auto [out, err] = Encode(value);
  if (err || indent.empty()) return {out, err};
  std::string indented;
  // Trimming drops the final line feed, which would otherwise split off an empty last line holding
  // just the indent. Each remaining line gets the same prefix, so the nesting between lines is
  // kept.
  for (const std::string& line : utils::Split(utils::TrimSpace(rt::View(out)), "\n")) {
    indented += indent;
    indented += line;
    indented += '\n';
  }
  return {rt::BytesOf(indented), nullptr};
}

}  // namespace yyaml
