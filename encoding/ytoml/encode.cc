/*
 * Writes a map or record as TOML by appending to a single string. Encode turns the top value into
 * a map and hands it to WriteTable, which writes the plain keys through WriteInline and then calls
 * itself for each table and array of tables under a header. The key path is one shared vector,
 * pushed and popped around each header. AsTable, IsList and IsTableArray decide the form of a
 * value, and errors travel up as return values, the partial text being dropped.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "encoding/ytoml/ytoml.h"
#include "errors/yerror/yerror.h"
#include "internal/rt/format.h"
#include "internal/rt/value.h"
#include "os/ytime/std_time.h"
#include "os/ytime/ytime.h"
#include "util/yconv/yconv.h"
#include "internal/utils/text.h"
#include "internal/reflection/reflection.h"

namespace ytoml {
namespace {

constexpr std::string_view kIndent = "  ";

// An empty key is not bare and gets written as "". The ranges are spelled out because TOML allows
// just these ASCII characters unquoted, whatever the locale.
bool IsBareKey(std::string_view key) {
  return !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

void WriteString(std::string_view s, std::string& out) {
  out += '"';
  for (const char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
          out += rt::Sprintf("\\u%04X", static_cast<unsigned char>(c));
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

void WriteKey(std::string_view key, std::string& out) {
  if (IsBareKey(key)) {
    out += key;
  } else {
    WriteString(key, out);
  }
}

bool IsTime(const rt::Value& v) {
  return v.type() == rt::TypeOf<ytime::StdTime>() || v.type() == rt::TypeOf<ytime::Time>();
}

// A map or record taken as a table.
bool AsTable(const rt::Value& v, rt::AnyMap* out) {
  // Times are turned away before the kind test, so that a time held as a record is not spread out
  // into its fields.
  if (!v.IsValid() || IsTime(v) || (v.kind() != rt::Kind::Map && v.kind() != rt::Kind::Struct)) return false;
  *out = yconv::MapDeep(v.Interface());
  return !out->IsNil();
}

bool IsList(const rt::Value& v) {
  // A byte string is a slice too, but is kept out here so that WriteInline writes it as a string
  // and not as a list of numbers.
  return v.IsValid() && (v.kind() == rt::Kind::Slice || v.kind() == rt::Kind::Array) &&
         v.type() != rt::TypeOf<rt::Bytes>();
}

// A non-empty list of tables only: an array of tables.
bool IsTableArray(const rt::Value& v) {
  // An empty list has no element to put under a [[header]], so it is left to be written inline as
  // [].
  if (!IsList(v) || v.Len() == 0) return false;
  rt::AnyMap table;
  for (std::size_t i = 0; i < v.Len(); ++i) {
    if (!AsTable(reflection::HeldValue(v.Index(i)), &table)) return false;
  }
  return true;
}

rt::error WriteInline(const rt::Value& v, std::string& out);

rt::error WriteInlineTable(const rt::AnyMap& m, std::string& out) {
  out += '{';
  bool first = true;
  for (const std::string& k : utils::SortedKeys(m)) {
    const rt::Value item = reflection::HeldValue(rt::Value::Of(*m.Find(k)));
    if (!item.IsValid()) continue;
    // The comma depends on a flag and not on the position, because nil entries are skipped: with a
    // nil first key the second one must still start without a comma.
    if (!first) out += ", ";
    first = false;
    WriteKey(k, out);
    out += " = ";
    if (rt::error err = WriteInline(item, out)) return err;
  }
  out += '}';
  return nullptr;
}

void WriteFloat(double f, std::string& out) {
  // NaN is the one value unequal to itself. NaN and the infinities need TOML's own words and must
  // leave before the ".0" step.
  if (f != f) {
    out += "nan";
    return;
  }
  if (f == 1.0 / 0.0 || f == -1.0 / 0.0) {
    out += f > 0 ? "inf" : "-inf";
    return;
  }
  const std::string text = rt::FormatFloat(f, 'g', -1, 64);
  out += text;
  // Keeps a float from being read back as an integer: 2.0 formats as "2" and is written "2.0",
  // while a text with a point or an exponent, such as "1e+21", stays as it is.
  if (text.find_first_of(".e") == std::string::npos) out += ".0";
}

// Writes a value on the current line. The value must be valid, and the callers check that first.
// The order of tests counts: times go before tables and lists, and what matches no case falls to a
// quoted string.
rt::error WriteInline(const rt::Value& v, std::string& out) {
  rt::AnyMap table;
  if (IsTime(v)) {
    auto [text, err] = yconv::Time(v.Interface()).MarshalText();
    if (err) return err;
    out += rt::ToString(text);
    return nullptr;
  }
  if (AsTable(v, &table)) return WriteInlineTable(table, out);
  if (IsList(v)) {
    out += '[';
    for (std::size_t i = 0; i < v.Len(); ++i) {
      const rt::Value item = reflection::HeldValue(v.Index(i));
      // A nil in a map can be left out, but dropping one from a list would shift the items after
      // it, so the whole encoding fails.
      if (!item.IsValid()) return yerror::New("a list holds nil, which TOML cannot write");
      if (i > 0) out += ", ";
      if (rt::error err = WriteInline(item, out)) return err;
    }
    out += ']';
    return nullptr;
  }
  switch (v.kind()) {
    case rt::Kind::Bool: out += v.Bool() ? "true" : "false"; return nullptr;
    case rt::Kind::Int: case rt::Kind::Int8: case rt::Kind::Int16: case rt::Kind::Int32: case rt::Kind::Int64:
      out += std::to_string(v.Int());
      return nullptr;
    case rt::Kind::Uint: case rt::Kind::Uint8: case rt::Kind::Uint16: case rt::Kind::Uint32: case rt::Kind::Uint64:
    case rt::Kind::Uintptr:
      // The comparison is made unsigned, before any conversion: 9223372036854775807 is written,
      // 9223372036854775808 is refused.
      if (v.Uint() > static_cast<std::uint64_t>(INT64_MAX)) {
        return yerror::Newf("the integer %d is beyond TOML's 64-bit signed range", v.Uint());
      }
      out += std::to_string(v.Uint());
      return nullptr;
    case rt::Kind::Float32: case rt::Kind::Float64: WriteFloat(v.Float(), out); return nullptr;
    default: WriteString(yconv::String(v.Interface()), out); return nullptr;
  }
}

std::string Indent(std::size_t depth) {
  std::string s;
  for (std::size_t i = 0; i < depth; ++i) s += kIndent;
  return s;
}

// Each part is quoted on its own, so the path {"a.b", "c"} gives "a.b".c with the inner dot kept
// inside its key. The separator test also holds for an empty first key, which has already put two
// quotes into s.
std::string JoinPath(const std::vector<std::string>& path) {
  std::string s;
  for (const std::string& part : path) {
    if (!s.empty()) s += '.';
    WriteKey(part, s);
  }
  return s;
}

// Goes over the keys twice because in TOML a key line belongs to the last header above it: a plain
// key written after [db] would land in db. The path names the table being written and is empty at
// the top level.
rt::error WriteTable(const rt::AnyMap& m, std::vector<std::string>& path, std::string& out) {
  const std::vector<std::string> keys = utils::SortedKeys(m);
  rt::AnyMap table;
  for (const std::string& k : keys) {
    const rt::Value v = reflection::HeldValue(rt::Value::Of(*m.Find(k)));
    // The tests here and in the second loop must stay complementary, or a key would be written
    // twice or lost. Nil values are skipped by both.
    if (!v.IsValid() || AsTable(v, &table) || IsTableArray(v)) continue;
    out += Indent(path.size());
    WriteKey(k, out);
    out += " = ";
    if (rt::error err = WriteInline(v, out)) return yerror::Wrapf(err, "key %q", k);
    out += '\n';
  }
  for (const std::string& k : keys) {
    const rt::Value v = reflection::HeldValue(rt::Value::Of(*m.Find(k)));
    const bool is_table = v.IsValid() && AsTable(v, &table);
    if (!is_table && !IsTableArray(v)) continue;
    path.push_back(k);
    const std::size_t n = is_table ? 1 : v.Len();
    for (std::size_t i = 0; i < n; ++i) {
      // Loads the i-th element into table; IsTableArray has already found that each element
      // converts. For a single table, the test above has filled it.
      if (!is_table) AsTable(reflection::HeldValue(v.Index(i)), &table);
      if (!out.empty()) out += '\n';
      // The path already includes this key, so the header stands one level less deep than its own
      // lines: for db.opts the header has two blanks and its keys four. The indent is for readers;
      // the header alone sets the nesting.
      out += Indent(path.size() - 1);
      out += is_table ? "[" : "[[";
      out += JoinPath(path);
      out += is_table ? "]\n" : "]]\n";
      // The error goes up without a further wrap, since the inner call has already named the key
      // that failed.
      if (rt::error err = WriteTable(table, path, out)) return err;
    }
    path.pop_back();
  }
  return nullptr;
}

}  // namespace

rt::Result<rt::Bytes> Encode(const rt::Any& value) {
  rt::AnyMap top;
  if (!AsTable(reflection::HeldValue(rt::Value::Of(value)), &top)) {
    return {rt::Bytes(), yerror::Wrap(yerror::Newf("the top level must be a map or record, not %T", value),
                                      "TOML encoding failed")};
  }
  std::string out;
  std::vector<std::string> path;
  if (rt::error err = WriteTable(top, path, out)) return {rt::Bytes(), yerror::Wrap(err, "TOML encoding failed")};
  return {rt::BytesOf(out), nullptr};
}

}  // namespace ytoml
