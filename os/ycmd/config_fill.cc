/*
 * Gives options missing from the command line a value from a map or a configuration node, so the
 * command line takes precedence.
 */
#include "os/ycmd/config_fill.h"

#include "internal/utils/text.h"
#include "os/ycfg/ycfg.h"
#include "util/yconv/yconv.h"

namespace ycmd {

void FillOptions(Parser& parser, const rt::AnyMap& values) {
  if (values.Empty()) return;
  for (const auto& [name, takes_value] : parser.supportedOptions_) {
    // Presence decides, not content: an option already parsed with an empty text keeps it.
    if (parser.parsedOptions_.Contains(name)) continue;
    auto [key, value] = utils::MapPossibleItemByKey(values, name);
    if (!key.empty() || values.Contains(name)) parser.parsedOptions_.Set(name, yconv::String(value));
  }
}

rt::error FillFromConfig(const rt::Context& ctx, const std::string& pattern, Parser& parser) {
  if (pattern.empty()) return nullptr;
  const rt::Ptr<ycfg::Config> config = ycfg::Instance();
  // Having no configuration is no error, but a failed read of an available one is returned.
  if (!config->Available(ctx)) return nullptr;
  auto [node, err] = config->Get(ctx, pattern);
  if (err) return err;
  FillOptions(parser, node.Map());
  return nullptr;
}

}  // namespace ycmd
