/*
 * Turns text into documents. The public loaders settle the type and whether a byte-order mark is
 * cut, then meet in LoadTyped, which picks the format's reader and wraps its tree. XML, INI and
 * properties maps are used directly, while YAML and TOML pass through JSON text and share the JSON
 * decoder's number handling. The functions at the end are thin wrappers over the JSON package.
 */
#include "encoding/yjson/loading.h"

#include "encoding/yini/yini.h"
#include "encoding/yproperties/yproperties.h"
#include "encoding/ytoml/ytoml.h"
#include "encoding/yxml/xml_map.h"
#include "encoding/yyaml/yyaml.h"
#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/json/decoder.h"
#include "internal/json/json.h"
#include "internal/rt/panic.h"
#include "internal/utils/text.h"
#include "os/yfile/yfile.h"

namespace yjson {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// Lets a file extension serve as a type name: ".json" becomes "json".
std::string CutType(std::string_view type) { return utils::TrimLeft(type, "."); }

// Cuts one mark at the very start; text without it is returned as it came.
rt::Bytes WithoutBom(const rt::Bytes& data) {
  const std::string_view text = rt::View(data);
  return text.starts_with(kBom) ? rt::BytesOf(text.substr(kBom.size())) : data;
}

rt::Result<rt::Any> DecodeJson(const rt::Bytes& text, bool str_number) {
  json::Decoder decoder(text);
  // With this on, numbers stay as the text they were written in; without it they decode as
  // float64.
  if (str_number) decoder.UseNumber();
  rt::Any value;
  if (rt::error err = decoder.Decode(&value)) return {rt::Any(), err};
  // A bare string is refused as a document even though it is valid JSON; it is mostly the sign of
  // text that was quoted as a whole.
  if (value.Is<std::string>()) {
    return {rt::Any(), yerror::Newf("json decoding failed for content: %s", rt::View(text))};
  }
  return {value, nullptr};
}

// A reader's map taken as it is: it holds text, maps and lists only, the
// same kinds its JSON text would decode to.
rt::Result<rt::Any> AsTree(rt::Result<rt::AnyMap> read) { return {rt::Any(read.value), read.err}; }

// A reader's JSON text decoded, for formats whose numbers change kind on
// the way.
rt::Result<rt::Any> ThroughJson(rt::Result<rt::Bytes> text, bool str_number) {
  if (text.err) return {rt::Any(), text.err};
  return DecodeJson(text.value, str_number);
}

// The tree of the bytes, by their format's reader.
rt::Result<rt::Any> Tree(const std::string& type, const rt::Bytes& data, bool str_number) {
  if (type == ContentTypeJson || type == ContentTypeJs) return DecodeJson(data, str_number);
  if (type == ContentTypeXml) return AsTree(yxml::detail::Decode(data));
  if (type == ContentTypeIni) return AsTree(yini::Decode(data));
  if (type == ContentTypeProperties) return AsTree(yproperties::Decode(data));
  if (type == ContentTypeYaml || type == ContentTypeYml) return ThroughJson(yyaml::ToJson(data), str_number);
  if (type == ContentTypeToml) return ThroughJson(ytoml::ToJson(data), str_number);
  // Reached by unknown names, by names in another case such as "YAML", and by the empty type left
  // when sniffing recognises nothing.
  return {rt::Any(), yerror::NewCodef(ycode::CodeInvalidParameter, "unsupported type \"%s\" for loading", type)};
}

// The core of every loader: the bytes, without a byte-order mark where the
// caller removed it, in the options' type.
rt::Result<JsonPtr> LoadTyped(const rt::Bytes& data, const Options& options) {
  // Comes before the type is looked at, so empty input succeeds even with an unsupported type.
  if (data.Empty()) return {NewWithOptions(rt::Any(), options), nullptr};
  // An empty type also arrives here when the caller's own sniff found nothing; the text is then
  // sniffed again, this time without a mark that may have hidden its format.
  const std::string type = CutType(options.Type.empty() ? detail::SniffType(rt::View(data)) : options.Type);
  auto [value, err] = Tree(type, data, options.StrNumber);
  if (err) return {JsonPtr(), err};
  // A decoded tree holds only maps, lists and scalars, as a document does.
  return {detail::Builder::Adopt(std::move(value), options.Safe), nullptr};
}

}  // namespace

namespace detail {

rt::Result<JsonPtr> LoadWithOptions(const rt::Bytes& data, const Options& options) {
  if (data.Empty()) return {NewWithOptions(rt::Any(), options), nullptr};
  Options typed = options;
  // Works on a copy of the options, so the caller's stay unchanged.
  if (typed.Type.empty()) typed.Type = SniffType(rt::View(data));
  return LoadTyped(WithoutBom(data), typed);
}

}  // namespace detail

rt::Result<JsonPtr> Load(std::string_view path, bool safe) {
  auto [found, err] = yfile::Search(path);
  if (err) return {JsonPtr(), err};
  Options options;
  options.Safe = safe;
  // The extension of the file that was found decides the type, not its content; only an empty one
  // leads to sniffing.
  options.Type = yfile::Ext(found);
  return LoadTyped(yfile::GetBytesWithCache(found), options);
}

rt::Result<JsonPtr> LoadContent(const rt::Any& data, bool safe) {
  const rt::Bytes bytes = yconv::Bytes(data);
  if (bytes.Empty()) return {New(rt::Any(), safe), nullptr};
  // The mark is still in place for this sniff. If it gives an empty type, LoadContentType cuts the
  // mark and sniffs once more.
  return LoadContentType(detail::SniffType(rt::View(bytes)), bytes, safe);
}

rt::Result<JsonPtr> LoadContentType(std::string_view type, const rt::Any& data, bool safe) {
  const rt::Bytes bytes = yconv::Bytes(data);
  if (bytes.Empty()) return {New(rt::Any(), safe), nullptr};
  Options options;
  options.Safe = safe;
  options.Type = std::string(type);
  options.StrNumber = true;
  const rt::Bytes content = WithoutBom(bytes);
  // A type of only dots counts as missing too, since nothing is left of it after the cut.
  if (CutType(type).empty()) options.Type = detail::SniffType(rt::View(content));
  return LoadTyped(content, options);
}

bool IsValidDataType(std::string_view type) {
  // Removes one dot and no blanks, so " .yaml" is refused here although LoadContentType accepts
  // it.
  if (type.starts_with('.')) type.remove_prefix(1);
  static constexpr std::string_view kTypes[] = {ContentTypeJson, ContentTypeJs,   ContentTypeXml,  ContentTypeIni,
                                                ContentTypeYaml, ContentTypeYml,  ContentTypeToml, ContentTypeProperties};
  for (const std::string_view t : kTypes) {
    if (type == t) return true;
  }
  return false;
}

bool Valid(const rt::Any& data) { return json::Valid(yconv::Bytes(data)); }

rt::Result<rt::Bytes> Marshal(const rt::Any& value) { return json::Marshal(value); }

rt::Result<rt::Bytes> Encode(const rt::Any& value) { return json::Marshal(value); }

rt::Bytes MustEncode(const rt::Any& value) {
  // A failed encode is thrown, so the bytes returned are complete.
  auto [out, err] = Encode(value);
  if (err) rt::Throw(err);
  return out;
}

std::string MustEncodeString(const rt::Any& value) { return rt::ToString(MustEncode(value)); }

}  // namespace yjson
