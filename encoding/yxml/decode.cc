#include <pugixml.hpp>
#include <re2/re2.h>

#include <string>
#include <vector>

#include "encoding/ycharset/ycharset.h"
#include "encoding/yxml/xml_map.h"
#include "encoding/yxml/yxml.h"
#include "errors/yerror/yerror.h"
#include "internal/json/json.h"
#include "internal/utils/text.h"

namespace yxml {
namespace {

constexpr std::size_t kMaxDepth = 10000;
constexpr std::string_view kDecodeFailed = "xml decoding failed";

const RE2& DeclarationPattern() {
  static const RE2 re(R"(<\?xml.*encoding\s*=\s*['|"](.*?)['|"].*\?>)");
  return re;
}

// What the text of an element keeps: blanks, tabs, carriage returns,
// backspaces and line feeds cut from both ends.
std::string_view TrimText(std::string_view s) {
  constexpr std::string_view kCut = " \t\r\b\n";
  const std::size_t start = s.find_first_not_of(kCut);
  if (start == std::string_view::npos) return {};
  return s.substr(start, s.find_last_not_of(kCut) - start + 1);
}

// Adds value under key, making a list of repeated keys in their order.
void AddChild(const rt::AnyMap& m, const std::string& key, rt::Any value) {
  rt::Any* have = m.Find(key);
  if (!have) {
    m.Set(key, std::move(value));
    return;
  }
  if (!have->Is<rt::AnyList>()) *have = rt::AnyList{*have};
  rt::AnyList list = have->Get<rt::AnyList>();
  list.Append(std::move(value));
  *have = list;
}

// An element on the way down: its map of attributes and children so far,
// its text and the next child to read.
struct Open {
  pugi::xml_node element;
  pugi::xml_node next;
  rt::AnyMap m;
  std::string text;
};

// The map is made only for an element with attributes or children: most
// elements hold text alone.
Open Start(const pugi::xml_node& element) {
  Open open{element, element.first_child(), rt::AnyMap(), {}};
  for (const pugi::xml_attribute& a : element.attributes()) {
    if (open.m.IsNil()) open.m = rt::AnyMap::Make();
    open.m.Set(std::string("-") + a.name(), std::string(a.value()));
  }
  return open;
}

rt::Any Finish(Open& open) {
  const std::string_view trimmed = TrimText(open.text);
  if (open.m.Empty()) return std::string(trimmed);
  if (!trimmed.empty()) open.m.Set("#text", std::string(trimmed));
  return open.m;
}

// The element's value, built without recursion so that deep documents
// cannot exhaust the stack.
rt::Result<rt::Any> ElementValue(const pugi::xml_node& root) {
  std::vector<Open> stack;
  stack.push_back(Start(root));
  for (;;) {
    Open& top = stack.back();
    if (!top.next) {
      rt::Any value = Finish(top);
      const std::string name = top.element.name();
      stack.pop_back();
      if (stack.empty()) return {value, nullptr};
      if (stack.back().m.IsNil()) stack.back().m = rt::AnyMap::Make();
      AddChild(stack.back().m, name, std::move(value));
      continue;
    }
    const pugi::xml_node child = top.next;
    top.next = child.next_sibling();
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
      top.text += child.value();
    } else if (child.type() == pugi::node_element) {
      if (stack.size() >= kMaxDepth) {
        return {rt::Any(), yerror::Newf("elements nest deeper than %d levels", kMaxDepth)};
      }
      stack.push_back(Start(child));
    }
  }
}

}  // namespace

rt::Result<rt::AnyMap> detail::Decode(const rt::Bytes& data) {
  std::string text(rt::View(data));
  std::string encoding = "UTF-8";
  if (RE2::PartialMatch(text, DeclarationPattern(), &encoding)) RE2::GlobalReplace(&text, DeclarationPattern(), "");
  encoding = utils::ToUpper(encoding);
  if (encoding != "UTF-8" && encoding != "UTF8") {
    auto [utf8, err] = ycharset::Convert("UTF-8", encoding, text);
    if (err) return {rt::AnyMap(), err};
    text = std::move(utf8);
  }
  pugi::xml_document doc;
  // The text is ours to give up: the parser reads it in place.
  const pugi::xml_parse_result parsed =
      doc.load_buffer_inplace(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!parsed) {
    return {rt::AnyMap(), yerror::Wrap(yerror::Newf("%s at offset %d", parsed.description(), parsed.offset),
                                       kDecodeFailed)};
  }
  const pugi::xml_node root = doc.document_element();
  rt::AnyMap m = rt::AnyMap::Make();
  if (root) {
    auto [value, err] = ElementValue(root);
    if (err) return {rt::AnyMap(), yerror::Wrap(err, kDecodeFailed)};
    m.Set(root.name(), std::move(value));
  }
  return {m, nullptr};
}

rt::Result<rt::Bytes> ToJson(const rt::Bytes& data) {
  auto [m, err] = detail::Decode(data);
  if (err) return {rt::Bytes(), err};
  return json::Marshal(m);
}

}  // namespace yxml
