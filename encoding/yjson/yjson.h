// The document object: one tree of maps, lists and scalars read and changed
// by dotted patterns, built from values or from text in six formats, and
// written out in them.
//
//   auto j = yjson::New(R"({"users": [{"name": "ann"}]})");
//   j->Get("users.0.name")->String();         // "ann"
//   rt::error err = j->Set("users.1.name", "bob");
//   j->MustToJsonString();                    // {"users":[{"name":"ann"},{"name":"bob"}]}
//   auto [cfg, err2] = yjson::Load("config.yaml");
//   cfg->ToTomlString();
#pragma once

#include <string>
#include <string_view>

#include "container/yvar/yvar.h"
#include "internal/rt/any.h"
#include "internal/rt/error.h"
#include "internal/rt/ptr.h"
#include "internal/rwmutex/rwmutex.h"
#include "util/yconv/yconv.h"

namespace yjson {

// The format of text content: "json", "js", "xml", "ini", "yaml", "yml",
// "toml", "properties"; empty means the format is sniffed.
using ContentType = std::string;
inline constexpr std::string_view ContentTypeJson = "json";
inline constexpr std::string_view ContentTypeJs = "js";
inline constexpr std::string_view ContentTypeXml = "xml";
inline constexpr std::string_view ContentTypeIni = "ini";
inline constexpr std::string_view ContentTypeYaml = "yaml";
inline constexpr std::string_view ContentTypeYml = "yml";
inline constexpr std::string_view ContentTypeToml = "toml";
inline constexpr std::string_view ContentTypeProperties = "properties";

// How a document is built.
struct Options {
  bool Safe = false;       // the document gets its own reader-writer lock
  std::string Tags;        // tag names tried first when records become maps
  ContentType Type;        // the format of text content; empty: sniffed
  bool StrNumber = false;  // JSON numbers are kept as their text
};

class Json;
using JsonPtr = rt::Ptr<Json>;
namespace detail {
struct Builder;
}

class Json {
 public:
  YX_RECORD(Json, "github.com/yondo/yx/encoding/yjson");

  Json() = default;

  // ---- reading ----
  rt::Any Interface() const;
  rt::Ptr<yvar::Var> Var() const;
  bool IsNil() const;
  // The value at the pattern, else the default when one is given, else nil;
  // a key holding null gives a Var holding nothing.
  rt::Ptr<yvar::Var> Get(std::string_view pattern) const;
  rt::Ptr<yvar::Var> Get(std::string_view pattern, const rt::Any& def) const;
  bool Contains(std::string_view pattern) const;
  // The length of the list or map at the pattern; -1 for anything else.
  rt::Int Len(std::string_view pattern) const;
  JsonPtr GetJson(std::string_view pattern) const;
  JsonPtr GetJson(std::string_view pattern, const rt::Any& def) const;
  rt::Slice<JsonPtr> GetJsons(std::string_view pattern) const;
  rt::Slice<JsonPtr> GetJsons(std::string_view pattern, const rt::Any& def) const;
  rt::Map<std::string, JsonPtr> GetJsonMap(std::string_view pattern) const;
  rt::Map<std::string, JsonPtr> GetJsonMap(std::string_view pattern, const rt::Any& def) const;
  rt::AnyMap Map() const;
  rt::AnyList Array() const;
  rt::error Scan(const yconv::Pointer& pointer, const yconv::KeyMapping& mapping = {}) const;
  void Dump() const;

  // ---- changing ----
  rt::error Set(std::string_view pattern, const rt::Any& value);
  void MustSet(std::string_view pattern, const rt::Any& value);
  rt::error Remove(std::string_view pattern);
  void MustRemove(std::string_view pattern);
  rt::error Append(std::string_view pattern, const rt::Any& value);
  void MustAppend(std::string_view pattern, const rt::Any& value);
  void SetSplitChar(char c);
  void SetViolenceCheck(bool enabled);

