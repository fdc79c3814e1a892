/*
 * Reads and writes the two trace context entries of a carrier. Extract parses traceparent strictly
 * by position and looks at tracestate only if that gives a valid span context; a malformed
 * tracestate costs the state but not the trace. Inject goes the other way, from the context's span
 * context to text, and writes version 00.
 */
#include <algorithm>
#include <set>

#include "internal/utils/text.h"
#include "net/ytrace/propagation.h"
#include "net/ytrace/trace.h"

namespace ytrace {
namespace {

constexpr std::string_view kTraceParent = "traceparent";
constexpr std::string_view kTraceState = "tracestate";
constexpr char kHex[] = "0123456789abcdef";

// Upper-case digits give -1 too, so ReadHex refuses "4BF9" where it would take "4bf9".
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Lower-case hexadecimal text into bytes; false for any other character.
template <std::size_t N>
bool ReadHex(std::string_view text, std::array<std::uint8_t, N>* out) {
  // The exact length keeps the indices below in range. On a bad digit out may already be partly
  // filled, so callers must drop it when this returns false.
  if (text.size() != 2 * N) return false;
  for (std::size_t i = 0; i < N; ++i) {
    const int hi = HexDigit(text[2 * i]), lo = HexDigit(text[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    (*out)[i] = static_cast<std::uint8_t>(hi << 4 | lo);
  }
  return true;
}

template <std::size_t N>
void WriteHex(const std::array<std::uint8_t, N>& bytes, std::string* out) {
  for (std::uint8_t b : bytes) {
    *out += kHex[b >> 4];
    *out += kHex[b & 15];
  }
}

bool IsKeyChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '*' || c == '/';
}

// A tracestate key: a simple key, or tenant@system.
bool ValidStateKey(std::string_view key) {
  const std::size_t at = key.find('@');
  auto simple = [](std::string_view k, std::size_t max) {
    return !k.empty() && k.size() <= max && ((k[0] >= 'a' && k[0] <= 'z') || (k[0] >= '0' && k[0] <= '9')) &&
           std::all_of(k.begin(), k.end(), IsKeyChar);
  };
  // simple allows a leading digit, and the added test narrows that to a letter: "0ab" fails but
  // "0ab@sys" passes, as only the part after the @ needs the letter. simple comes first because it
  // refuses an empty text before its first character is read.
  if (at == std::string_view::npos) return simple(key, 256) && key[0] >= 'a';
  return simple(key.substr(0, at), 241) && simple(key.substr(at + 1), 14) && key[at + 1] >= 'a';
}

bool ValidStateValue(std::string_view value) {
  return !value.empty() && value.size() <= 256 && value.back() != ' ' &&
         std::all_of(value.begin(), value.end(), [](char c) { return c >= 0x20 && c <= 0x7E && c != ',' && c != '='; });
}

// The tracestate text with its members in order and blanks around them
// dropped; nothing when it is malformed (then no state is taken).
std::optional<std::string> NormalizeTraceState(std::string_view text) {
  std::string out;
  std::set<std::string> keys;
  for (const std::string& member : utils::SplitAndTrim(text, ",")) {
    const std::size_t eq = member.find('=');
    if (eq == std::string::npos) return std::nullopt;
    const std::string key = member.substr(0, eq);
    // The insert fails on a repeated key, so "a=1,a=2" is refused as a whole.
    if (!ValidStateKey(key) || !ValidStateValue(member.substr(eq + 1)) || !keys.insert(key).second) {
      return std::nullopt;
    }
    if (!out.empty()) out += ',';
    out += member;
  }
  if (keys.size() > 32) return std::nullopt;
  return out;
}

// The span context of a "traceparent" text; an invalid one when malformed.
SpanContext ParseTraceParent(std::string_view h) {
  SpanContext sc;
  std::array<std::uint8_t, 1> version{}, flags{};
  // 55 is 2 + 1 + 32 + 1 + 16 + 1 + 2: version, trace id, span id and flags with dashes between
  // them, which puts the dashes at 2, 35 and 52. The length check comes first so that the fixed
  // offsets below stay inside the text.
  if (h.size() < 55 || !ReadHex(h.substr(0, 2), &version) || version[0] == 0xFF) return {};
  // Version 00 must end at 55; a higher one may go on after a further dash, and that tail is
  // ignored.
  if (version[0] == 0 ? h.size() != 55 : (h.size() > 55 && h[55] != '-')) return {};
  if (h[2] != '-' || h[35] != '-' || h[52] != '-') return {};
  if (!ReadHex(h.substr(3, 32), &sc.trace_id) || !ReadHex(h.substr(36, 16), &sc.span_id) ||
      !ReadHex(h.substr(53, 2), &flags)) {
    return {};
  }
  sc.trace_flags = flags[0] & kFlagsSampled;
  return sc.IsValid() ? sc : SpanContext();
}

}  // namespace

void TraceContext::Inject(const rt::Context& ctx, const MapCarrier& carrier) const {
  const SpanContext sc = SpanContextFromContext(ctx);
  if (!sc.IsValid()) return;
  if (!sc.trace_state.empty()) carrier.Set(std::string(kTraceState), sc.trace_state);
  std::string h = "00-";
  WriteHex(sc.trace_id, &h);
  h += '-';
  WriteHex(sc.span_id, &h);
  h += '-';
  WriteHex(std::array<std::uint8_t, 1>{static_cast<std::uint8_t>(sc.trace_flags & kFlagsSampled)}, &h);
  carrier.Set(std::string(kTraceParent), std::move(h));
}

rt::Context TraceContext::Extract(const rt::Context& ctx, const MapCarrier& carrier) const {
  const std::string* h = carrier.Find(std::string(kTraceParent));
  if (h == nullptr || h->empty()) return ctx;
  SpanContext sc = ParseTraceParent(*h);
  if (!sc.IsValid()) return ctx;
  if (const std::string* state = carrier.Find(std::string(kTraceState))) {
    sc.trace_state = NormalizeTraceState(*state).value_or("");
  }
  return ContextWithRemoteSpanContext(ctx, std::move(sc));
}

rt::Strings TraceContext::Fields() const { return {std::string(kTraceParent), std::string(kTraceState)}; }

}  // namespace ytrace
