// The Oracle client's URL of a node.
#include <map>

#include "contrib/drivers/oracle/oracle.h"
#include "encoding/yurl/yurl.h"
#include "text/yregex/yregex.h"
#include "text/ystr/ystr.h"
#include "util/yconv/yconv.h"

namespace oracle {

namespace {

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.' || c == '~';
}

// s as one path segment of a URL: unreserved bytes and those of kept stay,
// every other byte is "%XX".
std::string Escape(std::string_view s, std::string_view kept) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (IsUnreserved(c) || kept.find(static_cast<char>(c)) != std::string_view::npos) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

// A path segment keeps "$&+:=@"; in the user and password ":" and "@"
// would end the part early, so they are escaped there too.
std::string PathEscape(std::string_view s) { return Escape(s, "$&+:=@"); }
std::string UserInfoEscape(std::string_view s) { return Escape(s, "$&+="); }
// An option's name keeps its blanks ("CONNECTION TIMEOUT"); what would
// end the name or change its reading is escaped.
std::string OptionNameEscape(std::string_view s) { return Escape(s, " !$'()*,/:;@[]^`{|}"); }

}  // namespace

rt::Result<std::string> Source(const ydb::ConfigNode& node) {
  if (!node.Link.empty()) {
    if (node.Name.empty()) return {node.Link, nullptr};
    const std::string service = PathEscape(node.Name);
    return yregex::ReplaceStringFuncMatch(R"(@(.+?)/([\w\.\-]+)+)", node.Link,
                                          [&](const rt::Strings& m) { return "@" + m[1] + "/" + service; });
  }
  std::map<std::string, std::string> options = {{"CONNECTION TIMEOUT", "60"}, {"PREFETCH_ROWS", "25"}};
  if (node.Debug) options["TRACE FILE"] = "oracle_trace.log";
  if (!node.Extra.empty()) {
    auto [extra, err] = ystr::Parse(node.Extra);
    if (err) return {{}, err};
    for (const auto& [key, value] : extra) options[key] = yconv::String(value);
  }
  std::string host = node.Host;
  if (host.find(':') != std::string::npos) host = "[" + host + "]";
  std::string source = "oracle://" + UserInfoEscape(node.User) + ":" + UserInfoEscape(node.Pass) + "@" + host + ":" +
                       std::to_string(yconv::Int64(rt::Any(node.Port))) + "/" + PathEscape(node.Name) + "?";
  for (const auto& [key, value] : options) {
    std::string_view rest = value;
    for (;;) {
      const std::size_t comma = rest.find(',');
      const std::string part = ystr::Trim(rest.substr(0, comma));
      source += OptionNameEscape(key);
      source += '=';
      source += key == "SERVER" ? part : yurl::Encode(part);
      source += '&';
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
  }
  source.pop_back();
  return {source, nullptr};
}

}  // namespace oracle
