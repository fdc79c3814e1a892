/*
 * Turns a SQLite node into the text used to open it and a twin text for error messages. SourceOf
 * builds both side by side, the path first and then one _pragma term per option in Extra, and
 * collects the key values it hides. Masked later strikes those values out of messages written
 * elsewhere.
 */
#include <algorithm>
#include <array>

#include "contrib/drivers/sqlite/sqlite.h"
#include "database/ysql/sqlite_source.h"
#include "os/yfile/yfile.h"
#include "text/ystr/ystr.h"
#include "util/yconv/yconv.h"

namespace sqlite {
namespace {

constexpr std::string_view kMask = "***";

// Pragmas whose value is a key of an encrypted database.
bool IsKeyPragma(std::string_view name) {
  static constexpr std::array<std::string_view, 4> kKeys = {"key", "hexkey", "rekey", "hexrekey"};
  std::string lowered(name);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](unsigned char c) { return std::tolower(c); });
  return std::find(kKeys.begin(), kKeys.end(), lowered) != kKeys.end();
}

}  // namespace

std::string Source::Masked(std::string text) const {
  for (const std::string& secret : secrets) {
    // The search resumes behind the inserted mask, so a secret of "*" does not match its own mask
    // for ever. An empty secret would keep matching without end, which is why SourceOf adds none.
    for (std::size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + kMask.size())) {
      text.replace(at, secret.size(), kMask);
    }
  }
  return text;
}

rt::Result<Source> SourceOf(const ydb::ConfigNode& node) {
  std::string path = node.Link.empty() ? node.Name : node.Link;
  // A failed or empty search keeps the path as it was given.
  if (auto [found, err] = yfile::Search(path); !err && !found.empty()) path = found;
  Source out{path, path};
  if (node.Extra.empty()) return {out, nullptr};
  auto [options, err] = ystr::Parse(node.Extra);
  if (err) return {{}, err};
  rt::Strings names;
  for (const auto& [name, _] : options) names.Append(name);
  // Sorting gives the same Extra the same source text, whatever order the map is walked in.
  std::sort(names.begin(), names.end());
  std::string pragmas;
  std::string shown;
  for (const std::string& name : names) {
    if (!pragmas.empty()) {
      pragmas += '&';
      shown += '&';
    }
    const std::string escaped_name = ysql::QueryEscape(name);
    const std::string value = yconv::String(options.Get(name));
    const std::string escaped_value = ysql::QueryEscape(value);
    const bool secret = IsKeyPragma(name);
    if (secret && !value.empty()) {
      out.secrets.Append(value);
      // A message may quote the value as written or as it stands in the source, so both forms are
      // kept when they differ.
      if (escaped_value != value) out.secrets.Append(escaped_value);
    }
    pragmas += "_pragma=" + escaped_name + "(" + escaped_value + ")";
    shown += "_pragma=" + escaped_name + "(" + (secret ? std::string(kMask) : escaped_value) + ")";
  }
  // With the path data.db, "busy_timeout=5000" ends as "data.db?_pragma=busy_timeout(5000)".
  if (pragmas.size() > 1) {
    out.source += "?" + pragmas;
    out.shown += "?" + shown;
  }
  return {out, nullptr};
}

}  // namespace sqlite
