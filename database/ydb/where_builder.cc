// The condition builder: adding conditions and joining them into one text.
#include <string>
#include <vector>

#include "database/ydb/db.h"
#include "database/ydb/helpers.h"
#include "database/ydb/model.h"
#include "database/ydb/model_text.h"
#include "errors/yerror/yerror.h"
#include "internal/reflection/reflection.h"
#include "internal/rt/format.h"
#include "internal/rt/panic.h"

namespace ydb {
namespace {

// Shared empty list for builders that hold none, so whereHolder() can return a reference without a
// null case. It is never deleted, which keeps that reference valid even while other statics are
// destroyed at exit.
const std::vector<WhereHolder>& noHolders() {
  static const auto* none = new std::vector<WhereHolder>;
  return *none;
}

// The column conditions: their format after the column and their kind.
struct ColumnCondition {
  const char* format;
  // Goes into WhereHolder::Type. The IN forms have a kind of their own; their single placeholder
  // stands for a whole list given as one value.
  std::string_view kind;
  // The OR form writes the column as given.
  bool orUnquoted;
};

// The values index kColumnConditions, so both must keep the same order, and a new entry goes in at
// the same place in each. Swapping two would build the wrong comparison.
enum ColumnOp { kLT, kLTE, kGT, kGTE, kBetween, kNotBetween, kLike, kNotLike, kNot, kIn, kNotIn, kNull, kNotNull };

// The formats start with a space, since they are appended directly to the column text: column a
// with kGTE gives a >= ?. The number of placeholders must match the values that the methods below
// pass: two for BETWEEN, none for the null tests.
constexpr ColumnCondition kColumnConditions[] = {
    {" < ?", whereHolderTypeDefault, true},
    {" <= ?", whereHolderTypeDefault, true},
    {" > ?", whereHolderTypeDefault, true},
    {" >= ?", whereHolderTypeDefault, true},
    {" BETWEEN ? AND ?", whereHolderTypeDefault, false},
    {" NOT BETWEEN ? AND ?", whereHolderTypeDefault, false},
    {" LIKE ?", whereHolderTypeDefault, false},
    {" NOT LIKE ?", whereHolderTypeDefault, false},
    {" != ?", whereHolderTypeDefault, true},
    {" IN (?)", whereHolderTypeIn, false},
    {" NOT IN (?)", whereHolderTypeIn, false},
    {" IS NULL", whereHolderTypeNoArgs, false},
    {" IS NOT NULL", whereHolderTypeNoArgs, false},
};

}  // namespace

const std::vector<WhereHolder>& WhereBuilder::whereHolder() const {
  return whereHolder_ ? *whereHolder_ : noHolders();
}

// The new builder shares the list of this one. That works because a list is not changed once a
// builder holds it; add makes a new one.
rt::Ptr<WhereBuilder> WhereBuilder::boundTo(std::weak_ptr<Model> model) const {
  return rt::New<WhereBuilder>(std::move(model), whereHolder_);
}

// Unlike boundTo, this gives the result a list of its own, even if this builder had none.
rt::Ptr<WhereBuilder> WhereBuilder::Clone() const {
  return rt::New<WhereBuilder>(model_, std::make_shared<const std::vector<WhereHolder>>(whereHolder()));
}

// Leaves this builder as it is and puts the holder onto a copy of its list. Callers must therefore
// go on with the returned builder, and two chains started from one builder do not see each other's
// conditions.
rt::Ptr<WhereBuilder> WhereBuilder::add(WhereHolder holder) const {
  auto list = std::make_shared<std::vector<WhereHolder>>();
  list->reserve(whereHolder().size() + 1);
  *list = whereHolder();
  list->push_back(std::move(holder));
  return rt::New<WhereBuilder>(model_, std::move(list));
}

// A nested builder is turned into text at once and brings its own arguments along; another
// condition is kept as a value and formatted only in Build.
rt::Ptr<WhereBuilder> WhereBuilder::doWhere(rt::Int op, std::string_view prefix, const rt::Any& where,
                                            rt::AnyList args) const {
  WhereHolder holder;
  holder.Operator = op;
  holder.Prefix = std::string(prefix);
  const rt::Ptr<WhereBuilder>* nested = where.As<rt::Ptr<WhereBuilder>>();
  if (nested && *nested) {
    WhereText built = (*nested)->Build();
    // Build takes a left side starting with ( as already grouped. A nested (a) OR (b) starts that
    // way too, so without outer parentheses a following AND would bind to (b) alone. Later parts
    // are wrapped by Build itself.
    if (!built.sql.empty() && whereHolder().empty()) built.sql = "(" + built.sql + ")";
    holder.Where = rt::Any(std::move(built.sql));
    holder.Args = std::move(built.args);
  } else {
    holder.Where = copyConditionValue(where);
    for (rt::Any& a : args) a = copyConditionValue(a);
    holder.Args = std::move(args);
  }
  holder.Type = std::string(holder.Args.Empty() ? whereHolderTypeNoArgs : whereHolderTypeDefault);
  return add(std::move(holder));
}

// The last values belong to the placeholders and the ones before them to the format verbs. For "%s
// > ? AND b = ?" with "a", 1 and 2, n is 2 and verbs is 1: the text becomes a > ? AND b = ?, and 1
// and 2 are bound.
rt::Ptr<WhereBuilder> WhereBuilder::doWheref(rt::Int op, std::string_view format, const rt::AnyList& values) const {
  const std::size_t n = detail::countPlaceholders(format);
  // Must come before the subtraction below, which would otherwise wrap around to a huge count.
  if (values.Len() < n) {
    rt::Throw(yerror::Newf("condition format \"%s\" holds %d placeholders but only %d values are given", format,
                           rt::Int(n), rt::Int(values.Len())));
  }
  const std::size_t verbs = values.Len() - n;
  const std::string text = rt::SprintfList(format, std::span<const rt::Any>(values.begin(), verbs));
  return doWhere(op, {}, rt::Any(text), rt::AnyList(values.begin() + verbs, values.end()));
}

// Lets a bare value stand for the primary key. That is done only without arguments, with a live
// model that has a key, and when the value is no map or struct; the other cases become ordinary
// conditions.
rt::Ptr<WhereBuilder> WhereBuilder::doWherePri(const rt::Any& where, const rt::AnyList& args) const {
  if (!args.Empty()) return doWhere(whereHolderOperatorWhere, {}, where, args);
  rt::Ptr<Model> model(model_.lock());
  const std::string key = model ? model->getPrimaryKey() : std::string();
  if (key.empty()) return doWhere(whereHolderOperatorWhere, {}, where, {});
  rt::Kind kind = where.IsNil() ? rt::Kind::Invalid : where.type()->kind;
  // One pointer level is followed, so a pointer to a struct is treated as a struct. A nil pointer
  // ends as Invalid and, like a nil value, takes the key path.
  if (kind == rt::Kind::Ptr) {
    const rt::Value elem = rt::Value::Of(where).Elem();
    kind = elem.IsValid() ? elem.kind() : rt::Kind::Invalid;
  }
  if (kind == rt::Kind::Map || kind == rt::Kind::Struct) return doWhere(whereHolderOperatorWhere, {}, where, {});
  const rt::AnyList condition = GetPrimaryKeyCondition(key, {where});
  return doWhere(whereHolderOperatorWhere, {}, condition[0], {});
}

// Common end of the column forms: op picks the row in kColumnConditions, orJoin the operator that
// Build puts before the condition, and a null prefix means that the column stands alone. Quoting
// needs the model, so a builder whose model is gone throws.
rt::Ptr<WhereBuilder> WhereBuilder::column(int op, bool orJoin, const std::string_view* prefix,
                                           std::string_view column, rt::AnyList values) const {
  const ColumnCondition& c = kColumnConditions[op];
  rt::Ptr<Model> model(model_.lock());
  if (!model) rt::Throw(yerror::New("the condition's model is gone"));
  Core* core = model->db->GetCore();
  std::string text;
  if (prefix) {
    text = core->QuoteWord(*prefix) + "." + core->QuoteWord(column);
  } else {
    // orUnquoted matters only here: with a prefix, both words are quoted in the OR form too.
    text = orJoin && c.orUnquoted ? std::string(column) : core->QuoteWord(column);
  }
  text += c.format;
  WhereHolder holder;
  holder.Type = std::string(c.kind);
  holder.Operator = orJoin ? whereHolderOperatorOr : whereHolderOperatorWhere;
  holder.Where = rt::Any(std::move(text));
  for (rt::Any& v : values) v = copyConditionValue(v);
  holder.Args = std::move(values);
  return add(std::move(holder));
}

// Adds one condition per column: WhereNull on a and b gives two IS NULL tests joined by AND, while
// the OR form puts OR before each.
rt::Ptr<WhereBuilder> WhereBuilder::nulls(int op, bool orJoin, const std::string_view* prefix,
                                          const rt::Strings& columns) const {
  // No columns means no condition, so this same builder is returned. shared_from_this needs the
  // builder to be owned by a shared pointer already.
  if (columns.Empty()) return rt::Ptr<WhereBuilder>(std::const_pointer_cast<WhereBuilder>(shared_from_this()));
  rt::Ptr<WhereBuilder> b = column(op, orJoin, prefix, columns[0], {});
  // Each step goes on from b, since column leaves its own builder unchanged; calling it on this
  // would keep just the last column.
  for (std::size_t i = 1; i < columns.Len(); ++i) b = b->column(op, orJoin, prefix, columns[i], {});
  return b;
}

// Joins the holders from left to right. With a, OR b, AND c the text grows from a to (a) OR (b) to
// (a) OR (b) AND (c). The chain is flat, so SQL's own rule holds that AND binds before OR.
// Arguments are appended in the order of the texts, to stay in step with the placeholders.
WhereText WhereBuilder::Build() const {
  WhereText out;
  // An empty builder answers before the model is looked at, so it works even when the model is
  // gone.
  if (whereHolder().empty()) return out;
  rt::Ptr<Model> model(model_.lock());
  if (!model) rt::Throw(yerror::New("the condition's model is gone"));
  const rt::Context ctx = model->GetCtx();
  const std::string autoPrefix = model->getAutoPrefix();
  formatWhereHolderInput in;
  in.OmitNil = (model->option & optionOmitNilWhere) != 0;
  in.OmitEmpty = (model->option & optionOmitEmptyWhere) != 0;
  in.Schema = model->schema;
  in.Table = model->tables;
  for (const WhereHolder& holder : whereHolder()) {
    in.holder = holder;
    // Changes only the copy in the input; the stored holder keeps its empty prefix, so a later
    // Build asks the model again.
    if (in.holder.Prefix.empty()) in.holder.Prefix = autoPrefix;
    WhereText t = formatWhereHolder(ctx, *model->db, in);
    // A condition that formats to nothing is skipped along with its arguments; otherwise an
    // operator with empty parentheses would be left in the text.
    if (t.sql.empty()) continue;
    if (out.sql.empty()) {
      out.sql = std::move(t.sql);
    } else {
      // The operator belongs to the later part; that of the first part with text is not used.
      const char* word = holder.Operator == whereHolderOperatorOr ? " OR " : " AND ";
      out.sql = out.sql.starts_with('(') ? out.sql + word + "(" + t.sql + ")"
                                         : "(" + out.sql + ")" + word + "(" + t.sql + ")";
    }
    out.args.Append(t.args);
  }
  return out;
}

// ---- the column conditions of the builder and of the model ----

// P names the value parameters, A their list for the condition, C the
// same names for a call.
#define YDB_PARAMS_1 , const rt::Any& value
#define YDB_LIST_1 {value}
#define YDB_CALL_1 , value
#define YDB_PARAMS_2 , const rt::Any& min, const rt::Any& max
#define YDB_LIST_2 {min, max}
#define YDB_CALL_2 , min, max
// Writes four builder methods and four model methods for one operator. P and C begin with their
// own comma, so they can follow column directly, and they are passed as macro names because a
// comma written out would split the argument. this-> is needed since the parameter column hides
// the method of that name. The model methods must hand the new builder to callWhereBuilder, as the
// one they called is unchanged.
#define YDB_DEFINE_COLUMN_FORMS(Op, Name, P, A, C)                                                             \
  rt::Ptr<WhereBuilder> WhereBuilder::Where##Name(std::string_view column P) const {                          \
    return this->column(Op, false, nullptr, column, rt::AnyList A);                                            \
  }                                                                                                             \
  rt::Ptr<WhereBuilder> WhereBuilder::WherePrefix##Name(std::string_view prefix, std::string_view column P)    \
      const {                                                                                                   \
    return this->column(Op, false, &prefix, column, rt::AnyList A);                                            \
  }                                                                                                             \
  rt::Ptr<WhereBuilder> WhereBuilder::WhereOr##Name(std::string_view column P) const {                        \
    return this->column(Op, true, nullptr, column, rt::AnyList A);                                             \
  }                                                                                                             \
  rt::Ptr<WhereBuilder> WhereBuilder::WhereOrPrefix##Name(std::string_view prefix, std::string_view column P)  \
      const {                                                                                                   \
    return this->column(Op, true, &prefix, column, rt::AnyList A);                                             \
  }                                                                                                             \
  rt::Ptr<Model> Model::Where##Name(std::string_view column P) {                                              \
    return callWhereBuilder(whereBuilder->Where##Name(column C));                                              \
  }                                                                                                             \
  rt::Ptr<Model> Model::WherePrefix##Name(std::string_view prefix, std::string_view column P) {               \
    return callWhereBuilder(whereBuilder->WherePrefix##Name(prefix, column C));                                \
  }                                                                                                             \
  rt::Ptr<Model> Model::WhereOr##Name(std::string_view column P) {                                            \
    return callWhereBuilder(whereBuilder->WhereOr##Name(column C));                                            \
  }                                                                                                             \
  rt::Ptr<Model> Model::WhereOrPrefix##Name(std::string_view prefix, std::string_view column P) {             \
    return callWhereBuilder(whereBuilder->WhereOrPrefix##Name(prefix, column C));                              \
  }

