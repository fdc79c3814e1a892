/*
 * Translates the data sources of two dialects into ODBC connection strings. A SQL Server source is
 * cut into pairs by SplitPairs, an Oracle address is taken apart by ParseOracleUrl, and both then
 * fill an OdbcPairs, where a later value replaces an earlier one for the same key. Its String
 * method quotes the values and joins them. Settings that don't belong in the string, such as the
 * login timeout, travel beside it in OdbcSource. The first part that can't be read ends the
 * translation with an error.
 */
#include "database/ysql/odbc_source.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>

#include "internal/rt/format.h"

namespace ysql {

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The result is a view into s and lives no longer than the text behind it.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Keys differ by case only in spelling, so "Server" in a source finds the slot reserved as
// "SERVER".
bool SameKey(std::string_view a, std::string_view b) { return Lower(a) == Lower(b); }

bool HasEdgeBlank(std::string_view v) { return !v.empty() && (IsBlank(v.front()) || IsBlank(v.back())); }

char CloseOf(char open) { return open == '{' ? '}' : open; }

// value between open and its close, each close inside doubled.
std::string Wrapped(std::string_view value, char open) {
  // With "{" the value a}b becomes {a}}b}; an opening brace inside is not doubled, since only the
  // close could end the value early.
  const char close = CloseOf(open);
  std::string out(1, open);
  for (char c : value) {
    out += c;
    if (c == close) out += close;
  }
  return out + close;
}

// How a text of pairs "key=value" apart by ";" quotes its values.
struct PairGrammar {
  std::string_view what;   // the start of every error text
  std::string_view opens;  // the characters that open a quoted value
  bool blanks;             // blanks around a value are not part of it
  std::string_view quote;  // "quote" or "brace", for errors
};

// The pairs of text in order; errors name the part (from 1), never a value.
rt::Result<Pairs> SplitPairs(std::string_view text, const PairGrammar& g) {
  Pairs pairs;
  rt::Int part = 0;
  // part is captured by reference, so the message carries the number of the part being read when
  // it fails.
  auto fail = [&](std::string_view why) {
    return rt::Result<Pairs>{{}, rt::NewError(rt::Sprintf("%s: part %d %s", g.what, part, why))};
  };
  for (std::size_t i = 0; i < text.size();) {
    ++part;
    // Whichever comes first decides: "=" ends a key, ";" ends a part without one. min turns npos
    // into the text's size.
    const std::size_t eq = std::min(text.find_first_of("=;", i), text.size());
    if (eq == text.size() || text[eq] == ';') {
      // Blank parts are skipped but still counted, so "a=1;;b" fails with part 3.
      if (!Trim(text.substr(i, eq - i)).empty()) return fail("has no \"=\"");
      i = eq + 1;
      continue;
    }
    const std::string_view key = Trim(text.substr(i, eq - i));
    if (key.empty()) return fail("has an empty key");
    std::size_t j = eq + 1;
    while (g.blanks && j < text.size() && IsBlank(text[j])) ++j;
    std::string value;
    if (j < text.size() && g.opens.find(text[j]) != std::string_view::npos) {
      const char close = CloseOf(text[j]);
      // With quotes, "a;b""c" is read as a;b"c: the semicolon is ordinary text here, and the
      // doubled quote adds one and moves past both.
      for (++j;; ++j) {
        if (j >= text.size()) return fail("has an open " + std::string(g.quote));
        if (text[j] != close) {
          value += text[j];
        } else if (j + 1 < text.size() && text[j + 1] == close) {
          value += close;
          ++j;
        } else {
          break;
        }
      }
      ++j;
      while (g.blanks && j < text.size() && IsBlank(text[j])) ++j;
      // Where blanks is false, a blank after the closing brace also counts as stray text.
      if (j < text.size() && text[j] != ';') return fail("has text after its " + std::string(g.quote) + "d value");
    } else {
      const std::size_t end = std::min(text.find(';', j), text.size());
      const std::string_view raw = text.substr(j, end - j);
      value = std::string(g.blanks ? Trim(raw) : raw);
      j = end;
    }
    pairs.emplace_back(std::string(key), std::move(value));
    // j stands on the ";" or at the end of the text, so the next part starts one further.
    i = j + 1;
  }
  return {std::move(pairs), nullptr};
}

// The keys of a connection string, each once with its last value, in the
// order they were first set or reserved; a reserved key never set is left
// out.
class OdbcPairs {
 public:
  // Fixes the key's place in the output without giving it a value, so a source can name its keys
  // in another order.
  void Reserve(std::string_view key) { Slot(key); }
  void Set(std::string_view key, std::string value) { Slot(key) = std::move(value); }
  std::string String() const {
    std::string out;
    for (const auto& [k, v] : pairs_) {
      // An unset key is left out, but one set to an empty text is written, as in "PWD=".
      if (!v) continue;
      if (!out.empty()) out += ';';
      // The driver's name is braced even when it is plain, giving "DRIVER={FreeTDS}"; other values
      // are braced only when OdbcValue finds a need.
      out += k + "=" + (SameKey(k, "DRIVER") ? Wrapped(*v, '{') : OdbcValue(*v));
    }
    return out;
  }

