#include <algorithm>
#include <cstdio>
#include <optional>
#include <ostream>
#include <vector>

#include "internal/rt/value.h"
#include "os/ystructs/ystructs.h"
#include "util/yutil/dump_text.h"
#include "util/yutil/yutil.h"

namespace yutil {

namespace {

using dumptext::AppendAddress;
using dumptext::AppendEscaped;
using dumptext::AppendDefaultForm;
using dumptext::FormatV;
using dumptext::TypeName;

// A map, list or pointer whose content is being written. A list is also
// told by its length: a shorter view of the same elements is another list.
struct Reference {
  const rt::Type* type;
  const void* address;
  std::size_t len;
  bool operator==(const Reference&) const = default;
};

// One map entry to write: the key read as the value it holds, its "%v" text
// and the entry's value.
struct Entry {
  rt::Value key;
  rt::Value value;
  std::string text;
};

class Dumper {
 public:
  explicit Dumper(const DumpOption& option) : option_(option) {}

  std::string Take() { return std::move(out_); }

  // The value reached at `depth` levels of indentation. What an interface
  // holds stands for it; pointers are followed to their end, and the first
  // one's type names the value while its hooks are the value's own.
  void Element(rt::Value v, int depth) {
    while (v.kind() == rt::Kind::Interface) v = v.Elem();
    if (!v.IsValid()) return Append("<nil>");
    const rt::Value named = v;
    rt::Value target = v;
    while (target.kind() == rt::Kind::Ptr) target = target.Elem();
    if (named.kind() == rt::Kind::Ptr && target.IsValid() && MayHoldReferences(target.kind())) {
      return Guarded({named.type(), named.Pointer(), 0}, [&] { Target(named, target, depth); });
    }
    Target(named, target, depth);
  }

 private:
  static bool MayHoldReferences(rt::Kind kind) {
    return kind == rt::Kind::Struct || kind == rt::Kind::Array || kind == rt::Kind::Interface;
  }

  void Append(std::string_view s) { out_.append(s); }
  void Indent(int depth) { out_.append(static_cast<std::size_t>(depth) * 4, ' '); }
  void AppendLength(std::size_t n) {
    out_ += '(';
    out_ += std::to_string(n);
    out_ += ')';
  }
  void AppendQuoted(std::string_view s) {
    out_ += '"';
    AppendEscaped(out_, s);
    out_ += '"';
  }
  // T(n) followed by a blank, when types are written.
  void TypeAndLength(const rt::Value& named, std::size_t n) {
    if (!option_.WithType) return;
    Append(TypeName(named.type()));
    AppendLength(n);
    out_ += ' ';
  }
  // A text value: quoted and escaped; with types T(byte length) before it.
  void Text(const rt::Value& named, std::string_view text) {
    TypeAndLength(named, text.size());
    AppendQuoted(text);
  }
  // The default form; with types T(default form).
  void Default(const rt::Value& named, const rt::Value& target) {
    const rt::Value& shown = target.IsValid() ? target : named;
    if (!option_.WithType) return AppendDefaultForm(out_, shown);
    Append(TypeName(named.type()));
    out_ += '(';
    AppendDefaultForm(out_, shown);
    out_ += ')';
  }

  // f writes what ref refers to, unless ref is being written already: then
  // the marker stands for it.
  template <class F>
  void Guarded(const Reference& ref, F f) {
    if (std::find(path_.begin(), path_.end(), ref) != path_.end()) {
      Append("<cycle dump ");
      AppendAddress(out_, ref.address);
      out_ += '>';
      return;
    }
    path_.push_back(ref);
    f();
    path_.pop_back();
  }

  void Target(const rt::Value& named, const rt::Value& target, int depth) {
    const rt::Kind kind = target.kind();
    switch (kind) {
      case rt::Kind::Bool:
        if (option_.WithType) Append("bool(");
        Append(target.Bool() ? "true" : "false");
        if (option_.WithType) out_ += ')';
        return;
      case rt::Kind::String: return Text(named, target.Str());
      case rt::Kind::Slice:
        if (target.type() == rt::TypeOf<rt::Bytes>()) return Bytes(named, target);
        [[fallthrough]];
      case rt::Kind::Array: return List(named, target, depth);
      case rt::Kind::Map: return Map(named, target, depth);
      case rt::Kind::Struct: return Record(named, target, depth);
      case rt::Kind::Interface: return Element(target, depth);
      case rt::Kind::Func:
        if (target.IsNil()) return Append("<nil>");
        [[fallthrough]];
      case rt::Kind::Chan:
        out_ += '<';
        Append(TypeName(named.type()));
        out_ += '>';
        return;
      default: break;
    }
    const bool number = rt::IsIntegerKind(kind) && kind != rt::Kind::Uintptr;
    if ((number || rt::IsFloatKind(kind) || rt::IsComplexKind(kind)) && named.CanInterface()) {
      if (const auto string_hook = named.type()->hooks.String) return Text(named, string_hook(named.addr()));
    }
    Default(named, target);
  }

