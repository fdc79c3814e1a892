// Formatting one condition into SQL text with "?" placeholders and its
// arguments.
#include <algorithm>
#include <string>
#include <vector>

#include "container/ymap/funcs.h"
#include "database/ydb/args.h"
#include "database/ydb/db.h"
#include "database/ydb/helpers.h"
#include "database/ydb/model.h"
#include "database/ydb/model_text.h"
#include "database/ydb/quote.h"
#include "internal/empty/empty.h"
#include "internal/intlog/intlog.h"
#include "internal/reflection/reflection.h"
#include "internal/rt/method.h"
#include "internal/utils/kinds.h"
#include "internal/utils/text.h"
#include "os/ystructs/ystructs.h"
#include "util/yconv/yconv.h"

namespace ydb {

namespace detail {

// Slides a window of sub's own byte length over s, so a match has to have the same number of
// bytes. An empty sub is found at the first position.
bool containsFold(std::string_view s, std::string_view sub) {
  if (sub.size() > s.size()) return false;
  for (std::size_t i = 0; i + sub.size() <= s.size(); ++i) {
    if (utils::EqualFold(s.substr(i, sub.size()), sub)) return true;
  }
  return false;
}

// Counts each "?" byte of the text, whether or not it stands inside quotes.
std::size_t countPlaceholders(std::string_view s) { return static_cast<std::size_t>(std::count(s.begin(), s.end(), '?')); }

}  // namespace detail

namespace {

bool isWordChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '-';
}

// ^[\w\-]+$
bool matchRegularFieldNameWithoutDot(std::string_view s) {
  // The empty text is refused by itself because all_of is true over an empty range.
  return !s.empty() && std::all_of(s.begin(), s.end(), isWordChar);
}

// [<>=]+\s*$
bool matchLastOperator(std::string_view s) {
  // Trailing blanks are passed over, so "age >= " is judged by its "=". A text that is empty or
  // all blanks gives npos and has no operator.
  const std::size_t end = s.find_last_not_of(" \t\n\f\r\v");
  if (end == std::string_view::npos) return false;
  const char c = s[end];
  return c == '<' || c == '>' || c == '=';
}

// The blank belongs to the match and something must stand before it: "nickname like" passes, while
// "dislike" and a bare " LIKE" do not.
bool endsWithLike(std::string_view k) {
  return k.size() > 5 && utils::EqualFold(k.substr(k.size() - 5), " LIKE");
}

// The elements of a list value.
rt::AnyList listElements(const rt::Value& list) {
  rt::AnyList out = rt::AnyList::Make(0, list.Len());
  for (std::size_t i = 0; i < list.Len(); ++i) out.Append(reflection::ValueToInterface(list.Index(i)).value);
  return out;
}

// A plain AnyList is handed back as it is; another kind of list is read element by element through
// reflection.
rt::AnyList listElements(const rt::Any& list) {
  if (const auto* plain = list.As<rt::AnyList>()) return *plain;
  return listElements(rt::Value::Of(list));
}

// Tells a value that should read as SQL NULL from one that is merely empty. An empty string or a
// zero is a value to compare with, so it gives false here. Nil is tested first, before the type is
// asked for.
bool holdsNothing(const rt::Any& value) {
  if (value.IsNil()) return true;
  switch (value.type()->kind) {
    case rt::Kind::Ptr:
    case rt::Kind::Map:
    case rt::Kind::Func:
    case rt::Kind::Chan:
    case rt::Kind::Interface:
      return empty::IsNil(value);
    default:
      return false;
  }
}

// Buffer and Args point at the caller's own text and argument list, which grow together from call
// to call. Callers fill the struct once and change Key and Value for each term. Key is a view, so
// its text must outlive the call.
struct formatWhereKeyValueInput {
  Core* Db = nullptr;
  std::string* Buffer = nullptr;
  rt::AnyList* Args = nullptr;
  std::string_view Key;
  rt::Any Value;
  std::string_view Type;
  bool OmitEmpty = false;
  std::string_view Prefix;
};

// The placeholder of a value: a Raw's text, else "?" with the value taken
// as an argument.
std::string placeholderOf(const rt::Any& value, rt::AnyList& args) {
  // A Raw adds text but no argument, so the number of "?" still agrees with the arguments: "age"
  // with Raw("16+2") ends as `age`=16+2.
  if (const auto* raw = value.As<Raw>()) return raw->v;
  args.Append(value);
  return "?";
}

// Appends one term to the shared buffer. The cases go from special to plain: a list, a value
// holding nothing, a key with its own "?", a key ending in an operator or LIKE, then a column
// compared with "=".
void formatWhereKeyValue(const formatWhereKeyValueInput& in) {
  std::string quotedKey = in.Db->QuoteWord(in.Key);
  // The count decides how a list is passed: with no "?" in the key, an IN(?) is added for it.
  const std::size_t h = detail::countPlaceholders(quotedKey);
  // This must come before the buffer is touched, or a term left out would leave a dangling " AND
  // ".
  if (isKeyValueCanBeOmitEmpty(in.OmitEmpty, in.Type, quotedKey, in.Value)) return;
  // A key that already has a dot keeps its own qualifier.
  if (!in.Prefix.empty() && quotedKey.find('.') == std::string::npos) {
    quotedKey = std::string(in.Prefix) + "." + quotedKey;
  }
  std::string& buffer = *in.Buffer;
  rt::AnyList& args = *in.Args;
  if (!buffer.empty()) buffer += " AND ";
  // The type is asked for only when the value is not nil; Invalid then leads a nil past the list
  // case to the NULL case.
  const rt::Kind kind = in.Value.IsNil() ? rt::Kind::Invalid : in.Value.type()->kind;
  if (kind == rt::Kind::Slice || kind == rt::Kind::Array) {
    if (h == 0) {
      buffer += quotedKey + " IN(?)";
      args.Append(in.Value);
      return;
    }
    buffer += quotedKey;
    const rt::AnyList elements = listElements(in.Value);
    // With as many "?" as elements each element is its own argument: "age>? AND age<?" with {18,
    // 30} takes 18 and 30. Otherwise the whole list goes in as one argument, left for
    // handleArguments.
    if (h == elements.Len()) {
      args.Append(elements);
    } else {
      args.Append(in.Value);
    }
    return;
  }
  if (holdsNothing(in.Value)) {
    // The key is tested as given, before quoting. "age" becomes `age` IS NULL, while a key with
    // its own SQL, such as "age > 16", stands as written and takes no argument.
    buffer += matchRegularFieldNameRegPattern(in.Key) ? quotedKey + " IS NULL" : quotedKey;
    return;
  }
  const std::string k = utils::Trim(quotedKey);
  if (k.find('?') != std::string::npos) {
    // A Raw value takes the key's own placeholder.
    if (const auto* raw = in.Value.As<Raw>()) {
      buffer += k.substr(0, k.find('?')) + raw->v + k.substr(k.find('?') + 1);
    } else {
      buffer += k;
      args.Append(in.Value);
    }
  } else if (endsWithLike(k) || matchLastOperator(k)) {
    // k was trimmed, so the blank is put back: "nickname like" with "b%" gives "nickname like ?".
    buffer += k + " " + placeholderOf(in.Value, args);
  } else if (matchRegularFieldNameRegPattern(in.Key) || !empty::IsEmpty(in.Value)) {
    buffer += k + "=" + placeholderOf(in.Value, args);
  } else {
    buffer += k;
  }
}

// Key and value pairs, or texts written one after the other.
void formatWhereInterfaces(Core* db, const rt::AnyList& where, std::string& buffer, rt::AnyList& args) {
  if (where.Empty()) return;
  // An odd count cannot form pairs, so the elements are joined as text with no separator and no
  // argument is taken.
  if (where.Len() % 2 == 1) {
    for (const rt::Any& v : where) buffer += yconv::String(v);
    return;
  }
  // Pairs go straight to column and placeholder; the omit options, the prefix and the IS NULL
  // choice of formatWhereKeyValue do not apply here.
  for (std::size_t i = 0; i < where.Len(); i += 2) {
    if (!buffer.empty()) buffer += " AND ";
    buffer += db->QuoteWord(yconv::String(where[i])) + "=" + placeholderOf(where[i + 1], args);
  }
}

// Each model among the arguments becomes its sub-query in place of its "?".
void replaceModelArguments(std::string& text, rt::AnyList& args) {
  // i is both the index of an argument and the ordinal of its "?", so text and work must change in
  // step. After a replacement i stays put, because slot i now holds the sub-query's first
  // argument, which may be a model too.
  rt::AnyList out;
  std::size_t i = 0;
  rt::AnyList work(args.begin(), args.end());
  while (i < work.Len()) {
    const auto* model = work[i].As<rt::Ptr<Model>>();
    if (!model || !*model) {
      ++i;
      continue;
    }
    WhereText sub = (*model)->getHolderAndArgsAsSubModel();
    std::size_t pos = std::string::npos;
    for (std::size_t n = 0, at = 0; (at = text.find('?', at)) != std::string::npos; ++at, ++n) {
      if (n == i) {
        pos = at;
        break;
      }
    }
    if (pos != std::string::npos) text.replace(pos, 1, "(" + sub.sql + ")");
    // The sub-query's arguments take the model's place, between those before and after it, which
    // keeps them in the order of the "?".
    rt::AnyList next(work.begin(), work.begin() + i);
    next.Append(sub.args);
    for (std::size_t j = i + 1; j < work.Len(); ++j) next.Append(work[j]);
    work = std::move(next);
  }
  args = std::move(work);
}

bool skipped(const rt::Any& value, bool omitNil, bool omitEmpty) {
  return (omitNil && empty::IsNil(value)) || (omitEmpty && empty::IsEmpty(value));
}

// Values come from the map and order from the record: data is first renamed to the table's
// columns, then the fields are walked as declared, so the text does not depend on map order.
void formatRecord(const rt::Context& ctx, DB& db, const formatWhereHolderInput& in, bool omitNil,
                  formatWhereKeyValueInput& kv) {
  const WhereHolder& h = in.holder;
  rt::AnyMap data = DataToMapDeep(h.Where);
  std::string table = in.Table;
  // A prefix may be a table's name or just an alias. If it is not known as a table, the name comes
  // from the record's orm tag.
  if (!h.Prefix.empty()) {
    auto [known, err] = db.HasTable(h.Prefix);
    table = !err && known ? h.Prefix : getTableNameFromOrmTag(h.Where);
  }
  if (!table.empty()) {
    auto [mapped, err] = db.GetCore()->mappingAndFilterData(ctx, in.Schema, table, data, true);
    if (err) {
      // The terms are kept by the record's own names rather than lost.
      intlog::Errorf(ctx, "columns of table \"%s\" for a record condition: %v", table, err);
    } else {
      data = std::move(mapped);
    }
  }
  auto [fields, ferr] = ystructs::Fields({.Pointer = h.Where});
  if (ferr) return;
  for (const ystructs::Field& field : fields) {
    const std::string tag = field.Tag("orm");
    // The column name is the tag up to its first comma, or the whole tag if there is none.
    std::string name = utils::Trim(std::string_view(tag).substr(0, tag.find(',')));
    if (name.empty()) name = field.Name();
    auto [key, value] = utils::MapPossibleItemByKey(data, name);
    if (key.empty() || skipped(value, omitNil, in.OmitEmpty)) continue;
    kv.Key = key;
    kv.Value = value;
    formatWhereKeyValue(kv);
  }
}

}  // namespace

