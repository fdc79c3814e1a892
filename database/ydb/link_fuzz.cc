// Any text as a node's link must parse without a crash; a link accepted in
// the full form, written again from the node's fields, parses to the same
// node.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "database/ydb/config.h"
#include "internal/rt/format.h"

namespace {

// Extra parameters that name a field of the link itself (keys match fields
// ignoring case and symbols) change what the link is written from; such
// links are only parsed. The link's own text is searched, since an "extra"
// parameter replaces the extra text the node keeps.
bool ExtraNamesLinkFields(const std::string& text) {
  std::string lower;
  for (char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c))) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  for (const char* key : {"type", "user", "pass", "protocol", "host", "port", "name", "link", "extra"}) {
    if (lower.find(key) != std::string::npos) return true;
  }
  return false;
}

std::string Written(const ydb::ConfigNode& n) {
  std::string link = n.Type + ":" + n.User + ":" + n.Pass + "@" + n.Protocol + "(";
  // A name taken from the address holds no ")"; one after it holds no "?".
  // An address of exactly one colon with empty parts keeps the name after it.
  if (n.Protocol == "file" || n.Name.find('?') != std::string::npos) {
    link += n.Name + ")";
  } else {
    link += n.Host + ":" + n.Port + ")/" + n.Name;
  }
  if (!n.Extra.empty()) link += "?" + n.Extra;
  return link;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ydb::ConfigNode node{};
  node.Link.assign(reinterpret_cast<const char*>(data), size);
  const std::string original = node.Link;
  ydb::detail::ParseConfigNode(node);
  if (!node.Link.empty() || node.Protocol.empty() || ExtraNamesLinkFields(original)) return 0;
  ydb::ConfigNode again{};
  again.Link = Written(node);
  ydb::detail::ParseConfigNode(again);
  if (rt::Sprintf("%+v", again) != rt::Sprintf("%+v", node)) std::abort();
  return 0;
}