  // The byte list as text: escaped, or with types T(length) and the bytes
  // as they are.
  void Bytes(const rt::Value& named, const rt::Value& list) {
    const std::string_view bytes = rt::View(*static_cast<const rt::Bytes*>(list.addr()));
    if (!option_.WithType) return AppendQuoted(bytes);
    TypeAndLength(named, bytes.size());
    out_ += '"';
    Append(bytes);
    out_ += '"';
  }

  void List(const rt::Value& named, const rt::Value& list, int depth) {
    const std::size_t n = list.Len();
    if (n == 0) {
      TypeAndLength(named, 0);
      return Append("[]");
    }
    const auto items = [&] {
      TypeAndLength(named, n);
      Append("[\n");
      for (std::size_t i = 0; i < n; ++i) {
        Indent(depth + 1);
        Element(list.Index(i), depth + 1);
        Append(",\n");
      }
      Indent(depth);
      out_ += ']';
    };
    if (list.kind() == rt::Kind::Array) return items();
    Guarded({list.type(), list.Pointer(), n}, items);
  }

  // Only the keys that can be read are written; an unreadable map shows
  // none.
  void Map(const rt::Value& named, const rt::Value& map, int depth) {
    std::vector<Entry> entries;
    std::size_t width = 0;
    if (map.CanInterface()) {
      entries.reserve(map.Len());
      map.MapRange([&](const rt::Value& k, const rt::Value& v) {
        rt::Value key = k;
        while (key.kind() == rt::Kind::Interface) key = key.Elem();
        entries.push_back({key, v, FormatV(key)});
        width = std::max(width, entries.back().text.size());
        return true;
      });
    }
    if (entries.empty()) {
      TypeAndLength(named, 0);
      return Append("{}");
    }
    Guarded({map.type(), map.Pointer(), 0}, [&] {
      TypeAndLength(named, entries.size());
      Append("{\n");
      for (const Entry& e : entries) {
        Indent(depth + 1);
        if (option_.WithType) {
          Append(TypeName(e.key.type()));
          out_ += '(';
        }
        const bool text = e.key.kind() == rt::Kind::String;
        if (text) out_ += '"';
        Append(e.text);
        if (text) out_ += '"';
        if (option_.WithType) out_ += ')';
        out_ += ':';
        out_.append(width - e.text.size() + 1, ' ');
        Element(e.value, depth + 1);
        Append(",\n");
      }
      Indent(depth);
      out_ += '}';
    });
  }

  // The text a readable record without exported fields gives of itself:
  // String, else Error, else MarshalJSON's bytes (its error ignored).
  static std::optional<std::string> OwnText(const rt::Value& named) {
    const rt::Hooks& hooks = named.type()->hooks;
    if (hooks.String) return hooks.String(named.addr());
    if (hooks.Error) return hooks.Error(named.addr());
    if (hooks.MarshalJSON) {
      auto [bytes, err] = hooks.MarshalJSON(named.addr());
      return rt::ToString(bytes);
    }
    return std::nullopt;
  }

  void RecordText(const rt::Value& named, std::string_view text) {
    if (text.empty()) {
      if (option_.WithType) {
        Append(TypeName(named.type()));
        Append("(0) ");
      }
      return Append("{}");
    }
    std::string escaped;
    AppendEscaped(escaped, text);
    TypeAndLength(named, escaped.size());
    out_ += '"';
    Append(escaped);
    out_ += '"';
  }

  void Record(const rt::Value& named, const rt::Value& record, int depth) {
    auto [fields, err] = ystructs::Fields({record, ystructs::RecursiveOptionEmbedded});
    const bool exported = std::any_of(fields.begin(), fields.end(), [](const auto& f) { return f.IsExported(); });
    if (record.CanInterface() && !exported) {
      std::optional<std::string> text = OwnText(named);
      if (text || fields.empty()) return RecordText(named, text.value_or(""));
    }
    std::size_t width = 0;
    for (const ystructs::Field& f : fields) {
      if (Shown(f)) width = std::max(width, f.Name().size());
    }
    TypeAndLength(named, fields.size());
    Append("{\n");
    for (const ystructs::Field& f : fields) {
      if (!Shown(f)) continue;
      Indent(depth + 1);
      Append(f.Name());
      out_ += ':';
      out_.append(width - f.Name().size() + 1, ' ');
      Element(f.Value, depth + 1);
      Append(",\n");
    }
    Indent(depth);
    out_ += '}';
  }

  bool Shown(const ystructs::Field& f) const { return !option_.ExportedOnly || f.IsExported(); }

  DumpOption option_;
  std::string out_;
  std::vector<Reference> path_;  // what encloses the value being written
};

std::string DumpText(const rt::Any& value, const DumpOption& option) {
  Dumper dumper(option);
  dumper.Element(rt::Value::At(value.type(), const_cast<void*>(value.data()), false), 0);
  return dumper.Take();
}

}  // namespace

void Dump(const rt::Any& value) { DumpWithOption(value, DumpOption{}); }

void DumpWithOption(const rt::Any& value, const DumpOption& option) {
  const std::string text = DumpText(value, option) + '\n';
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void DumpTo(std::ostream& writer, const rt::Any& value, const DumpOption& option) {
  const std::string text = DumpText(value, option);
  writer.write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace yutil