  // ---- text output ----
  rt::Result<rt::Bytes> ToJson() const;
  rt::Result<std::string> ToJsonString() const;
  rt::Bytes MustToJson() const;
  std::string MustToJsonString() const;
  rt::Result<rt::Bytes> ToJsonIndent() const;
  rt::Result<std::string> ToJsonIndentString() const;
  rt::Bytes MustToJsonIndent() const;
  std::string MustToJsonIndentString() const;
  rt::Result<rt::Bytes> ToXml(std::string_view root = "") const;
  rt::Result<std::string> ToXmlString(std::string_view root = "") const;
  rt::Bytes MustToXml(std::string_view root = "") const;
  std::string MustToXmlString(std::string_view root = "") const;
  rt::Result<rt::Bytes> ToXmlIndent(std::string_view root = "") const;
  rt::Result<std::string> ToXmlIndentString(std::string_view root = "") const;
  rt::Bytes MustToXmlIndent(std::string_view root = "") const;
  std::string MustToXmlIndentString(std::string_view root = "") const;
  rt::Result<rt::Bytes> ToYaml() const;
  rt::Result<std::string> ToYamlString() const;
  rt::Bytes MustToYaml() const;
  std::string MustToYamlString() const;
  rt::Result<rt::Bytes> ToYamlIndent(std::string_view indent) const;
  rt::Result<rt::Bytes> ToToml() const;
  rt::Result<std::string> ToTomlString() const;
  rt::Bytes MustToToml() const;
  std::string MustToTomlString() const;
  rt::Result<rt::Bytes> ToIni() const;
  rt::Result<std::string> ToIniString() const;
  rt::Bytes MustToIni() const;
  std::string MustToIniString() const;
  rt::Result<rt::Bytes> ToProperties() const;
  rt::Result<std::string> ToPropertiesString() const;
  rt::Bytes MustToProperties() const;
  std::string MustToPropertiesString() const;

  // ---- hooks of the conversions and the JSON codec ----
  rt::AnyMap MapStrAny() const { return Map(); }
  rt::AnyList Interfaces() const { return Array(); }
  rt::Result<rt::Bytes> MarshalJSON() const { return ToJson(); }
  rt::error UnmarshalJSON(const rt::Bytes& data);
  rt::error UnmarshalValue(const rt::Any& value);
  // Empty for a document with no value, else its JSON text.
  std::string String() const;

 private:
  friend struct detail::Builder;

  const rt::Any* Find(std::string_view pattern) const;
  const rt::Any* FindViolently(std::string_view pattern) const;
  void TakeOver(Json& other);

  rwmutex::RWMutex mu_;
  rt::Any root_;
  char split_ = '.';
  bool violence_ = false;
};

// Construction from a value: text and bytes are loaded as content (kept as
// the root text when they do not load), lists and maps converted, records
// through their Val hook or their map.
JsonPtr NewWithOptions(const rt::Any& data, const Options& options);
JsonPtr NewWithTag(const rt::Any& data, std::string_view tags, bool safe = false);
JsonPtr New(const rt::Any& data, bool safe = false);

// Loading: the file found by the file search, typed by its extension;
// content in a sniffed or named format.
rt::Result<JsonPtr> Load(std::string_view path, bool safe = false);
rt::Result<JsonPtr> LoadContent(const rt::Any& data, bool safe = false);
rt::Result<JsonPtr> LoadContentType(std::string_view type, const rt::Any& data, bool safe = false);
bool IsValidDataType(std::string_view type);

// Whether the bytes of data are one well-formed JSON text.
bool Valid(const rt::Any& data);
rt::Result<rt::Bytes> Marshal(const rt::Any& value);
rt::Result<rt::Bytes> Encode(const rt::Any& value);
rt::Bytes MustEncode(const rt::Any& value);
std::string MustEncodeString(const rt::Any& value);

}  // namespace yjson