// Turns one holder into text and arguments. The branch for the kind of Where fills buffer and
// args; the common tail then adds the remaining arguments, completes a text that lacks a "?" and
// hands both to handleArguments. An empty result means no condition.
WhereText formatWhereHolder(const rt::Context& ctx, DB& db, const formatWhereHolderInput& in) {
  const WhereHolder& h = in.holder;
  Core* core = db.GetCore();
  std::string buffer;
  rt::AnyList args;
  rt::AnyList remaining = h.Args;
  bool omitNil = in.OmitNil;
  formatWhereKeyValueInput kv{.Db = core, .Buffer = &buffer, .Args = &args, .Type = h.Type,
                              .OmitEmpty = in.OmitEmpty, .Prefix = h.Prefix};
  const reflection::OriginValueAndKindOutput origin = reflection::OriginValueAndKind(h.Where);
  switch (origin.OriginKind) {
    case rt::Kind::Slice:
    case rt::Kind::Array:
      formatWhereInterfaces(core, h.Where.Is<rt::AnyList>() ? h.Where.Get<rt::AnyList>() : listElements(origin.OriginValue),
                            buffer, args);
      break;
    case rt::Kind::Map:
      for (const auto& [key, value] : DataToMapDeep(h.Where)) {
        if (skipped(value, omitNil, in.OmitEmpty)) continue;
        kv.Key = key;
        kv.Value = value;
        formatWhereKeyValue(kv);
      }
      break;
    case rt::Kind::Struct: {
      // Unset fields of a data object are nil, so they are dropped for this holder even when the
      // caller did not ask for it.
      if (isDoStruct(h.Where)) omitNil = true;
      // A struct with its own Iterator is walked in that order instead of being read as a record.
      const auto iterator = rt::FindMethod<void(ymap::WalkFunc)>(origin.OriginValue.type(), "Iterator");
      if (iterator) {
        iterator(origin.OriginValue.addr(), ymap::WalkFunc([&](const rt::Any& key, const rt::Any& value) {
                   if (skipped(value, omitNil, in.OmitEmpty)) return true;
                   const std::string text = yconv::String(key);
                   // kv.Key only views this string, so it is kept in a local until the term is
                   // written.
                   kv.Key = text;
                   kv.Value = value;
                   formatWhereKeyValue(kv);
                   return true;
                 }));
      } else {
        formatRecord(ctx, db, in, omitNil, kv);
      }
      break;
    }
    default: {
      // A single argument is judged for emptiness by itself, several as a list.
      const rt::Any omitValue = remaining.Len() == 1 ? remaining[0] : rt::Any(remaining);
      if (isKeyValueCanBeOmitEmpty(in.OmitEmpty, h.Type, yconv::String(h.Where), omitValue)) return {};
      std::string text = utils::Trim(yconv::String(h.Where));
      if (matchRegularFieldNameWithoutDot(text) && remaining.Len() == 1) {
        kv.Key = text;
        kv.Value = remaining[0];
        formatWhereKeyValue(kv);
        // The argument is already in args; left here it would be appended a second time below.
        remaining = {};
        break;
      }
      // The prefix is added only if the first word is a column of the table: in "age > ?" that
      // word is "age". If the lookup fails the text stays as it is.
      if (!h.Prefix.empty()) {
        const std::string word = text.substr(0, text.find(' '));
        auto [has, err] = core->HasField(ctx, in.Table, word, in.Schema);
        if (!err && has) text = h.Prefix + "." + text;
      }
      replaceModelArguments(text, remaining);
      buffer += text;
    }
  }
  if (buffer.empty()) return {};
  args.Append(remaining);
  // Arguments without a "?" need one added: "age >" with 18 becomes "age >?", and "user.id" with 1
  // becomes `user`.`id`=?.
  if (!args.Empty() && buffer.find('?') == std::string::npos) {
    if (matchLastOperator(buffer)) {
      buffer += "?";
    } else if (matchRegularFieldNameRegPattern(buffer)) {
      buffer = core->QuoteString(buffer);
      if (utils::IsArray(args[0])) {
        buffer += " IN (?)";
      } else if (holdsNothing(args[0])) {
        buffer += " IS NULL";
        // IS NULL has no "?", so the argument must go too.
        args = {};
      } else {
        buffer += "=?";
      }
    }
  }
  // Widens list arguments: `user`.`id` IN (?) with {1, 2} leaves as IN (?,?) with 1 and 2.
  HandledArguments handled = handleArguments(buffer, args);
  return {std::move(handled.sql), std::move(handled.args)};
}

}  // namespace ydb
