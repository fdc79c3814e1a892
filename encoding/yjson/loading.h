// Building documents from text: the loader every constructor and loader
// shares, and the sniffing of a text's format.
#pragma once

#include <string>

#include "encoding/yjson/yjson.h"

namespace yjson::detail {

// Makes documents around a value the tree may hold as it is.
struct Builder {
  static JsonPtr Adopt(rt::Any root, bool safe);
};

// Empty bytes give a document with no value; a missing type is sniffed
// before a leading byte-order mark is removed; then the bytes load as that
// type with the options.
rt::Result<JsonPtr> LoadWithOptions(const rt::Bytes& data, const Options& options);

// The format the text looks like: "json", "xml", "yaml", "toml", "ini",
// "properties", or empty.
std::string SniffType(std::string_view text);

}  // namespace yjson::detail
