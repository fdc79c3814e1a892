// Values and documents: maps from values, the document writers, and the
// dump of values for developers.

#include <sstream>

#include "encoding/yjson/yjson.h"
#include "internal/rt/func.h"
#include "os/yview/builtin_families.h"
#include "util/yconv/yconv.h"
#include "util/ymode/ymode.h"
#include "util/yutil/yutil.h"

namespace yview::detail {
namespace {

using Any = rt::Any;
using Written = rt::Result<std::string>;

// Bytes a writer produced as text, its error passed on.
Written AsText(rt::Result<rt::Bytes> written) { return {rt::ToString(written.value), written.err}; }

// The document a writer function writes: records become maps by their
// "json" tags first.
yjson::JsonPtr Document(const Any& value) { return yjson::NewWithTag(value, "json"); }

std::string Dump(rt::Variadic<Any> values) {
  std::ostringstream out;
  out << "\n<!--\n";
  if (ymode::IsDevelop()) {
    for (const Any& v : values) {
      yutil::DumpTo(out, v, yutil::DumpOption{.WithType = false, .ExportedOnly = false});
      out << '\n';
    }
  } else {
    out << "dump feature is disabled as process is not running in develop mode\n";
  }
  out << "-->\n";
  return out.str();
}

}  // namespace

void AddDocumentFuncs(tmpl::FuncMap& funcs) {
  using Writer = rt::Func<Written(Any)>;
  funcs["map"] = rt::Func<rt::AnyMap(rt::Variadic<Any>)>(
      [](rt::Variadic<Any> v) { return v.Empty() ? rt::AnyMap::Make() : yconv::Map(v[0]); });
  funcs["maps"] = rt::Func<rt::Slice<rt::AnyMap>(rt::Variadic<Any>)>(
      [](rt::Variadic<Any> v) { return v.Empty() ? rt::Slice<rt::AnyMap>::Make(0) : yconv::Maps(v[0]); });
  funcs["json"] = Writer([](Any v) { return AsText(yjson::Marshal(v)); });
  funcs["xml"] = rt::Func<Written(Any, rt::Variadic<Any>)>([](Any v, rt::Variadic<Any> root) {
    return AsText(Document(v)->ToXml(root.Empty() ? std::string() : yconv::String(root[0])));
  });
  funcs["ini"] = Writer([](Any v) { return AsText(Document(v)->ToIni()); });
  funcs["yaml"] = Writer([](Any v) { return AsText(Document(v)->ToYaml()); });
  funcs["yamli"] = rt::Func<Written(Any, Any)>(
      [](Any v, Any indent) { return AsText(Document(v)->ToYamlIndent(yconv::String(indent))); });
  funcs["toml"] = Writer([](Any v) { return AsText(Document(v)->ToToml()); });
  funcs["dump"] = rt::Func<std::string(rt::Variadic<Any>)>(Dump);
}

}  // namespace yview::detail
