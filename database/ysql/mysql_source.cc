/*
 * Reads a source of the form user:password@protocol(address)/database?options into a MysqlSource
 * and writes one back. ParseMysqlSource first looks for the end of the credentials, then goes
 * through protocol, address and database from left to right, and interprets address and options
 * last. The pieces as written (protocol, address, options) are kept beside the values derived from
 * them (host, port, socket, timeouts). String uses the written pieces, so a change to a derived
 * field does not show in its output.
 */
#include "database/ysql/mysql_source.h"

#include <charconv>

#include "database/ysql/sqlite_source.h"
#include "internal/rt/format.h"

namespace ysql {

namespace {

bool IsProtocolChar(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Whether text at i starts "protocol(".
bool ProtocolAt(std::string_view text, std::size_t i) {
  while (i < text.size() && IsProtocolChar(text[i])) ++i;
  // An empty name passes too, so "u@(db:3306)/x" is split at its "@".
  return i < text.size() && text[i] == '(';
}

// Whether text at i starts with a protocol name and "/".
bool BareProtocolAt(std::string_view text, std::size_t i) {
  while (i < text.size() && IsProtocolChar(text[i])) ++i;
  return i < text.size() && text[i] == '/';
}

// Where the credentials end: the last "@" followed by "protocol(", else
// the last "@" followed by a bare protocol and "/"; npos when there is
// none.
std::size_t CredentialsEnd(std::string_view text) {
  // Searching from the right lets a password contain "@": in "u:p@ss@tcp(db)/x" the "@" at 6 is
  // followed by "tcp(" and is returned, leaving "u:p@ss" as the credentials.
  for (std::size_t i = text.size(); i-- > 0;) {
    if (text[i] == '@' && ProtocolAt(text, i + 1)) return i;
  }
  for (std::size_t i = text.size(); i-- > 0;) {
    if (text[i] == '@' && BareProtocolAt(text, i + 1)) return i;
  }
  return std::string_view::npos;
}

rt::Result<unsigned> TimeoutSeconds(const std::string& key, const std::string& value) {
  auto [d, err] = ytime::ParseStdDuration(value);
  if (err) return {0, rt::NewError(rt::Sprintf("mysql: option %s: %s", key, err->Error()))};
  if (d.v < 0) return {0, rt::NewError(rt::Sprintf("mysql: option %s: negative duration %q", key, value))};
  // Rounds up to whole seconds: 1500ms gives 2 and 1ns gives 1, so a short timeout does not turn
  // into 0, which MysqlConnect treats as not set.
  const std::int64_t seconds = (d.v + ytime::Second - 1) / ytime::Second;
  if (seconds > 86400 * 365) return {0, rt::NewError(rt::Sprintf("mysql: option %s: %q is too long", key, value))};
  return {static_cast<unsigned>(seconds), nullptr};
}

rt::Result<bool> Flag(const std::string& key, const std::string& value) {
  // Go's strconv.ParseBool.
  for (const char* t : {"1", "t", "T", "true", "TRUE", "True"}) {
    if (value == t) return {true, nullptr};
  }
  for (const char* f : {"0", "f", "F", "false", "FALSE", "False"}) {
    if (value == f) return {false, nullptr};
  }
  return {false, rt::NewError(rt::Sprintf("mysql: option %s: %q is not a flag", key, value))};
}

bool IsCharsetName(std::string_view s) {
  if (s.empty() || s.size() > 32) return false;
  for (char c : s) {
    if (!IsProtocolChar(c) && c != '_') return false;
  }
  return true;
}

// Options are applied in the order given, so a repeated timeout takes its last value.
rt::error ApplyOption(MysqlSource& s, const std::string& key, const std::string& value) {
  if (key == "charset") {
    if (value.empty()) return nullptr;  // the default
    if (!IsCharsetName(value)) return rt::NewError(rt::Sprintf("mysql: option charset: %q is not a character set name", value));
    // "utf8" is the 3-byte utf8mb3 on the server, which refuses or cuts
    // 4-byte characters: the connection asks for the full form.
    s.charset = value == "utf8" ? "utf8mb4" : value;
    return nullptr;
  }
  if (key == "loc") {
    auto [loc, err] = ytime::LoadLocation(value);
    if (err) return rt::NewError(rt::Sprintf("mysql: option loc: %s", err->Error()));
    s.loc = loc;
    return nullptr;
  }
  if (key == "parseTime") {
    auto [flag, err] = Flag(key, value);
    // Stored even when err is set; ParseMysqlSource then returns an empty source instead of s.
    s.parse_time = flag;
    return err;
  }
  unsigned* timeout = key == "timeout" ? &s.connect_timeout
                      : key == "readTimeout" ? &s.read_timeout
                      : key == "writeTimeout" ? &s.write_timeout
                                              : nullptr;
  // A misspelled option is an error, so it cannot go unnoticed.
  if (timeout == nullptr) return rt::NewError(rt::Sprintf("mysql: unknown option %q in the source", key));
  auto [seconds, err] = TimeoutSeconds(key, value);
  *timeout = seconds;
  return err;
}

rt::error ApplyAddress(MysqlSource& s) {
  if (s.protocol != "" && s.protocol != "tcp" && s.protocol != "unix") {
    return rt::NewError(rt::Sprintf("mysql: unknown protocol %q in the source", s.protocol));
  }
  // Handled before the split at the colon, so a socket path that contains one stays whole.
  if (s.IsUnix()) {
    if (s.address.empty()) return rt::NewError("mysql: the unix protocol needs the socket's path");
    s.socket = s.address;
    return nullptr;
  }
  // Without an address, or with one that has no port, the fields not set here keep their defaults.
  if (s.address.empty()) return nullptr;
  const std::size_t colon = s.address.rfind(':');
  if (colon == std::string::npos) {
    s.host = s.address;
    return nullptr;
  }
  s.host = s.address.substr(0, colon);
  const std::string_view port = std::string_view(s.address).substr(colon + 1);
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
  // The end check refuses trailing text such as "3306x", which from_chars alone would read as
  // 3306; an empty port, 0 and 65536 are refused too.
  if (ec != std::errc() || end != port.data() + port.size() || value == 0 || value > 65535) {
    return rt::NewError(rt::Sprintf("mysql: bad port %q in the address", std::string(port)));
  }
  s.port = value;
  // "tcp(:3307)" names only a port and means this machine.
  if (s.host.empty()) s.host = "127.0.0.1";
  return nullptr;
}

}  // namespace

rt::Result<MysqlSource> ParseMysqlSource(std::string_view text) {
  MysqlSource s;
  std::string_view rest = text;
  const std::size_t at = CredentialsEnd(text);
  if (at != std::string_view::npos) {
    s.has_user = true;
    const std::string_view cred = text.substr(0, at);
    // The first colon separates, so "a:b:c" is user "a" with password "b:c". Without a colon,
    // substr takes the whole text as the user.
    const std::size_t colon = cred.find(':');
    s.user = std::string(cred.substr(0, colon));
    if (colon != std::string_view::npos) {
      // Kept apart from the text so that String can tell "u:@" (an empty password) from "u@".
      s.has_password = true;
      s.password = std::string(cred.substr(colon + 1));
    }
    rest = text.substr(at + 1);
  }
  std::size_t i = 0;
  while (i < rest.size() && IsProtocolChar(rest[i])) ++i;
  s.protocol = std::string(rest.substr(0, i));
  if (i < rest.size() && rest[i] == '(') {
    const std::size_t close = rest.find(')', i);
    if (close == std::string_view::npos) return {{}, rt::NewError("mysql: the address in the source lacks its \")\"")};
    s.has_address = true;
    s.address = std::string(rest.substr(i + 1, close - i - 1));
    i = close + 1;
  }
  if (i >= rest.size() || rest[i] != '/') {
    return {{}, rt::NewError("mysql: the source lacks the \"/\" before the database name")};
  }
  rest.remove_prefix(i + 1);
  // The offset of the database name in the full text: 9 for "u@tcp(h)/db". The subtraction is
  // valid because rest is still a view into text.
  s.database_at = static_cast<std::size_t>(rest.data() - text.data());
  const std::size_t question = rest.find('?');
  s.database = std::string(rest.substr(0, question));
  if (rt::error err = ApplyAddress(s)) return {{}, err};
  if (question == std::string_view::npos) return {std::move(s), nullptr};
  auto [pairs, perr] = ParseQuery(rest.substr(question + 1));
  if (perr) return {{}, rt::NewError(rt::Sprintf("mysql: the options: %s", perr->Error()))};
  for (QueryPair& p : pairs) {
    if (rt::error err = ApplyOption(s, p.key, p.value)) return {{}, err};
    // The pair is stored as given, not as applied: charset "utf8" stays "utf8" here while
    // s.charset becomes "utf8mb4".
    s.options.emplace_back(std::move(p.key), std::move(p.value));
  }
  return {std::move(s), nullptr};
}

std::string MysqlSource::String() const {
  std::string out;
  // Looks at the values as well as the flag, so credentials filled in by code without setting
  // has_user are written too.
  if (has_user || !user.empty() || has_password) {
    out += user;
    if (has_password) out += ":" + password;
    out += "@";
  }
  out += protocol;
  if (has_address) out += "(" + address + ")";
  out += "/" + database;
  for (std::size_t i = 0; i < options.size(); ++i) {
    out += i == 0 ? "?" : "&";
    // Only the options are escaped, matching ParseQuery on the way in; the other pieces are
    // written as they stand.
    out += QueryEscape(options[i].first) + "=" + QueryEscape(options[i].second);
  }
  return out;
}

}  // namespace ysql
