/*
 * Writes a map as XML text. Write first converts the input to plain maps and lists, picks the root
 * element and then drives a Writer, which appends to one string while Element, MapElement and
 * Children call one another down the tree. Keys are taken in sorted order, so the output does not
 * depend on how the map orders them. An unfit name ends the walk with an error, and the partly
 * built text is then dropped.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "encoding/yxml/yxml.h"
#include "errors/yerror/yerror.h"
#include "internal/rt/value.h"
#include "util/yconv/yconv.h"
#include "internal/utils/text.h"

namespace yxml {
namespace {

constexpr std::string_view kEncodeFailed = "xml encoding failed";

// Bytes from 0x80 up pass undecoded, so UTF-8 names are let through without a look at the
// character. The unsigned parameter also keeps std::isalpha within the range it accepts.
bool IsNameStart(unsigned char c) { return std::isalpha(c) || c == '_' || c == ':' || c >= 0x80; }
bool IsNameChar(unsigned char c) { return IsNameStart(c) || std::isdigit(c) || c == '-' || c == '.'; }

// Names go into the tags unescaped, so a blank or an angle bracket in one would change the markup.
// Each is therefore checked before it is written.
rt::error CheckName(std::string_view name) {
  if (name.empty() || !IsNameStart(name[0]) ||
      !std::all_of(name.begin(), name.end(), [](char c) { return IsNameChar(static_cast<unsigned char>(c)); })) {
    return yerror::Newf("%q is no XML name", name);
  }
  return nullptr;
}

// Quotes are escaped as well because attribute values, which stand between double quotes, also
// pass through here.
void Escape(std::string_view s, std::string& out) {
  for (const char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
}

// Writes elements; a non-empty indent puts each element on a line of its
// own, indented once per level.
class Writer {
 public:
  explicit Writer(bool indent) : indent_(indent) {}

  rt::error Element(const std::string& name, const rt::Any& value, int depth) {
    if (rt::error err = CheckName(name)) return err;
    // A list has no element of its own: each item is written under the same name at the same
    // depth, so l holding 1 and 2 gives two l elements, and an empty list writes nothing.
    if (value.Is<rt::AnyList>()) {
      for (const rt::Any& item : value.Get<rt::AnyList>()) {
        if (rt::error err = Element(name, item, depth)) return err;
      }
      return nullptr;
    }
    if (!value.Is<rt::AnyMap>()) {
      Open(name, depth);
      out_ += '>';
      Escape(value.IsNil() ? "" : yconv::String(value), out_);
      out_ += "</" + name + '>';
      return nullptr;
    }
    return MapElement(name, value.Get<rt::AnyMap>(), depth);
  }

  // The map's entries as the children of an element at depth - 1.
  rt::error Children(const rt::AnyMap& m, int depth) {
    for (const std::string& k : utils::SortedKeys(m)) {
      // For a map written by MapElement these have already gone out as attributes and text.
      if (k.starts_with('-') || k == "#text") continue;
      if (rt::error err = Element(k, *m.Find(k), depth)) return err;
    }
    return nullptr;
  }

  // Leaves the start tag unfinished so that attributes can follow; the caller completes it. The
  // line break goes before the tag, except at the very start of the output.
  void Open(const std::string& name, int depth) {
    if (indent_ && !out_.empty()) out_ += '\n';
    if (indent_) out_.append(depth, '\t');
    out_ += '<' + name;
  }

  void Close(const std::string& name, int depth, bool had_children) {
    // An element with text alone closes on the same line, since a break here would become part of
    // its content.
    if (indent_ && had_children) {
      out_ += '\n';
      out_.append(depth, '\t');
    }
    out_ += "</" + name + '>';
  }

  std::string& out() { return out_; }

 private:
  rt::error MapElement(const std::string& name, const rt::AnyMap& m, int depth) {
    Open(name, depth);
    bool has_children = false, has_text = false;
    // The start tag must be complete before any content, so this pass writes the attributes and
    // just notes the rest. Sorting does not give that order by itself: #text comes before -id.
    for (const std::string& k : utils::SortedKeys(m)) {
      if (!k.starts_with('-')) {
        has_text = has_text || k == "#text";
        has_children = has_children || k != "#text";
        continue;
      }
      // A key that is a lone hyphen leaves an empty name, which is refused.
      if (rt::error err = CheckName(std::string_view(k).substr(1))) return err;
      out_ += ' ' + k.substr(1) + "=\"";
      Escape(yconv::String(*m.Find(k)), out_);
      out_ += '"';
    }
    if (!has_children && !has_text) {
      out_ += "/>";
      return nullptr;
    }
    out_ += '>';
    if (has_text) Escape(yconv::String(*m.Find("#text")), out_);
    if (rt::error err = Children(m, depth + 1)) return err;
    Close(name, depth, has_children);
    return nullptr;
  }

  bool indent_;
  std::string out_;
};

// The map converted to text-keyed maps and lists of any values all the
// way down, so that records and typed maps and lists write alike.
rt::AnyMap Normalised(const rt::AnyMap& m) { return yconv::MapDeep(m); }

bool ListHoldsNonMap(const rt::Any& value) {
  if (!value.Is<rt::AnyList>()) return false;
  const rt::AnyList list = value.Get<rt::AnyList>();
  return std::any_of(list.begin(), list.end(), [](const rt::Any& item) { return !item.Is<rt::AnyMap>(); });
}

rt::Result<rt::Bytes> Write(const rt::AnyMap& input, std::string_view root, bool indent) {
  const rt::AnyMap m = Normalised(input);
  Writer w(indent);
  rt::error err;
  // Len is tested first, so begin() is read only when there is an entry. A single key l holding 1
  // and 2 fails the last test and is wrapped in doc.
  if (m.Len() == 1 && root.empty() && !ListHoldsNonMap(m.begin()->second)) {
    err = w.Element(m.begin()->first, m.begin()->second, 0);
  } else {
    const std::string name = root.empty() ? "doc" : std::string(root);
    err = CheckName(name);
    if (!err) {
      w.Open(name, 0);
      w.out() += '>';
      err = w.Children(m, 1);
      // Runs after a failure too; the text is not returned in that case.
      w.Close(name, 0, !m.Empty());
    }
  }
  if (err) return {rt::Bytes(), yerror::Wrap(err, kEncodeFailed)};
  return {rt::BytesOf(w.out()), nullptr};
}

}  // namespace

rt::Result<rt::Bytes> Encode(const rt::AnyMap& m, std::string_view root) { return Write(m, root, false); }

rt::Result<rt::Bytes> EncodeWithIndent(const rt::AnyMap& m, std::string_view root) { return Write(m, root, true); }

}  // namespace yxml