 private:
  // The reference points into pairs_ and may dangle once another key is added, so callers use it
  // at once.
  std::optional<std::string>& Slot(std::string_view key) {
    for (auto& [k, v] : pairs_) {
      if (SameKey(k, key)) return v;
    }
    return pairs_.emplace_back(std::string(key), std::nullopt).second;
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> pairs_;
};

rt::Result<rt::Int> Seconds(std::string_view dialect, std::string_view key, std::string_view text) {
  std::int64_t n = 0;
  const std::string_view t = Trim(text);
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
  // from_chars stops at the first character that isn't part of the number, so "5s" is caught by
  // comparing end; an empty text, a negative number and one too large for 64 bits fail as well.
  if (t.empty() || ec != std::errc() || end != t.data() + t.size() || n < 0) {
    return {rt::Int(0), rt::NewError(rt::Sprintf("%s: source: %s %q is not a number of seconds", dialect, key, text))};
  }
  return {rt::Int(n), nullptr};
}

// ---- SQL Server ----

rt::Result<std::string> FreeTdsEncryption(std::string_view value) {
  const std::string v = Lower(value);
  if (v == "disable") return {"off", nullptr};
  // "false" still asks for encryption; only "disable" turns it off.
  if (v == "false") return {"request", nullptr};
  if (v == "true") return {"require", nullptr};
  if (v == "strict") return {"strict", nullptr};
  return {"",
          rt::NewError(rt::Sprintf("sqlserver: source: encrypt %q is not one of disable, false, true, strict", value))};
}

// ---- Oracle ----

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// s with its %XX escapes decoded into out, and "+" as a blank in a query.
rt::error Unescape(std::string_view s, bool query, std::string_view what, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%') {
      // Too few characters after "%" give -1 here, which carries over to lo, so one test covers
      // "%4" and "%zz" alike. "%41" gives 4 * 16 + 1 = 65, the letter A.
      const int hi = i + 2 < s.size() ? HexDigit(s[i + 1]) : -1;
      const int lo = hi >= 0 ? HexDigit(s[i + 2]) : -1;
      if (lo < 0) return rt::NewError(rt::Sprintf("oracle: source: bad escape in the %s", what));
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      out += query && s[i] == '+' ? ' ' : s[i];
    }
  }
  return nullptr;
}

struct OracleUrl {
  std::string user, password, host, port = "1521", service;
  Pairs options;
};