// Op and Name are given separately, so each pair must be kept in step by hand: kLT under another
// name would still compile but build the wrong operator.
YDB_DEFINE_COLUMN_FORMS(kLT, LT, YDB_PARAMS_1, YDB_LIST_1, YDB_CALL_1)
YDB_DEFINE_COLUMN_FORMS(kLTE, LTE, YDB_PARAMS_1, YDB_LIST_1, YDB_CALL_1)
YDB_DEFINE_COLUMN_FORMS(kGT, GT, YDB_PARAMS_1, YDB_LIST_1, YDB_CALL_1)
YDB_DEFINE_COLUMN_FORMS(kGTE, GTE, YDB_PARAMS_1, YDB_LIST_1, YDB_CALL_1)
YDB_DEFINE_COLUMN_FORMS(kBetween, Between, YDB_PARAMS_2, YDB_LIST_2, YDB_CALL_2)
YDB_DEFINE_COLUMN_FORMS(kNotBetween, NotBetween, YDB_PARAMS_2, YDB_LIST_2, YDB_CALL_2)
YDB_DEFINE_COLUMN_FORMS(kNot, Not, YDB_PARAMS_1, YDB_LIST_1, YDB_CALL_1)
#define YDB_PARAMS_PATTERN , const rt::Any& pattern
#define YDB_LIST_PATTERN {pattern}
#define YDB_CALL_PATTERN , pattern
YDB_DEFINE_COLUMN_FORMS(kLike, Like, YDB_PARAMS_PATTERN, YDB_LIST_PATTERN, YDB_CALL_PATTERN)
YDB_DEFINE_COLUMN_FORMS(kNotLike, NotLike, YDB_PARAMS_PATTERN, YDB_LIST_PATTERN, YDB_CALL_PATTERN)
#define YDB_PARAMS_LIST , const rt::Any& list
#define YDB_LIST_LIST {list}
#define YDB_CALL_LIST , list
YDB_DEFINE_COLUMN_FORMS(kIn, In, YDB_PARAMS_LIST, YDB_LIST_LIST, YDB_CALL_LIST)
YDB_DEFINE_COLUMN_FORMS(kNotIn, NotIn, YDB_PARAMS_LIST, YDB_LIST_LIST, YDB_CALL_LIST)

