#include "os/ycmd/record_handler.h"

#include <string>
#include <utility>
#include <vector>

#include "encoding/yjson/yjson.h"
#include "errors/yerror/yerror.h"
#include "internal/intlog/intlog.h"
#include "internal/rt/value.h"
#include "internal/utils/kinds.h"
#include "internal/utils/text.h"
#include "os/ycmd/mask.h"
#include "os/ystructs/ystructs.h"
#include "util/yconv/yconv.h"
#include "util/yvalid/yvalid.h"

namespace ycmd {
namespace {

// The run's data: every option of the parser, the positional texts under
// the names of the positional arguments, flags as booleans.
rt::AnyMap DataOf(const rt::Context& ctx, const Parser& parser, const rt::Slice<Argument>& arguments) {
  const rt::Map<std::string, std::string> options = parser.GetOptAll();
  auto data = rt::AnyMap::Make(options.Len());
  for (const auto& [name, value] : options) data.Set(name, rt::Any(value));
  const rt::Any given = ctx.Value(CtxKeyArguments);
  const rt::Strings* positional = given.As<rt::Strings>();
  std::size_t next = 0;
  for (const Argument& a : arguments) {
    if (a.IsArg) {
      if (positional && next < positional->Len()) data.Set(a.Name, rt::Any((*positional)[next++]));
    } else if (a.Orphan) {
      if (rt::Ptr<yvar::Var> v = parser.GetOpt(a.Name)) {
        const std::string value = v->String();
        data.Set(a.Name, value.empty() ? rt::Any(std::string("true")) : rt::Any(yconv::Bool(rt::Any(value))));
      }
    }
  }
  return data;
}

// A field's name and the text of its default tag.
struct FieldDefault {
  std::string field;
  std::string value;
};

// The fields of the record type that have a default.
rt::Result<std::vector<FieldDefault>> DefaultsOf(const rt::Type* record) {
  auto [fields, err] = ystructs::TagFields(rt::Value::Zero(record), {"d", "default"});
  if (err) return {{}, err};
  std::vector<FieldDefault> defaults;
  for (const ystructs::Field& f : fields) defaults.push_back({f.Name(), f.TagValue});
  return {std::move(defaults), nullptr};
}

// The default of every field that has one, where the data has no value or
// an empty one for the field.
void MergeDefaults(const std::vector<FieldDefault>& defaults, rt::AnyMap& data) {
  for (const FieldDefault& d : defaults) {
    auto [key, value] = utils::MapPossibleItemByKey(data, d.field);
    if (key.empty()) {
      data.Set(d.field, rt::Any(d.value));
    } else if (utils::IsEmpty(value)) {
      data.Set(key, rt::Any(d.value));
    }
  }
}

}  // namespace

FuncWithValue RecordHandler(rt::Any self, const rt::Method* method, std::string command_name,
                            rt::Slice<Argument> arguments) {
  const rt::Type* param = method->type->in[1];
  const bool by_reference = param->kind == rt::Kind::Ptr;
  const rt::Type* record_type = by_reference ? param->elem : param;
  return [self = std::move(self), method, command_name = std::move(command_name), arguments = std::move(arguments),
          by_reference, record_type, defaults = DefaultsOf(record_type)](
             const rt::Context& run_ctx, const rt::Ptr<Parser>& parser) -> rt::Result<rt::Any> {
    const rt::Context ctx = rt::WithValue(run_ctx, CtxKeyParser, rt::Any(parser));
    // A new record each run, so that nothing of an earlier run stays in it.
    rt::Value record = rt::Value::Zero(record_type);

    rt::AnyMap data = DataOf(ctx, *parser, arguments);
    if (defaults.err) return {rt::Any(), defaults.err};
    MergeDefaults(defaults.value, data);
    if (!data.Empty()) {
      intlog::PrintFunc(ctx, [&] {
        return "input command data map: " + rt::ToString(yjson::MustEncode(rt::Any(MaskSecrets(data))));
      });
      if (rt::error err = yconv::Scan(rt::Any(data), record)) return {rt::Any(), std::move(err)};
      intlog::PrintFunc(ctx, [&] {
        return "input object assigned data: " +
               rt::ToString(yjson::MustEncode(rt::Any(MaskSecrets(yconv::Map(record.Interface())))));
      });
    }

    const rt::Any input = record.Interface();
    if (yvalid::Error invalid = yvalid::New()->Bail()->Data(input)->Assoc(rt::Any(data))->Run(ctx)) {
      return {rt::Any(), yerror::Wrapf(invalid.Current(), "arguments validation failed for command \"%s\"", command_name)};
    }
    const rt::Any argument = by_reference ? record.Addr().Interface() : record.Interface();
    rt::Slice<rt::Any> out = method->Call(self.data(), {rt::Any(ctx), argument});
    return {out[0], out[1].AsError()};
  };
}

}  // namespace ycmd
