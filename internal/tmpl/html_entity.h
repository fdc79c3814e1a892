// Decoding of HTML character references, so that attribute values such as
// onclick="f(&quot;x&quot;)" are read as the browser reads them.
#pragma once

#include <string>
#include <string_view>

namespace tmpl::html {

// s with its numeric character references and the named ones that can
// change how script, style or a URL reads decoded; other text is kept.
std::string UnescapeEntities(std::string_view s);

}  // namespace tmpl::html
