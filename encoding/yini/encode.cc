/*
 * Writes a two-level map as INI text by splitting the top-level keys into scalars and sections and
 * printing the scalars first, since a line after a "[name]" header would read back as a key of
 * that section.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "encoding/yini/yini.h"
#include "internal/rt/format.h"
#include "internal/rt/map.h"
#include "internal/utils/text.h"

namespace yini {
namespace {

void WriteEntries(const rt::AnyMap& m, const std::vector<std::string>& keys, std::string& out) {
  for (const std::string& k : keys) {
    out += k;
    out += '=';
    out += rt::Sprint(*m.Find(k));
    out += '\n';
  }
}

}  // namespace

rt::Result<rt::Bytes> Encode(const rt::AnyMap& data) {
  std::vector<std::string> scalars, sections;
  // Walking the sorted keys once leaves both lists sorted, so equal maps give equal text.
  for (const std::string& k : utils::SortedKeys(data)) {
    (data.Find(k)->Is<rt::AnyMap>() ? sections : scalars).push_back(k);
  }
  std::string out;
  WriteEntries(data, scalars, out);
  for (const std::string& name : sections) {
    const rt::AnyMap section = data.Find(name)->Get<rt::AnyMap>();
    out += '[';
    out += name;
    out += "]\n";
    WriteEntries(section, utils::SortedKeys(section), out);
  }
  return {rt::BytesOf(out), nullptr};
}

}  // namespace yini
