#include "database/ysql/clickhouse_source.h"

#include "database/ysql/sqlite_source.h"
#include "internal/rt/format.h"

namespace ysql {

namespace {

constexpr std::string_view kScheme = "clickhouse://";

rt::error SourceError(std::string_view what) {
  return rt::NewError("clickhouse: source: " + std::string(what));
}

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "%XX" as the byte XX; "+" stays.
rt::Result<std::string> PathUnescape(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      out += s[i];
      continue;
    }
    if (i + 2 >= s.size()) return {{}, SourceError("bad escape in \"" + std::string(s) + "\"")};
    const int hi = Hex(s[i + 1]), lo = Hex(s[i + 2]);
    if (hi < 0 || lo < 0) return {{}, SourceError("bad escape in \"" + std::string(s) + "\"")};
    out += static_cast<char>(hi << 4 | lo);
    i += 2;
  }
  return {std::move(out), nullptr};
}

bool PathSafe(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.' || c == '~' || c == '$' || c == '&' || c == '+' || c == ':' || c == '=' || c == '@';
}

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

std::string ClickhouseUserEscape(std::string_view user) {
  std::string out;
  for (char c : ClickhousePathEscape(user)) {
    if (c == ':') {
      out += "%3A";
    } else {
      out += c;
    }
  }
  return out;
}

std::string ClickhousePathEscape(std::string_view s) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (char c : s) {
    if (PathSafe(c)) {
      out += c;
    } else {
      const auto b = static_cast<unsigned char>(c);
      out += '%';
      out += kDigits[b >> 4];
      out += kDigits[b & 0xF];
    }
  }
  return out;
}

std::string ClickhouseSource::Url() const {
  std::string url = "http://" + host + ":" + port + "/";
  char sep = '?';
  if (!database.empty()) {
    url += "?database=" + QueryEscape(database);
    sep = '&';
  }
  for (const auto& [key, value] : settings) {
    url += sep;
    url += QueryEscape(key) + "=" + QueryEscape(value);
    sep = '&';
  }
  return url;
}

std::string ClickhouseSource::String() const {
  std::string out(kScheme);
  out += ClickhouseUserEscape(user);
  if (!password.empty()) out += ":" + ClickhousePathEscape(password);
  out += "@" + host + ":" + port + "/" + ClickhousePathEscape(database);
  out += debug ? "?debug=true" : "?debug=false";
  for (const auto& [key, value] : settings) out += "&" + QueryEscape(key) + "=" + QueryEscape(value);
  return out;
}

rt::Result<ClickhouseSource> ParseClickhouseSource(std::string_view s) {
  if (s.substr(0, kScheme.size()) != kScheme) return {{}, SourceError("the scheme is not \"clickhouse://\"")};
  s.remove_prefix(kScheme.size());
  ClickhouseSource out;
  std::string_view query;
  if (const std::size_t q = s.find('?'); q != std::string_view::npos) {
    query = s.substr(q + 1);
    s = s.substr(0, q);
  }
  std::string_view path;
  std::string_view authority = s;
  if (const std::size_t slash = s.find('/'); slash != std::string_view::npos) {
    authority = s.substr(0, slash);
    path = s.substr(slash + 1);
  }
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
    const std::string_view userinfo = authority.substr(0, at);
    authority = authority.substr(at + 1);
    const std::size_t colon = userinfo.find(':');
    auto [user, uerr] = PathUnescape(userinfo.substr(0, colon));
    if (uerr) return {{}, uerr};
    out.user = std::move(user);
    if (colon != std::string_view::npos) {
      auto [pass, perr] = PathUnescape(userinfo.substr(colon + 1));
      if (perr) return {{}, perr};
      out.password = std::move(pass);
    }
  }
  std::string_view host = authority;
  std::string_view port = "8123";
  const std::size_t bracket = authority.rfind(']');
  const std::size_t colon = authority.rfind(':');
  if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
    host = authority.substr(0, colon);
    port = authority.substr(colon + 1);
  }
  if (host.empty()) return {{}, SourceError("the host is empty")};
  for (char c : host) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '.' || c == '_' || c == '[' || c == ']' || c == ':';
    if (!ok) {
      return {{}, SourceError("the host \"" + std::string(host) + "\" is no host name or address")};
    }
  }
  if (!AllDigits(port) || port.size() > 5) {
    return {{}, SourceError("the port \"" + std::string(port) + "\" is no number")};
  }
  out.host = std::string(host);
  out.port = std::string(port);
  auto [database, derr] = PathUnescape(path);
  if (derr) return {{}, derr};
  out.database = std::move(database);
  auto [pairs, qerr] = ParseQuery(query);
  if (qerr) return {{}, SourceError(qerr->Error())};
  for (QueryPair& p : pairs) {
    if (p.key == "debug") {
      if (p.value != "true" && p.value != "false") {
        return {{}, SourceError("debug is \"" + p.value + "\", not true or false")};
      }
      out.debug = p.value == "true";
    } else {
      out.settings.emplace_back(std::move(p.key), std::move(p.value));
    }
  }
  return {std::move(out), nullptr};
}

}  // namespace ysql
