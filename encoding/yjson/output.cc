/*
 * Writes a document in each format by one of two routes. The JSON, YAML and TOML encoders get the
 * root itself while the shared lock is held; the XML, INI and properties encoders get the result
 * of Map(), which does its own locking. Each base method returns bytes with an error; AsText turns
 * that into a string form and Must into a form that throws.
 */
#include <shared_mutex>

#include "encoding/yini/yini.h"
#include "encoding/yjson/yjson.h"
#include "encoding/yproperties/yproperties.h"
#include "encoding/ytoml/ytoml.h"
#include "encoding/yxml/yxml.h"
#include "encoding/yyaml/yyaml.h"
#include "internal/json/json.h"
#include "internal/rt/panic.h"

namespace yjson {
namespace {

// The error travels along with the text, so callers must check it before using the string.
rt::Result<std::string> AsText(rt::Result<rt::Bytes> r) { return {rt::ToString(r.value), r.err}; }

template <class T>
T Must(rt::Result<T> r) {
  // The throw comes first, so a value is handed out only when there was no error. The result was
  // passed by value, which makes moving out of it harmless to the caller.
  if (r.err) rt::Throw(r.err);
  return std::move(r.value);
}

}  // namespace

rt::Result<rt::Bytes> Json::ToJson() const {
  // Held through the whole encoding, because the encoder walks the live tree and a Set in between
  // would change it.
  std::shared_lock lock(mu_);
  return json::Marshal(root_);
}

rt::Result<rt::Bytes> Json::ToJsonIndent() const {
  std::shared_lock lock(mu_);
  // No prefix and one tab per level: {"a":1} becomes three lines with "a": 1 indented once.
  return json::MarshalIndent(root_, "", "\t");
}

// No lock is taken here, since Map() locks mu_ itself on the way through Interface.
rt::Result<rt::Bytes> Json::ToXml(std::string_view root) const { return yxml::Encode(Map(), root); }

rt::Result<rt::Bytes> Json::ToXmlIndent(std::string_view root) const { return yxml::EncodeWithIndent(Map(), root); }

rt::Result<rt::Bytes> Json::ToYaml() const {
  std::shared_lock lock(mu_);
  return yyaml::Encode(root_);
}

rt::Result<rt::Bytes> Json::ToYamlIndent(std::string_view indent) const {
  std::shared_lock lock(mu_);
  return yyaml::EncodeIndent(root_, indent);
}

rt::Result<rt::Bytes> Json::ToToml() const {
  std::shared_lock lock(mu_);
  return ytoml::Encode(root_);
}

// INI has room for two levels only: a map inside a section is printed as flat text in its default
// form.
rt::Result<rt::Bytes> Json::ToIni() const { return yini::Encode(Map()); }

rt::Result<rt::Bytes> Json::ToProperties() const { return yproperties::Encode(Map()); }

// The text and raising forms of each output.
rt::Result<std::string> Json::ToJsonString() const { return AsText(ToJson()); }
rt::Bytes Json::MustToJson() const { return Must(ToJson()); }
// Builds on the string form, so an error passes through AsText unchanged before Must throws it.
std::string Json::MustToJsonString() const { return Must(ToJsonString()); }
rt::Result<std::string> Json::ToJsonIndentString() const { return AsText(ToJsonIndent()); }
rt::Bytes Json::MustToJsonIndent() const { return Must(ToJsonIndent()); }
std::string Json::MustToJsonIndentString() const { return Must(ToJsonIndentString()); }
rt::Result<std::string> Json::ToXmlString(std::string_view root) const { return AsText(ToXml(root)); }
rt::Bytes Json::MustToXml(std::string_view root) const { return Must(ToXml(root)); }
std::string Json::MustToXmlString(std::string_view root) const { return Must(ToXmlString(root)); }
rt::Result<std::string> Json::ToXmlIndentString(std::string_view root) const { return AsText(ToXmlIndent(root)); }
rt::Bytes Json::MustToXmlIndent(std::string_view root) const { return Must(ToXmlIndent(root)); }
std::string Json::MustToXmlIndentString(std::string_view root) const { return Must(ToXmlIndentString(root)); }
rt::Result<std::string> Json::ToYamlString() const { return AsText(ToYaml()); }
rt::Bytes Json::MustToYaml() const { return Must(ToYaml()); }
std::string Json::MustToYamlString() const { return Must(ToYamlString()); }
rt::Result<std::string> Json::ToTomlString() const { return AsText(ToToml()); }
rt::Bytes Json::MustToToml() const { return Must(ToToml()); }
std::string Json::MustToTomlString() const { return Must(ToTomlString()); }
rt::Result<std::string> Json::ToIniString() const { return AsText(ToIni()); }
// yini::Encode returns a null error on its only path, so Must has nothing to throw from the INI
// writer.
rt::Bytes Json::MustToIni() const { return Must(ToIni()); }
std::string Json::MustToIniString() const { return Must(ToIniString()); }
rt::Result<std::string> Json::ToPropertiesString() const { return AsText(ToProperties()); }
rt::Bytes Json::MustToProperties() const { return Must(ToProperties()); }
std::string Json::MustToPropertiesString() const { return Must(ToPropertiesString()); }

}  // namespace yjson
