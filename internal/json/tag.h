// The "json" field tag: its name and options.
#pragma once

#include <string>
#include <string_view>

namespace json::detail {

struct JsonTag {
  std::string name;     // empty when absent or not a valid JSON name
  std::string options;  // what follows the first comma
  bool Has(std::string_view option) const;
};

// Splits a "json" tag value into its name and options; a name that Go would
// not accept (quotes, backslashes, other symbols) is dropped.
JsonTag ParseJsonTag(std::string_view value);

}  // namespace json::detail
