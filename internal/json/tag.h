// The "json" field tag: Go's struct tag lookup and the tag's name and options.
#pragma once

#include <string>
#include <string_view>

namespace json::detail {

// reflect.StructTag.Get: the value of key in a Go-syntax tag text, or empty.
std::string TagValue(std::string_view tag, std::string_view key);

struct JsonTag {
  std::string name;     // empty when absent or not a valid JSON name
  std::string options;  // what follows the first comma
  bool Has(std::string_view option) const;
};

// Splits a "json" tag value into its name and options; a name that Go would
// not accept (quotes, backslashes, other symbols) is dropped.
JsonTag ParseJsonTag(std::string_view value);

}  // namespace json::detail