#define YDB_DEFINE_NULL_FORMS(Op, Name)                                                                         \
  rt::Ptr<WhereBuilder> WhereBuilder::Where##Name(const rt::Strings& columns) const {                          \
    return nulls(Op, false, nullptr, columns);                                                                 \
  }                                                                                                             \
  rt::Ptr<WhereBuilder> WhereBuilder::WherePrefix##Name(std::string_view prefix, const rt::Strings& columns)   \
      const {                                                                                                   \
    return nulls(Op, false, &prefix, columns);                                                                 \
  }                                                                                                             \
  rt::Ptr<WhereBuilder> WhereBuilder::WhereOr##Name(const rt::Strings& columns) const {                        \
    return nulls(Op, true, nullptr, columns);                                                                  \
  }                                                                                                             \
  rt::Ptr<WhereBuilder> WhereBuilder::WhereOrPrefix##Name(std::string_view prefix, const rt::Strings& columns) \
      const {                                                                                                   \
    return nulls(Op, true, &prefix, columns);                                                                  \
  }                                                                                                             \
  rt::Ptr<Model> Model::Where##Name(const rt::Strings& columns) {                                             \
    return callWhereBuilder(whereBuilder->Where##Name(columns));                                               \
  }                                                                                                             \
  rt::Ptr<Model> Model::WherePrefix##Name(std::string_view prefix, const rt::Strings& columns) {              \
    return callWhereBuilder(whereBuilder->WherePrefix##Name(prefix, columns));                                 \
  }                                                                                                             \
  rt::Ptr<Model> Model::WhereOr##Name(const rt::Strings& columns) {                                           \
    return callWhereBuilder(whereBuilder->WhereOr##Name(columns));                                             \
  }                                                                                                             \
  rt::Ptr<Model> Model::WhereOrPrefix##Name(std::string_view prefix, const rt::Strings& columns) {            \
    return callWhereBuilder(whereBuilder->WhereOrPrefix##Name(prefix, columns));                               \
  }

YDB_DEFINE_NULL_FORMS(kNull, Null)
YDB_DEFINE_NULL_FORMS(kNotNull, NotNull)

}  // namespace ydb
