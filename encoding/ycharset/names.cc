/*
 * Finds how to convert a character set from its name. The kIana table gives each set its codec and
 * its names; Index expands the table once into a hash map keyed by lower-cased name, and Lookup
 * queries that map. Lookup first replaces the package's own aliases with the table name they stand
 * for, so those need no rows of their own.
 */
#include <string>
#include <unordered_map>

#include "encoding/ycharset/names.h"
#include "internal/utils/text.h"

namespace ycharset::detail {
namespace {

// One character set: how it converts, then its IANA name and aliases
// separated by "|".
struct Entry {
  // The iconv name is read only for Codec::kIconv; the other codecs go to their own converters,
  // which pick the iconv names they need.
  Charset charset;
  // Index splits at "|" and treats the parts alike, so the first name has no special role in a
  // lookup.
  std::string_view names;
};

// The two columns differ on purpose: the first is the name handed to iconv, the second what
// callers may write. "windows-1252" opens CP1252, while "CP1252" itself is not a known name, since
// nothing falls through to iconv. Plain UTF-16 has its own codec for the byte-order mark; UTF-16BE
// and UTF-16LE go straight to iconv, without that handling. A new set that iconv can convert needs
// only a row here.
constexpr Entry kIana[] = {
    {{Codec::kIconv, "UTF-8"}, "UTF-8|csUTF8"},
    {{Codec::kUtf16, ""}, "UTF-16|csUTF16"},
    {{Codec::kIconv, "UTF-16BE"}, "UTF-16BE|csUTF16BE"},
    {{Codec::kIconv, "UTF-16LE"}, "UTF-16LE|csUTF16LE"},
    {{Codec::kIconv, "ASCII"},
     "US-ASCII|iso-ir-6|ANSI_X3.4-1968|ANSI_X3.4-1986|ISO_646.irv:1991|ISO646-US|us|IBM367|cp367|csASCII"},
    {{Codec::kIconv, "ISO-8859-1"}, "ISO-8859-1|ISO_8859-1:1987|iso-ir-100|ISO_8859-1|latin1|l1|IBM819|CP819|csISOLatin1"},
    {{Codec::kIconv, "ISO-8859-2"}, "ISO-8859-2|ISO_8859-2:1987|iso-ir-101|ISO_8859-2|latin2|l2|csISOLatin2"},
    {{Codec::kIconv, "ISO-8859-3"}, "ISO-8859-3|ISO_8859-3:1988|iso-ir-109|ISO_8859-3|latin3|l3|csISOLatin3"},
    {{Codec::kIconv, "ISO-8859-4"}, "ISO-8859-4|ISO_8859-4:1988|iso-ir-110|ISO_8859-4|latin4|l4|csISOLatin4"},
    {{Codec::kIconv, "ISO-8859-5"}, "ISO-8859-5|ISO_8859-5:1988|iso-ir-144|ISO_8859-5|cyrillic|csISOLatinCyrillic"},
    {{Codec::kIconv, "ISO-8859-6"},
     "ISO-8859-6|ISO_8859-6:1987|iso-ir-127|ISO_8859-6|ECMA-114|ASMO-708|arabic|csISOLatinArabic"},
    {{Codec::kIconv, "ISO-8859-7"},
     "ISO-8859-7|ISO_8859-7:1987|iso-ir-126|ISO_8859-7|ELOT_928|ECMA-118|greek|greek8|csISOLatinGreek"},
    {{Codec::kIconv, "ISO-8859-8"}, "ISO-8859-8|ISO_8859-8:1988|iso-ir-138|ISO_8859-8|hebrew|csISOLatinHebrew"},
    {{Codec::kIconv, "ISO-8859-9"}, "ISO-8859-9|ISO_8859-9:1989|iso-ir-148|ISO_8859-9|latin5|l5|csISOLatin5"},
    {{Codec::kIconv, "ISO-8859-10"}, "ISO-8859-10|iso-ir-157|l6|ISO_8859-10:1992|csISOLatin6|latin6"},
    {{Codec::kIconv, "ISO-8859-13"}, "ISO-8859-13|csISO885913"},
    {{Codec::kIconv, "ISO-8859-14"}, "ISO-8859-14|iso-ir-199|ISO_8859-14:1998|ISO_8859-14|latin8|iso-celtic|l8|csISO885914"},
    {{Codec::kIconv, "ISO-8859-15"}, "ISO-8859-15|ISO_8859-15|Latin-9|csISO885915"},
    {{Codec::kIconv, "ISO-8859-16"}, "ISO-8859-16|iso-ir-226|ISO_8859-16:2001|ISO_8859-16|latin10|l10|csISO885916"},
    {{Codec::kIconv, "KOI8-R"}, "KOI8-R|csKOI8R"},
    {{Codec::kIconv, "KOI8-U"}, "KOI8-U|csKOI8U"},
    {{Codec::kIconv, "IBM437"}, "IBM437|cp437|437|csPC8CodePage437"},
    {{Codec::kIconv, "IBM850"}, "IBM850|cp850|850|csPC850Multilingual"},
    {{Codec::kIconv, "IBM852"}, "IBM852|cp852|852|csPCp852"},
    {{Codec::kIconv, "IBM866"}, "IBM866|cp866|866|csIBM866"},
    {{Codec::kIconv, "MACINTOSH"}, "macintosh|mac|csMacintosh"},
    {{Codec::kIconv, "TIS-620"}, "TIS-620|csTIS620"},
    {{Codec::kIconv, "CP874"}, "windows-874|cswindows874"},
    {{Codec::kIconv, "CP1250"}, "windows-1250|cswindows1250"},
    {{Codec::kIconv, "CP1251"}, "windows-1251|cswindows1251"},
    {{Codec::kIconv, "CP1252"}, "windows-1252|cswindows1252"},
    {{Codec::kIconv, "CP1253"}, "windows-1253|cswindows1253"},
    {{Codec::kIconv, "CP1254"}, "windows-1254|cswindows1254"},
    {{Codec::kIconv, "CP1255"}, "windows-1255|cswindows1255"},
    {{Codec::kIconv, "CP1256"}, "windows-1256|cswindows1256"},
    {{Codec::kIconv, "CP1257"}, "windows-1257|cswindows1257"},
    {{Codec::kIconv, "CP1258"}, "windows-1258|cswindows1258"},
    {{Codec::kIconv, "GBK"}, "GBK|CP936|MS936|windows-936|csGBK"},
    {{Codec::kIconv, "GB18030"}, "GB18030|csGB18030"},
    // GB2312 text is the EUC-CN form of the character set.
    {{Codec::kIconv, "EUC-CN"}, "GB2312|csGB2312"},
    {{Codec::kHzGb2312, ""}, "HZ-GB-2312"},
    {{Codec::kIconv, "BIG5"}, "Big5|csBig5"},
    {{Codec::kIconv, "BIG5-HKSCS"}, "Big5-HKSCS|csBig5HKSCS"},
    {{Codec::kIconv, "SHIFT_JIS"}, "Shift_JIS|MS_Kanji|csShiftJIS"},
    {{Codec::kIconv, "CP932"}, "Windows-31J|csWindows31J"},
    {{Codec::kIconv, "EUC-JP"}, "EUC-JP|Extended_UNIX_Code_Packed_Format_for_Japanese|csEUCPkdFmtJapanese"},
    {{Codec::kIconv, "ISO-2022-JP"}, "ISO-2022-JP|csISO2022JP"},
    {{Codec::kIconv, "EUC-KR"}, "EUC-KR|csEUCKR"},
    {{Codec::kIconv, "ISO-2022-KR"}, "ISO-2022-KR|csISO2022KR"},
};

// The package's own names for character sets.
constexpr std::pair<std::string_view, std::string_view> kAliases[] = {
    {"HZGB2312", "HZ-GB-2312"},
    {"hzgb2312", "HZ-GB-2312"},
};

// The map is built on the first call, and the language guarantees that concurrent first calls
// build it once. It is never deleted, so the returned reference stays good until the program ends,
// including in destructors of static objects.
const std::unordered_map<std::string, Charset>& Index() {
  static const auto* index = [] {
    auto* m = new std::unordered_map<std::string, Charset>();
    for (const Entry& e : kIana) {
      // One row yields several keys with the same Charset: "KOI8-R|csKOI8R" adds "koi8-r" and
      // "cskoi8r". emplace does not overwrite, so if a name occurred in two rows, the earlier row
      // would win.
      for (const std::string& name : utils::Split(e.names, "|")) m->emplace(utils::ToLower(name), e.charset);
    }
    return m;
  }();
  return *index;
}

}  // namespace

// Returns false for an unknown name and then leaves *out as it was, so callers must check the
// result before using it.
bool Lookup(std::string_view name, Charset* out) {
  for (const auto& [alias, target] : kAliases) {
    // This comparison is case-sensitive, as it runs before the name is lower-cased; that is why
    // the table spells its alias in both cases.
    if (name == alias) {
      // The target goes through the index like a name from the caller, so it must itself appear in
      // kIana. The loop stops here, so an alias cannot lead to another alias.
      name = target;
      break;
    }
  }
  const auto& index = Index();
  // Must fold case just as Index does for its keys; "LATIN1" is looked up as "latin1" and finds
  // ISO-8859-1.
  const auto it = index.find(utils::ToLower(name));
  if (it == index.end()) return false;
  *out = it->second;
  return true;
}

}  // namespace ycharset::detail
