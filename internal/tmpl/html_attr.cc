/*
 * Maps an attribute name to the kind of value it holds. A name is first cut to its significant
 * part, then looked up by binary search in a constant table, and judged by its spelling only when
 * the table has no entry for it. The search relies on the table's order, which is checked at
 * compile time. The lookup keeps no state between calls and gives an answer for every name, with
 * kPlain as the last resort.
 */
#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "internal/tmpl/html_content.h"

namespace tmpl::html {
namespace {

using Entry = std::pair<std::string_view, ContentType>;

// Attribute names of HTML5 by the kind of their values, in byte order.
// Names absent here are judged by their form (AttrType).
constexpr ContentType P = ContentType::kPlain;
constexpr ContentType U = ContentType::kUnsafe;
constexpr ContentType L = ContentType::kURL;
constexpr std::array kAttrTypes = std::to_array<Entry>({
    {"accept", P},         {"accept-charset", U}, {"action", L},      {"alt", P},
    {"archive", L},        {"async", U},          {"autocomplete", P}, {"autofocus", P},
    {"autoplay", P},       {"background", L},     {"border", P},      {"challenge", U},
    {"charset", U},        {"checked", P},        {"cite", L},        {"class", P},
    {"classid", L},        {"codebase", L},       {"cols", P},        {"colspan", P},
    {"content", U},        {"contenteditable", P}, {"contextmenu", P}, {"controls", P},
    {"coords", P},         {"crossorigin", U},    {"data", L},        {"datetime", P},
    {"default", P},        {"defer", U},          {"dir", P},         {"dirname", P},
    {"disabled", P},       {"draggable", P},      {"dropzone", P},    {"enctype", U},
    {"for", P},            {"form", U},           {"formaction", L},  {"formenctype", U},
    {"formmethod", U},     {"formnovalidate", U}, {"formtarget", P},  {"headers", P},
    {"height", P},         {"hidden", P},         {"high", P},        {"href", L},
    {"hreflang", P},       {"http-equiv", U},     {"icon", L},        {"id", P},
    {"ismap", P},          {"keytype", U},        {"kind", P},        {"label", P},
    {"lang", P},           {"language", U},       {"list", P},        {"longdesc", L},
    {"loop", P},           {"low", P},            {"manifest", L},    {"max", P},
    {"maxlength", P},      {"media", P},          {"mediagroup", P},  {"method", U},
    {"min", P},            {"multiple", P},       {"name", P},        {"novalidate", U},
    {"open", P},           {"optimum", P},        {"pattern", U},     {"placeholder", P},
    {"poster", L},         {"preload", P},        {"profile", L},     {"pubdate", P},
    {"radiogroup", P},     {"readonly", P},       {"rel", U},         {"required", P},
    {"reversed", P},       {"rows", P},           {"rowspan", P},     {"sandbox", U},
    {"scope", P},          {"scoped", P},         {"seamless", P},    {"selected", P},
    {"shape", P},          {"size", P},           {"sizes", P},       {"span", P},
    {"spellcheck", P},     {"src", L},            {"srcdoc", ContentType::kHTML},
    {"srclang", P},        {"srcset", ContentType::kSrcset},          {"start", P},
    {"step", P},           {"style", ContentType::kCSS},              {"tabindex", P},
    {"target", P},         {"title", P},          {"type", U},        {"usemap", L},
    {"value", U},          {"width", P},          {"wrap", P},        {"xmlns", L},
});
// An entry out of order fails the build here; otherwise the binary search could miss it and the
// name would be judged by its form, so "action" would come out as kPlain instead of kURL. Equal
// names pass this check, and the first of them would win.
static_assert(std::is_sorted(kAttrTypes.begin(), kAttrTypes.end(),
                             [](const Entry& a, const Entry& b) { return a.first < b.first; }));

}  // namespace

// Names are compared byte for byte, so the caller must pass lower case: "HREF" would match nothing
// and end as kPlain. At most one prefix is removed: "data-href" becomes "href" and gives kURL.
ContentType AttrType(std::string_view name) {
  if (name.starts_with("data-")) {
    // Custom data attributes are judged by the rest of their name.
    name.remove_prefix(5);
  } else if (auto colon = name.find(':'); colon != std::string_view::npos) {
    // This test has to come before the prefix is cut, since "xmlns:svg" would otherwise be judged
    // as "svg" and give kPlain.
    if (name.substr(0, colon) == "xmlns") return ContentType::kURL;
    // svg:href and xlink:href are judged as href.
    name.remove_prefix(colon + 1);
  }
  auto it = std::lower_bound(kAttrTypes.begin(), kAttrTypes.end(), name,
                             [](const Entry& e, std::string_view n) { return e.first < n; });
  // The search yields the first entry not less than the name, which may be the end or a different
  // name, so both are checked. An exact entry beats the guesses below: "srclang" is kPlain
  // although it contains "src".
  if (it != kAttrTypes.end() && it->first == name) return it->second;
  // Event handlers, including ones this table does not know.
  if (name.starts_with("on")) return ContentType::kJS;
  // Custom attributes holding URLs are usually named so.
  if (name.find("src") != std::string_view::npos || name.find("uri") != std::string_view::npos ||
      name.find("url") != std::string_view::npos) {
    return ContentType::kURL;
  }
  // An empty name, as left by a bare "data-", also ends here.
  return ContentType::kPlain;
}

}  // namespace tmpl::html
