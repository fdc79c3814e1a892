/*
 * Reads and writes W3C baggage, a comma-separated list of key=value members with optional
 * properties, and carries it through contexts and message headers. Extract parses the header and
 * stores the baggage in the context as text; Inject parses that text again and writes it to the
 * outgoing carrier. Values are percent-decoded on parsing and encoded on writing, while properties
 * travel as text. Malformed input yields an error from Parse, which the context and propagator
 * functions turn into empty baggage or an unchanged context.
 */
#include <algorithm>

#include "internal/rt/typeof.h"
#include "internal/utils/text.h"
#include "net/ytrace/propagation.h"

namespace ytrace {
namespace {

constexpr std::string_view kBaggageHeader = "baggage";
constexpr std::size_t kMaxMembers = 180;
constexpr std::size_t kMaxBytes = 8192;

// Being local to this file, the type cannot be named elsewhere, so other code must use the
// functions below to reach the stored baggage.
struct baggageKey : rt::Named<rt::Int> {
  YX_NAMED_TYPE("baggageKey", "github.com/yondo/yx/net/ytrace");
};

bool IsToken(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
  });
}

// A baggage-octet other than "%": written as it is.
bool IsPlainOctet(unsigned char c) {
  // Leaves out controls, space, the double quote, comma, semicolon, backslash and bytes from 0x7F
  // up. Comma and semicolon matter most here: Parse splits on them before decoding.
  return c == 0x21 || (c >= 0x23 && c <= 0x2B && c != 0x25) || (c >= 0x2D && c <= 0x3A) || (c >= 0x3C && c <= 0x5B) ||
         (c >= 0x5D && c <= 0x7E);
}

std::string Escape(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Unsigned, so bytes above 0x7F index kHex correctly. A comma, 0x2C, becomes "%2C", and a
  // two-byte UTF-8 character becomes two escapes.
  for (unsigned char c : value) {
    if (IsPlainOctet(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::optional<std::string> Unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both digits must exist: "%4" has size 2 and fails at i = 0, while "%41" has size 3 and
    // decodes to "A".
    if (i + 2 >= text.size()) return std::nullopt;
    const int hi = utils::HexDigitValue(text[i + 1]), lo = utils::HexDigitValue(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi << 4 | lo);
    i += 2;
  }
  return out;
}

// A property: a token key, optionally "=" and a value.
bool ValidProperty(std::string_view p) {
  const std::size_t eq = p.find('=');
  // Without "=", find gives npos and substr takes the whole text as the key. The property's value
  // is not examined.
  return IsToken(utils::Trim(p.substr(0, eq)));
}

rt::error InvalidMember(std::string_view member) {
  return rt::NewError("invalid baggage list-member: \"" + std::string(member) + "\"");
}

}  // namespace

// One bad member rejects the whole text, so callers never get a partial list.
rt::Result<Baggage> Baggage::Parse(std::string_view text) {
  if (text.size() > kMaxBytes) return {{}, rt::NewError("baggage is too large")};
  std::vector<BaggageMember> members;
  for (const std::string& piece : utils::Split(text, ",")) {
    const std::string member = utils::Trim(piece);
    std::vector<std::string> parts = utils::Split(member, ";");
    const std::string& key_value = parts[0];
    // Splits at the first "=", so a value may itself contain one: "k=a=b" gives key "k" and value
    // "a=b".
    const std::size_t eq = key_value.find('=');
    if (eq == std::string::npos) return {{}, InvalidMember(member)};
    BaggageMember m;
    m.key = utils::Trim(std::string_view(key_value).substr(0, eq));
    std::optional<std::string> value = Unescape(utils::Trim(std::string_view(key_value).substr(eq + 1)));
    if (!IsToken(m.key) || !value) return {{}, InvalidMember(member)};
    m.value = std::move(*value);
    for (std::size_t i = 1; i < parts.size(); ++i) {
      const std::string p = utils::Trim(parts[i]);
      if (!ValidProperty(p)) return {{}, InvalidMember(member)};
      // Properties are trimmed and joined again undecoded, which is why String writes them without
      // escaping.
      if (!m.properties.empty()) m.properties += ';';
      m.properties += p;
    }
    // A later member of a key replaces the earlier one.
    auto same = std::find_if(members.begin(), members.end(), [&m](const BaggageMember& o) { return o.key == m.key; });
    // The new member goes to the end with its own properties: "a=1,b=2,a=3" leaves b=2, then a=3.
    if (same != members.end()) members.erase(same);
    members.push_back(std::move(m));
  }
  // Checked after duplicates are merged, so repeated keys count once.
  if (members.size() > kMaxMembers) return {{}, rt::NewError("baggage has too many members")};
  return {Baggage(std::move(members)), nullptr};
}

// An absent key and an empty value both give an empty string.
std::string Baggage::Value(std::string_view key) const {
  for (const BaggageMember& m : members_) {
    if (m.key == key) return m.value;
  }
  return "";
}

std::string Baggage::String() const {
  std::string out;
  for (const BaggageMember& m : members_) {
    if (!out.empty()) out += ',';
    out += m.key + "=" + Escape(m.value);
    if (!m.properties.empty()) out += ";" + m.properties;
  }
  return out;
}

// The context keeps the baggage in its W3C form.
rt::Context ContextWithBaggage(const rt::Context& ctx, const Baggage& baggage) {
  return rt::WithValue(ctx, baggageKey(0), baggage.String());
}

Baggage BaggageFromContext(const rt::Context& ctx) {
  const rt::Any v = ctx.Value(baggageKey(0));
  const std::string* text = v.As<std::string>();
  // Covers a context without baggage and one that was given empty baggage, whose stored form is an
  // empty string.
  if (text == nullptr || text->empty()) return {};
  auto [baggage, err] = Baggage::Parse(*text);
  return err ? Baggage() : baggage;
}

void BaggagePropagator::Inject(const rt::Context& ctx, const MapCarrier& carrier) const {
  std::string text = BaggageFromContext(ctx).String();
  // Empty baggage leaves the carrier untouched, so a header already there is not cleared.
  if (!text.empty()) carrier.Set(std::string(kBaggageHeader), std::move(text));
}

rt::Context BaggagePropagator::Extract(const rt::Context& ctx, const MapCarrier& carrier) const {
  const std::string* text = carrier.Find(std::string(kBaggageHeader));
  if (text == nullptr || text->empty()) return ctx;
  auto [baggage, err] = Baggage::Parse(*text);
  // A malformed header is dropped silently, and baggage already in the context stays.
  if (err) return ctx;
  return ContextWithBaggage(ctx, baggage);
}

rt::Strings BaggagePropagator::Fields() const { return {std::string(kBaggageHeader)}; }

}  // namespace ytrace
