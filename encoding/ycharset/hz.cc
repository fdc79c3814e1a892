/*
 * Converts between HZ and UTF-8 in one pass, with gb holding the current mode. The character
 * tables are left to iconv: a GB2312 pair in HZ is the EUC-CN pair with its top bits cleared, so
 * only those bits change on the way.
 */
#include "encoding/ycharset/hz.h"

#include "encoding/ycharset/iconv_codec.h"

namespace ycharset::detail {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
constexpr std::string_view kGb2312 = "EUC-CN";

bool IsHzByte(unsigned char c) { return c >= 0x21 && c <= 0x7E; }

}  // namespace

rt::Result<std::string> HzToUtf8(std::string_view text) {
  std::string out;
  bool gb = false;
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = text[i];
    if (c == '~' && i + 1 < text.size()) {
      const char next = text[i + 1];
      if (!gb && (next == '~' || next == '\n')) {
        if (next == '~') out += '~';
        i += 2;
        continue;
      }
      if (next == (gb ? '}' : '{')) {
        gb = !gb;
        i += 2;
        continue;
      }
    }
    if (!gb) {
      if (c < 0x80) {
        out += static_cast<char>(c);
      } else {
        out += kReplacement;
      }
      ++i;
      continue;
    }
    // A run of GB2312 pairs, read back with their top bits set.
    std::string euc;
    // Only the first byte of a pair is tested for '~', leaving escapes to the outer loop while a
    // second byte may be 0x7E. For example "VP" (56 50) becomes D6 D0.
    while (i + 1 < text.size() && IsHzByte(text[i]) && IsHzByte(text[i + 1]) && text[i] != '~') {
      euc += static_cast<char>(text[i] | 0x80);
      euc += static_cast<char>(text[i + 1] | 0x80);
      i += 2;
    }
    if (euc.empty()) {  // no pair here; a line ends in ASCII mode
      if (c == '\n') {
        out += '\n';
        gb = false;
      } else {
        out += kReplacement;
      }
      ++i;
      continue;
    }
    auto [utf8, err] = IconvToUtf8(kGb2312, euc);
    if (err) return {"", err};
    out += utf8;
  }
  return {out, nullptr};
}

rt::Result<std::string> HzFromUtf8(std::string_view utf8) {
  std::string out;
  bool gb = false;
  std::size_t i = 0;
  while (i < utf8.size()) {
    if (static_cast<unsigned char>(utf8[i]) < 0x80) {
      if (gb) out += "~}";
      gb = false;
      if (utf8[i] == '~') out += '~';
      out += utf8[i++];
      continue;
    }
    // Takes the whole run of non-ASCII bytes, so in valid UTF-8 no character is split between two
    // iconv calls.
    std::size_t end = i;
    while (end < utf8.size() && static_cast<unsigned char>(utf8[end]) >= 0x80) ++end;
    auto [euc, err] = IconvFromUtf8(kGb2312, utf8.substr(i, end - i));
    if (err) return {"", err};
    // Neighbouring runs share one escape, since gb stays set until ASCII or the end.
    if (!gb) out += "~{";
    gb = true;
    for (const char b : euc) out += static_cast<char>(b & 0x7F);
    i = end;
  }
  if (gb) out += "~}";
  return {out, nullptr};
}

}  // namespace ycharset::detail