rt::Result<OracleUrl> ParseOracleUrl(std::string_view source) {
  constexpr std::string_view kScheme = "oracle://";
  auto fail = [](std::string_view why) {
    return rt::Result<OracleUrl>{{}, rt::NewError("oracle: source: " + std::string(why))};
  };
  if (source.size() < kScheme.size() || Lower(source.substr(0, kScheme.size())) != kScheme) {
    return fail("not an oracle:// address");
  }
  std::string_view rest = source.substr(kScheme.size());
  std::string_view query;
  // The query is cut off first, so an "@" or "/" in an option can't be taken for part of the
  // address. A "?" in the user or password has to be written as "%3F".
  if (const auto q = rest.find('?'); q != std::string_view::npos) {
    query = rest.substr(q + 1);
    rest = rest.substr(0, q);
  }
  OracleUrl url;
  // The user and password are path-escaped, which leaves "@" and ":" as
  // they are: the address begins after the last "@".
  if (const auto at = rest.rfind('@'); at != std::string_view::npos) {
    std::string_view info = rest.substr(0, at);
    rest = rest.substr(at + 1);
    std::string_view pass;
    // The first colon separates the two, so a password may hold further colons while a user name
    // needs "%3A".
    if (const auto colon = info.find(':'); colon != std::string_view::npos) {
      pass = info.substr(colon + 1);
      info = info.substr(0, colon);
    }
    // Escapes are decoded only after the split, so a decoded "@" or ":" is never taken for a
    // separator.
    if (rt::error err = Unescape(info, false, "user", url.user)) return {{}, err};
    if (rt::error err = Unescape(pass, false, "password", url.password)) return {{}, err};
  }
  std::string_view address = rest;
  if (const auto slash = rest.find('/'); slash != std::string_view::npos) {
    address = rest.substr(0, slash);
    if (rt::error err = Unescape(rest.substr(slash + 1), false, "service", url.service)) return {{}, err};
  }
  std::string_view port;
  if (!address.empty() && address.front() == '[') {
    const auto close = address.find(']');
    if (close == std::string_view::npos) return fail("open \"[\" in the host");
    // The brackets stay in the host, which keeps the address's own colons apart from the one
    // before the port: "[::1]" becomes "[::1]:1521" in DBQ.
    url.host = std::string(address.substr(0, close + 1));
    std::string_view after = address.substr(close + 1);
    if (!after.empty() && after.front() != ':') return fail("text after the bracketed host");
    if (!after.empty()) port = after.substr(1);
  } else if (const auto colon = address.rfind(':'); colon != std::string_view::npos) {
    url.host = std::string(address.substr(0, colon));
    port = address.substr(colon + 1);
  } else {
    url.host = std::string(address);
  }
  if (url.host.empty()) return fail("no host");
  // A missing port and an empty one, as in "db:", both keep the default 1521.
  if (!port.empty()) {
    if (!std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return fail("the port is not a number");
    }
    url.port = std::string(port);
  }
  while (!query.empty()) {
    const auto amp = query.find('&');
    const std::string_view part = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (part.empty()) continue;
    const auto eq = part.find('=');
    std::string key, value;
    // "+" is a blank in the query, so "connection+timeout=5" gives the key "connection timeout".
    // An option without "=" gets an empty value.
    if (rt::error err = Unescape(part.substr(0, eq), true, "options", key)) return {{}, err};
    const std::string_view raw = eq == std::string_view::npos ? std::string_view() : part.substr(eq + 1);
    if (rt::error err = Unescape(raw, true, "options", value)) return {{}, err};
    url.options.emplace_back(std::move(key), std::move(value));
  }
  return {std::move(url), nullptr};
}

}  // namespace

std::string SqlServerSourceValue(std::string_view value) {
  // These are the characters and edge blanks that could change how ParseSqlServerSource reads the
  // value. For example, a;b is written as "a;b", and the parser gives a;b back.
  const bool plain = value.find_first_of(";=\"'") == std::string_view::npos && !HasEdgeBlank(value);
  return plain ? std::string(value) : Wrapped(value, '"');
}

