/*
 * Appends one item to a growing text, bare if it reads as a number: 12 stays 12, while x"y becomes
 * "x\"y".
 */
#include "container/yarray/item_text.h"

#include "text/ystr/ystr.h"

namespace yarray::detail {

void AppendItemText(std::string& out, std::string_view text) {
  if (ystr::IsNumeric(text)) {
    out += text;
    return;
  }
  out += '"';
  out += ystr::QuoteMeta(text, R"("\)");
  out += '"';
}

}  // namespace yarray::detail