rt::Result<Pairs> ParseSqlServerSource(std::string_view source) {
  return SplitPairs(source, {"sqlserver: source", "\"'", true, "quote"});
}

rt::Result<OdbcSource> SqlServerOdbcSource(std::string_view source) {
  auto [pairs, err] = ParseSqlServerSource(source);
  if (err) return {{}, err};
  OdbcPairs out;
  // The first keys in the order FreeTDS's examples give them; the ones the
  // source never gives leave the driver's defaults.
  out.Set("DRIVER", "FreeTDS");
  // These keep their places right after DRIVER, so "database=shop;server=db" still comes out with
  // SERVER before DATABASE.
  for (const char* key : {"SERVER", "PORT", "UID", "PWD", "DATABASE"}) out.Reserve(key);
  // Both are set before the source's pairs are read, so a source that names either key replaces
  // the value.
  out.Set("TDS_Version", "7.4");
  out.Set("ClientCharset", "UTF-8");
  OdbcSource result;
  for (auto& [key, value] : pairs) {
    const std::string k = Lower(key);
    if (k == "user id") {
      out.Set("UID", std::move(value));
    } else if (k == "password") {
      out.Set("PWD", std::move(value));
    } else if (k == "server" || k == "port" || k == "database") {
      // Slot ignores case, so the value lands in the reserved key and is written under its capital
      // name.
      out.Set(k, std::move(value));
    } else if (k == "encrypt") {
      auto [e, eerr] = FreeTdsEncryption(value);
      if (eerr) return {{}, eerr};
      out.Set("Encryption", e);
    } else if (k == "connection timeout") {
      auto [n, nerr] = Seconds("sqlserver", key, value);
      if (nerr) return {{}, nerr};
      result.login_timeout_seconds = n;
    } else if (k == "odbc_driver") {
      out.Set("DRIVER", std::move(value));
    } else {
      // Keys not handled above go to the driver under their own names.
      out.Set(key, std::move(value));
    }
  }
  result.connection_string = out.String();
  return {std::move(result), nullptr};
}

rt::Result<OdbcSource> OracleOdbcSource(std::string_view source) {
  auto [url, err] = ParseOracleUrl(source);
  if (err) return {{}, err};
  OdbcPairs out;
  out.Set("DRIVER", "Oracle");
  out.Set("DBQ", url.host + ":" + url.port + (url.service.empty() ? "" : "/" + url.service));
  out.Set("UID", url.user);
  out.Set("PWD", url.password);
  OdbcSource result;
  // Options come after the address, so one named "uid" or "dbq" replaces the value taken from
  // there.
  for (auto& [key, value] : url.options) {
    std::string k = Lower(key);
    if (k == "odbc_driver") {
      out.Set("DRIVER", std::move(value));
    } else if (k == "connection timeout") {
      auto [n, nerr] = Seconds("oracle", key, value);
      if (nerr) return {{}, nerr};
      result.login_timeout_seconds = n;
    } else if (k == "trace file") {
      // Kept beside the connection string and not written into it.
      result.trace_file = std::move(value);
    } else if (k != "prefetch_rows") {
      // prefetch_rows is dropped without an error; other options pass through as they are.
      out.Set(key, std::move(value));
    }
  }
  result.connection_string = out.String();
  return {std::move(result), nullptr};
}

std::string OdbcValue(std::string_view value) {
  // A password a;b is written as {a;b}, since a bare semicolon would end the value and start a new
  // key.
  const bool plain = value.find_first_of("[]{}(),;?*=!@") == std::string_view::npos && !HasEdgeBlank(value);
  return plain ? std::string(value) : Wrapped(value, '{');
}

rt::Result<Pairs> ParseOdbcConnectionString(std::string_view text) {
  // Blanks belong to the value in this grammar, so "PWD= x" gives " x", and a brace opens a quoted
  // value only directly after the "=".
  return SplitPairs(text, {"odbc: connection string", "{", false, "brace"});
}

}  // namespace ysql
