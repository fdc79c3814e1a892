// The chained query builder: a model of one table text with its joins,
// alias, order, group, lock, omit options, conditions and field lists.
//
//   auto m = db->GetCore()->Model({"user", "u"})            // `user` AS `u`
//                ->LeftJoin("user_detail", "ud", "ud.uid=u.uid")
//                ->Where("u.id", 1)->WhereGT("age", 18)
//                ->Fields("id,nickname")->Order("id desc");
//   auto [where, args] = m->whereBuilder->Build();         // "(`u`.`id`=?) AND (`age` > ?)", [1 18]
//   auto base = db->GetCore()->Model({"user"})->Safe();    // every chained call copies it
//
// Texts marked "trusted SQL" below are written into the statement as they
// are: they must come from the program, never from outside input. Values
// always travel as arguments.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "database/ydb/config.h"
#include "database/ydb/hook.h"
#include "database/ydb/insert_option.h"
#include "database/ydb/link.h"
#include "database/ydb/result.h"
#include "database/ydb/sql_result.h"
#include "internal/rt/any.h"
#include "internal/rt/context.h"
#include "internal/rt/func.h"
#include "internal/rt/map.h"
#include "internal/rt/ptr.h"
#include "internal/rt/record.h"

namespace yconv {
class Pointer;
}  // namespace yconv

namespace ydb {

class DB;
class TX;
class Model;
struct TableField;

// The link a model's statements run on.
inline constexpr rt::Int linkTypeMaster = 1;
inline constexpr rt::Int linkTypeSlave = 2;

// The bits of a model's option.
inline constexpr rt::Int optionOmitEmptyWhere = 8;
inline constexpr rt::Int optionOmitEmptyData = 16;
inline constexpr rt::Int optionOmitNilWhere = 32;
inline constexpr rt::Int optionOmitNilData = 64;
inline constexpr rt::Int optionOmitNilDataList = 128;
inline constexpr rt::Int optionOmitEmpty = optionOmitEmptyWhere | optionOmitEmptyData;
inline constexpr rt::Int optionOmitNil = optionOmitNilWhere | optionOmitNilData;
inline constexpr rt::Int optionOmitNilDataInternal = optionOmitNilData | optionOmitNilDataList;

// The join words of a condition.
inline constexpr rt::Int whereHolderOperatorWhere = 1;
inline constexpr rt::Int whereHolderOperatorAnd = 2;
inline constexpr rt::Int whereHolderOperatorOr = 3;

// The kinds of a condition for the omit rule.
inline constexpr std::string_view whereHolderTypeDefault = "Default";
inline constexpr std::string_view whereHolderTypeNoArgs = "NoArgs";
inline constexpr std::string_view whereHolderTypeIn = "In";

using ModelHandler = rt::Func<rt::Ptr<Model>(rt::Ptr<Model>)>;

// One condition, kept unformatted until the builder is built.
struct WhereHolder {
  std::string Type;
  rt::Int Operator = 0;
  rt::Any Where;
  rt::AnyList Args;
  // Table prefix or alias of its columns, trusted SQL; empty means the
  // model's automatic prefix.
  std::string Prefix;
};

// What the formatter of one condition takes.
struct formatWhereHolderInput {
  WhereHolder holder;
  bool OmitNil = false;
  bool OmitEmpty = false;
  std::string Schema;
  // The table text whose columns are consulted.
  std::string Table;
};

// A condition as text with "?" placeholders and its arguments.
struct WhereText {
  std::string sql;
  rt::AnyList args;
};

// One condition formatted with the handle's quoting and catalogue.
WhereText formatWhereHolder(const rt::Context& ctx, DB& db, const formatWhereHolderInput& in);

// The column conditions, each in four forms: Where<Op>, WherePrefix<Op>,
// WhereOr<Op> and WhereOrPrefix<Op>. The column (and prefix) are quoted as
// words, except by WhereOrLT, WhereOrLTE, WhereOrGT, WhereOrGTE and
// WhereOrNot, which write the column as given: there it is trusted SQL.
#define YDB_WHERE_COLUMN_FORMS(R, Q, Op, ...)                                             \
  R Where##Op(std::string_view column __VA_ARGS__) Q;                                    \
  R WherePrefix##Op(std::string_view prefix, std::string_view column __VA_ARGS__) Q;     \
  R WhereOr##Op(std::string_view column __VA_ARGS__) Q;                                  \
  R WhereOrPrefix##Op(std::string_view prefix, std::string_view column __VA_ARGS__) Q;
#define YDB_WHERE_COLUMN_DECLS(R, Q)                                                            \
  YDB_WHERE_COLUMN_FORMS(R, Q, LT, , const rt::Any& value)                                       \
  YDB_WHERE_COLUMN_FORMS(R, Q, LTE, , const rt::Any& value)                                      \
  YDB_WHERE_COLUMN_FORMS(R, Q, GT, , const rt::Any& value)                                       \
  YDB_WHERE_COLUMN_FORMS(R, Q, GTE, , const rt::Any& value)                                      \
  YDB_WHERE_COLUMN_FORMS(R, Q, Between, , const rt::Any& min, const rt::Any& max)                \
  YDB_WHERE_COLUMN_FORMS(R, Q, NotBetween, , const rt::Any& min, const rt::Any& max)             \
  YDB_WHERE_COLUMN_FORMS(R, Q, Like, , const rt::Any& pattern)                                   \
  YDB_WHERE_COLUMN_FORMS(R, Q, NotLike, , const rt::Any& pattern)                                \
  YDB_WHERE_COLUMN_FORMS(R, Q, Not, , const rt::Any& value)                                      \
  YDB_WHERE_COLUMN_FORMS(R, Q, In, , const rt::Any& list)                                        \
  YDB_WHERE_COLUMN_FORMS(R, Q, NotIn, , const rt::Any& list)                                     \
  R WhereNull(const rt::Strings& columns) Q;                                                   \
  R WherePrefixNull(std::string_view prefix, const rt::Strings& columns) Q;                    \
  R WhereOrNull(const rt::Strings& columns) Q;                                                 \
  R WhereOrPrefixNull(std::string_view prefix, const rt::Strings& columns) Q;                  \
  R WhereNotNull(const rt::Strings& columns) Q;                                                \
  R WherePrefixNotNull(std::string_view prefix, const rt::Strings& columns) Q;                 \
  R WhereOrNotNull(const rt::Strings& columns) Q;                                              \
  R WhereOrPrefixNotNull(std::string_view prefix, const rt::Strings& columns) Q;

// The conditions of a model. Never changed once made: every adding
// operation gives a new builder, so one may be shared.
class WhereBuilder : public std::enable_shared_from_this<WhereBuilder> {
 public:
  YX_RECORD(WhereBuilder, kPkgPath);
  using Holders = std::shared_ptr<const std::vector<WhereHolder>>;
  WhereBuilder() = default;
  WhereBuilder(std::weak_ptr<ydb::Model> model, Holders holders)
      : model_(std::move(model)), whereHolder_(std::move(holders)) {}

  // The conditions as one text and its arguments; empty for none.
  WhereText Build() const;
  rt::Ptr<WhereBuilder> Clone() const;

  // A condition: a text with "?" (trusted SQL), a column name and its
  // value, a map or record of columns to values, a list of column and
  // value pairs, or another builder.
  template <class... A>
  rt::Ptr<WhereBuilder> Where(const rt::Any& where, const A&... args) const {
    return doWhere(whereHolderOperatorWhere, {}, where, {rt::Any(args)...});
  }
  template <class... A>
  rt::Ptr<WhereBuilder> WhereOr(const rt::Any& where, const A&... args) const {
    return doWhere(whereHolderOperatorOr, {}, where, {rt::Any(args)...});
  }
  // The prefix is trusted SQL.
  template <class... A>
  rt::Ptr<WhereBuilder> WherePrefix(std::string_view prefix, const rt::Any& where, const A&... args) const {
    return doWhere(whereHolderOperatorWhere, prefix, where, {rt::Any(args)...});
  }
  template <class... A>
  rt::Ptr<WhereBuilder> WhereOrPrefix(std::string_view prefix, const rt::Any& where, const A&... args) const {
    return doWhere(whereHolderOperatorOr, prefix, where, {rt::Any(args)...});
  }
  // The verbs of the trusted SQL format take the values before the last n,
  // n being the format's count of "?"; the last n are its arguments.
  // Fewer values than "?" raise an error.
  template <class... A>
  rt::Ptr<WhereBuilder> Wheref(std::string_view format, const A&... args) const {
    return doWheref(whereHolderOperatorWhere, format, {rt::Any(args)...});
  }
  template <class... A>
  rt::Ptr<WhereBuilder> WhereOrf(std::string_view format, const A&... args) const {
    return doWheref(whereHolderOperatorOr, format, {rt::Any(args)...});
  }
  // A plain value (or list) given alone is a value of the primary key.
  template <class... A>
  rt::Ptr<WhereBuilder> WherePri(const rt::Any& where, const A&... args) const {
    return doWherePri(where, {rt::Any(args)...});
  }
  YDB_WHERE_COLUMN_DECLS(rt::Ptr<WhereBuilder>, const)

  rt::Ptr<WhereBuilder> doWhere(rt::Int op, std::string_view prefix, const rt::Any& where, rt::AnyList args) const;
  rt::Ptr<WhereBuilder> doWheref(rt::Int op, std::string_view format, const rt::AnyList& values) const;
  rt::Ptr<WhereBuilder> doWherePri(const rt::Any& where, const rt::AnyList& args) const;
  // The same conditions for another model.
  rt::Ptr<WhereBuilder> boundTo(std::weak_ptr<ydb::Model> model) const;
  const std::vector<WhereHolder>& whereHolder() const;

 private:
  rt::Ptr<WhereBuilder> add(WhereHolder holder) const;
  rt::Ptr<WhereBuilder> column(int op, bool orJoin, const std::string_view* prefix, std::string_view column,
                               rt::AnyList values) const;
  rt::Ptr<WhereBuilder> nulls(int op, bool orJoin, const std::string_view* prefix, const rt::Strings& columns) const;

  std::weak_ptr<ydb::Model> model_;
  Holders whereHolder_;
};

// A model of one table text. Without safe, a chained call changes the
// model and returns it; with safe, it changes and returns a copy.
class Model : public std::enable_shared_from_this<Model> {
 public:
  YX_RECORD(Model, kPkgPath);

  // ---- binding ----
  // An absent context returns the model as it is.
  rt::Ptr<Model> Ctx(const std::optional<rt::Context>& ctx);
  rt::Ptr<Model> DB(rt::Ptr<ydb::DB> db);
  rt::Ptr<Model> TX(rt::Ptr<ydb::TX> tx);
  rt::Ptr<Model> Schema(std::string_view schema);
  rt::Ptr<Model> Master();
  rt::Ptr<Model> Slave();
  // Sets the flag on this model itself.
  rt::Ptr<Model> Safe(bool safe = true);
  // The values as one list-valued element of the extra arguments.
  template <class... A>
  rt::Ptr<Model> Args(const A&... args) {
    return doArgs({rt::Any(args)...});
  }
  rt::Ptr<Model> Handler(std::initializer_list<ModelHandler> handlers);
  // A raw statement (trusted SQL) on this model's handle and transaction.
  rt::Ptr<Model> Raw(std::string_view rawSql, const rt::AnyList& args = {});
  rt::Ptr<Model> With(const rt::AnyList& objects);
  rt::Ptr<Model> WithAll();

  // ---- table text ----
  // The alias is trusted SQL.
  rt::Ptr<Model> As(std::string_view alias);
  // Table or sub-query (trusted SQL), then alias and ON condition, or the
  // ON condition alone; the ON condition is trusted SQL.
  rt::Ptr<Model> LeftJoin(const rt::Strings& tableAliasOn);
  rt::Ptr<Model> RightJoin(const rt::Strings& tableAliasOn);
  rt::Ptr<Model> InnerJoin(const rt::Strings& tableAliasOn);
  template <class... S>
  rt::Ptr<Model> LeftJoin(std::string_view table, const S&... more) {
    return LeftJoin(rt::Strings{std::string(table), std::string(more)...});
  }
  template <class... S>
  rt::Ptr<Model> RightJoin(std::string_view table, const S&... more) {
    return RightJoin(rt::Strings{std::string(table), std::string(more)...});
  }
  template <class... S>
  rt::Ptr<Model> InnerJoin(std::string_view table, const S&... more) {
    return InnerJoin(rt::Strings{std::string(table), std::string(more)...});
  }
  rt::Ptr<Model> LeftJoinOnField(std::string_view table, std::string_view field);
  rt::Ptr<Model> RightJoinOnField(std::string_view table, std::string_view field);
  rt::Ptr<Model> InnerJoinOnField(std::string_view table, std::string_view field);

  // ---- lock, omit, order, group ----
  rt::Ptr<Model> LockUpdate();
  rt::Ptr<Model> LockShared();
  rt::Ptr<Model> OmitEmpty();
  rt::Ptr<Model> OmitEmptyWhere();
  rt::Ptr<Model> OmitEmptyData();
  rt::Ptr<Model> OmitNil();
  rt::Ptr<Model> OmitNilWhere();
  rt::Ptr<Model> OmitNilData();
  // Columns with an optional direction, or a Raw text (trusted SQL).
  template <class... A>
  rt::Ptr<Model> Order(const A&... values) {
    return doOrder({rt::Any(values)...});
  }
  rt::Ptr<Model> OrderAsc(std::string_view column);
  rt::Ptr<Model> OrderDesc(std::string_view column);
  rt::Ptr<Model> OrderRandom();
  // Column texts; what follows a column's first word is trusted SQL.
  template <class... S>
  rt::Ptr<Model> Group(const S&... columns) {
    return doGroup(rt::Strings{std::string(columns)...});
  }

  // ---- conditions: the builder's operations on the model's builder ----
  template <class... A>
  rt::Ptr<Model> Where(const rt::Any& where, const A&... args) {
    return callWhereBuilder(whereBuilder->Where(where, args...));
  }
  template <class... A>
  rt::Ptr<Model> WhereOr(const rt::Any& where, const A&... args) {
    return callWhereBuilder(whereBuilder->WhereOr(where, args...));
  }
  template <class... A>
  rt::Ptr<Model> WherePrefix(std::string_view prefix, const rt::Any& where, const A&... args) {
    return callWhereBuilder(whereBuilder->WherePrefix(prefix, where, args...));
  }
  template <class... A>
  rt::Ptr<Model> WhereOrPrefix(std::string_view prefix, const rt::Any& where, const A&... args) {
    return callWhereBuilder(whereBuilder->WhereOrPrefix(prefix, where, args...));
  }
  template <class... A>
  rt::Ptr<Model> Wheref(std::string_view format, const A&... args) {
    return callWhereBuilder(whereBuilder->Wheref(format, args...));
  }
  template <class... A>
  rt::Ptr<Model> WhereOrf(std::string_view format, const A&... args) {
    return callWhereBuilder(whereBuilder->WhereOrf(format, args...));
  }
  template <class... A>
  rt::Ptr<Model> WherePri(const rt::Any& where, const A&... args) {
    return callWhereBuilder(whereBuilder->WherePri(where, args...));
  }
  YDB_WHERE_COLUMN_DECLS(rt::Ptr<Model>, )

  // ---- fields ----
  // Names, lists of names, records, maps or a Raw expression (trusted SQL).
  template <class... A>
  rt::Ptr<Model> Fields(const A&... values) {
    return appendFieldsByStr(joinFields(getFieldsFrom({rt::Any(values)...})));
  }
  // The prefix is trusted SQL.
  template <class... A>
  rt::Ptr<Model> FieldsPrefix(std::string_view prefix, const A&... values) {
    return doFieldsPrefix(prefix, false, {rt::Any(values)...});
  }
  template <class... A>
  rt::Ptr<Model> FieldsEx(const A&... values) {
    return appendFieldsExByStr(joinFields(getFieldsFrom({rt::Any(values)...})));
  }
  template <class... A>
  rt::Ptr<Model> FieldsExPrefix(std::string_view prefix, const A&... values) {
    return doFieldsPrefix(prefix, true, {rt::Any(values)...});
  }
  rt::Ptr<Model> FieldCount(std::string_view column, std::string_view as = {});
  rt::Ptr<Model> FieldSum(std::string_view column, std::string_view as = {});
  rt::Ptr<Model> FieldMin(std::string_view column, std::string_view as = {});
  rt::Ptr<Model> FieldMax(std::string_view column, std::string_view as = {});
  rt::Ptr<Model> FieldAvg(std::string_view column, std::string_view as = {});
  // Every column of the table in column order, each after the prefix;
  // raises when the columns cannot be read or there are none.
  std::string GetFieldsStr(std::string_view prefix = {});
  std::string GetFieldsExStr(std::string_view fieldsEx, std::string_view prefix = {});
  rt::Result<bool> HasField(std::string_view field);

  // ---- reads ----
  // The kinds of statement of the read path: rows, a count, one value.
  static constexpr rt::Int queryTypeNormal = 0;
  static constexpr rt::Int queryTypeCount = 1;
  static constexpr rt::Int queryTypeValue = 2;
  // Called with each page of Chunk (or once with an error); true goes on.
  using ChunkHandler = rt::Func<bool(Result result, rt::error err)>;
  // The rows and the count of every row the model's conditions match.
  struct ResultAndCount {
    Result result;
    rt::Int total = 0;
    rt::error err;
  };

  // Where arguments given to a read are a Where of the model first.
  template <class... A>
  rt::Result<Result> All(const A&... where) {
    return doGetAll(GetCtx(), false, {rt::Any(where)...});
  }
  // The first row; an empty record when there is none.
  template <class... A>
  rt::Result<Record> One(const A&... where) {
    return doOne({rt::Any(where)...});
  }
  // fieldsAndWhere: the field list, then a Where condition and its
  // arguments. Every row's value of the first result column, in row order.
  template <class... A>
  rt::Result<yvar::Vars> Array(const A&... fieldsAndWhere) {
    return doArray({rt::Any(fieldsAndWhere)...});
  }
  // The first row's value of the first result column; empty for no row.
  template <class... A>
  rt::Result<yvar::Var> Value(const A&... fieldsAndWhere) {
    return doValue({rt::Any(fieldsAndWhere)...});
  }
  template <class... A>
  rt::Result<rt::Int> Count(const A&... where) {
    return doCount({rt::Any(where)...});
  }
  // The column is trusted SQL; an empty one counts 0.
  rt::Result<rt::Int> CountColumn(std::string_view column);
  // The aggregate of the column, quoted as a word; 0 for an empty column
  // or no value.
  rt::Result<double> Min(std::string_view column);
  rt::Result<double> Max(std::string_view column);
  rt::Result<double> Avg(std::string_view column);
  rt::Result<double> Sum(std::string_view column);
  // Counts "1" unless useFieldForCount counts the model's fields; a zero
  // count runs no select.
  ResultAndCount AllAndCount(bool useFieldForCount);
  // Fills a record, an rt::Ptr of one, or a list of either.
  template <class... A>
  rt::error Scan(const yconv::Pointer& pointer, const A&... where) {
    return doScan(pointer, {rt::Any(where)...});
  }
  // Stores the count into *totalCount first; a zero count leaves the
  // target untouched.
  rt::error ScanAndCount(const yconv::Pointer& pointer, rt::Int* totalCount, bool useFieldForCount);
  // Pages of size rows from the model's start row (or from the first row).
  void Chunk(rt::Int size, const ChunkHandler& handler);
  // One value: the limit; two: the start row and the limit.
  template <class... I>
  rt::Ptr<Model> Limit(I... limit) {
    return doLimit({rt::Int(limit)...});
  }
  rt::Ptr<Model> Offset(rt::Int offset);
  // Rows (page-1)*limit on; a page below 1 is the first.
  rt::Ptr<Model> Page(rt::Int page, rt::Int limit);
  rt::Ptr<Model> Distinct();
  // A condition of the groups, formatted as Where's; a text is trusted SQL.
  template <class... A>
  rt::Ptr<Model> Having(const rt::Any& having, const A&... args) {
    return doHaving(having, {rt::Any(args)...});
  }
  // The union of the models' statements over this model's handle; this
  // model's own table and conditions take no part.
  rt::Ptr<Model> Union(const std::vector<rt::Ptr<Model>>& unions);
  rt::Ptr<Model> UnionAll(const std::vector<rt::Ptr<Model>>& unions);

  // What the writes and the relations use of the read path.
  struct conditionText {
    std::string conditionWhere;
    std::string conditionExtra;
    rt::AnyList conditionArgs;
  };
  // " WHERE ..." with the soft-delete condition, then GROUP BY, HAVING,
  // ORDER BY, LIMIT, OFFSET and the lock.
  conditionText formatCondition(const rt::Context& ctx, bool limit1, bool isCountStatement);
  // The statement of the kind and its arguments, without the extra ones.
  WhereText getFormattedSqlAndArgs(const rt::Context& ctx, rt::Int queryType, bool limit1);
  // The select list: fields quoted, minus fieldsEx.
  std::string getFieldsFiltered();
  rt::Result<Result> doGetAllBySql(const rt::Context& ctx, rt::Int queryType, const std::string& sql,
                                   const rt::AnyList& args);
  rt::Result<Result> doGetAll(const rt::Context& ctx, bool limit1, const rt::AnyList& where);
  rt::Result<Record> doOne(const rt::AnyList& where);
  rt::Result<yvar::Vars> doArray(const rt::AnyList& fieldsAndWhere);
  rt::Result<yvar::Var> doValue(const rt::AnyList& fieldsAndWhere);
  rt::Result<rt::Int> doCount(const rt::AnyList& where);
  rt::error doScan(const yconv::Pointer& pointer, const rt::AnyList& where);
  // One record, then its relations; a list of records, then theirs.
  rt::error doStruct(const yconv::Pointer& pointer, const rt::AnyList& where);
  rt::error doStructs(const yconv::Pointer& pointer, const rt::AnyList& where);
  rt::Ptr<Model> doLimit(const std::vector<rt::Int>& limit);
  rt::Ptr<Model> doHaving(const rt::Any& having, const rt::AnyList& args);
  // Where of the first value with the rest as its arguments.
  rt::Ptr<Model> withWhere(const rt::AnyList& where);
  // Fields of the first value as text, then withWhere of the rest.
  rt::Ptr<Model> withFieldsAndWhere(const rt::AnyList& fieldsAndWhere);
  rt::Result<double> aggregateValue(std::string_view function, std::string_view column);
  // The count of AllAndCount and ScanAndCount.
  rt::Result<rt::Int> countForTotal(bool useFieldForCount);
  // Fields of the record type reached through the target type, when the
  // model selects every column and excludes none.
  rt::Ptr<Model> narrowedToRecord(const rt::Type* type);

  // ---- select cache and hooks ----
  // Reads of this model use the handle's select cache from now on (never
  // inside a transaction).
  rt::Ptr<Model> Cache(const CacheOption& option);
  // Replaces the model's hooks as a whole.
  rt::Ptr<Model> Hook(const HookHandler& hook);
  // Whether statements of this model run with ctx use the select cache.
  bool selectCacheOn(const rt::Context& ctx) const;
  std::string makeSelectCacheKey(std::string_view sql, const rt::AnyList& args);
  // The cached result of the statement, a copy of its own for the caller;
  // nullopt on a miss (or with the cache off). An entry that cannot be
  // decoded gives its error.
  rt::Result<std::optional<Result>> getSelectResultFromCache(const rt::Context& ctx, std::string_view sql,
                                                             const rt::AnyList& args);
  // Stores (or, for a negative duration, removes) the statement's entry;
  // errors go to the internal log and nil is returned.
  rt::error saveSelectResultToCache(const rt::Context& ctx, rt::Int queryType, const Result& result,
                                    std::string_view sql, const rt::AnyList& args);
  // After a successful write: removes the named entry of a negative duration.
  void checkAndRemoveSelectCache(const rt::Context& ctx);

  // ---- writes and soft time ----
  // The data of the next write, by shape: a text holding "?" followed by
  // its arguments is an update text (trusted SQL, as in "views=views+?");
  // other values given two or more are key and value pairs; a Record, a
  // map, a list of maps, a Result, a list of records (a list of data
  // objects also leaves out their absent fields), a record (one offering
  // Interfaces gives one row per item) each become maps of column to
  // value; any other value is kept as it is (an update text, trusted SQL).
  // Raises a conversion error. Values always travel as arguments.
  template <class... A>
  rt::Ptr<Model> Data(const A&... values) {
    return doData({rt::Any(values)...});
  }
  // Rows per insert statement; 0 puts all rows in one.
  rt::Ptr<Model> Batch(rt::Int batch);
  // The columns an insert of Save updates on a duplicate key: names (a
  // list, or a text of comma-separated names), a map of column to value
  // (a Raw value is trusted SQL), or a Raw text of the whole assignment
  // list (trusted SQL).
  template <class... A>
  rt::Ptr<Model> OnDuplicate(const A&... values) {
    return doOnDuplicate(false, {rt::Any(values)...});
  }
  // The columns Save leaves alone on a duplicate key: names or a map's keys.
  template <class... A>
  rt::Ptr<Model> OnDuplicateEx(const A&... values) {
    return doOnDuplicate(true, {rt::Any(values)...});
  }
  // No soft time for this model: no time columns written, deletes are
  // real, soft-deleted rows are read.
  rt::Ptr<Model> Unscoped();
  // Data given to these is set with Data first.
  template <class... A>
  rt::Result<SqlResult> Insert(const A&... data) {
    return doInsertWith(InsertOptionDefault, {rt::Any(data)...});
  }
  template <class... A>
  rt::Result<SqlResult> InsertIgnore(const A&... data) {
    return doInsertWith(InsertOptionIgnore, {rt::Any(data)...});
  }
  template <class... A>
  rt::Result<SqlResult> Replace(const A&... data) {
    return doInsertWith(InsertOptionReplace, {rt::Any(data)...});
  }
  template <class... A>
  rt::Result<SqlResult> Save(const A&... data) {
    return doInsertWith(InsertOptionSave, {rt::Any(data)...});
  }
  // The last insert id; 0 with the error.
  template <class... A>
  rt::Result<std::int64_t> InsertAndGetId(const A&... data) {
    return doInsertAndGetId({rt::Any(data)...});
  }
  // Optional data, then an optional condition and its arguments (as Where).
  // Refused without a condition of the caller's own: the condition that
  // hides soft-deleted rows does not count.
  template <class... A>
  rt::Result<SqlResult> Update(const A&... dataAndWhere) {
    return doUpdateWith({rt::Any(dataAndWhere)...});
  }
  template <class... A>
  rt::Result<std::int64_t> UpdateAndGetAffected(const A&... dataAndWhere) {
    return doUpdateAndGetAffected({rt::Any(dataAndWhere)...});
  }
  // column = column + amount (- amount) on the rows of the conditions.
  rt::Result<SqlResult> Increment(std::string_view column, const rt::Any& amount);
  rt::Result<SqlResult> Decrement(std::string_view column, const rt::Any& amount);
  // An optional condition and its arguments (as Where). On a table with a
  // deleted-time column, sets it to now unless Unscoped. Refused without
  // a condition of the caller's own.
  template <class... A>
  rt::Result<SqlResult> Delete(const A&... where) {
    return doDeleteWith({rt::Any(where)...});
  }
  std::string QuoteWord(std::string_view s);
  // The soft time columns of a table (tablesInit when empty); empty when
  // there is none or soft time is off for the node.
  std::string getSoftFieldNameCreated(std::string_view schema = {}, std::string_view table = {});
  std::string getSoftFieldNameUpdated(std::string_view schema = {}, std::string_view table = {});
  std::string getSoftFieldNameDeleted(std::string_view schema = {}, std::string_view table = {});
  // "`deleted_at` IS NULL", qualified per table for joins and lists of
  // tables; empty when Unscoped or no table has the column.
  std::string getConditionForSoftDeleting();
  std::string getConditionOfTableStringForSoftDeleting(std::string_view tableText);
  // The column of the role whose configured name is the node's field
  // configured, else of one of the defaults.
  std::string getSoftFieldName(std::string_view schema, std::string_view table, std::string ConfigNode::*configured,
                               const rt::Strings& defaults);
  // Data keys mapped to columns and filtered by the omit options and the
  // field lists; an update text unchanged.
  rt::Result<rt::Any> filterDataForInsertOrUpdate(const rt::Any& data);
  rt::error doMappingAndFilterForInsertOrUpdateDataMap(rt::AnyMap& data, bool allowOmitEmpty);
  rt::Ptr<Model> doData(const rt::AnyList& values);
  // The rows of a list, a map or a record (one offering Interfaces gives
  // one row per item), each converted by the object; kNone for another kind.
  struct DataRows {
    enum Kind { kNone, kOne, kList } kind = kNone;
    rt::Slice<rt::AnyMap> rows;
    // Whether the list's first element, or the record, is a data object.
    bool doStruct = false;
    rt::error err;
  };
  DataRows dataToRows(const rt::Any& value);
  rt::Ptr<Model> doOnDuplicate(bool excluded, const rt::AnyList& values);
  rt::Result<SqlResult> doInsertWith(InsertOption option, const rt::AnyList& data);
  rt::Result<std::int64_t> doInsertAndGetId(const rt::AnyList& data);
  rt::Result<SqlResult> doInsertWithOption(const rt::Context& ctx, InsertOption option);
  rt::Result<DoInsertOption> formatDoInsertOption(InsertOption option, const rt::Strings& columnNames);
  rt::Result<SqlResult> doUpdateWith(const rt::AnyList& dataAndWhere);
  rt::Result<std::int64_t> doUpdateAndGetAffected(const rt::AnyList& dataAndWhere);
  rt::Result<SqlResult> doUpdate();
  rt::Result<SqlResult> doDeleteWith(const rt::AnyList& where);
  // Whether the formatted condition of a write holds a WHERE with a
  // condition the caller gave.
  bool hasOwnCondition(const std::string& condition);
  rt::Result<SqlResult> doDelete();

  // ---- relations ----
  // Runs the model's query and binds its rows to the attribute
  // bindToAttrName of every element of the target list, as
  // Result::ScanList does; the relations of the bound records are loaded
  // as With or WithAll chose.
  template <class... S>
  rt::error ScanList(const yconv::Pointer& structSlicePointer, std::string_view bindToAttrName,
                     const S&... relationAttrNameAndFields) {
    return scanList(structSlicePointer, bindToAttrName, rt::Strings{std::string(relationAttrNameAndFields)...});
  }
  rt::error scanList(const yconv::Pointer& structSlicePointer, std::string_view bindToAttrName,
                     const rt::Strings& relationAttrNameAndFields);
  // Loads the attributes of one record (a list of records) that With or
  // WithAll chose, one related query per attribute.
  rt::error doWithScanStruct(const yconv::Pointer& pointer);
  rt::error doWithScanStructs(const yconv::Pointer& pointer);

  // ---- others ----
  rt::Context GetCtx();
  rt::Ptr<Model> Clone();
  // A new empty builder of this model, for nested conditions.
  rt::Ptr<WhereBuilder> Builder();

  // ---- what the statement builders of the package use ----
  rt::Ptr<Model> getModel();
  // The link of a write (master) or a read; raises the handle's error.
  LinkPtr getLink(bool master);
  std::string getPrimaryKey();
  // The columns of the primary table of a table text (the model's own by default).
  rt::Result<rt::Map<std::string, TableField>> TableFields(std::string_view tableStr = {},
                                                           std::string_view schema = {});
  // Plain names matched loosely to the table's columns; unmatched plain
  // names dropped when filter is on.
  rt::Strings mappingAndFilterToTableFields(std::string_view table, const rt::Strings& fields, bool filter);
  rt::Strings getFieldsFrom(const rt::AnyList& values);
  rt::Ptr<Model> appendFieldsByStr(const std::string& fields);
  rt::Ptr<Model> appendFieldsExByStr(const std::string& fieldsEx);
  // The quoted primary table when the FROM text joins, else empty.
  std::string getAutoPrefix();
  // The select text of this model as a sub-query, and its arguments.
  WhereText getHolderAndArgsAsSubModel();
  rt::Ptr<Model> callWhereBuilder(const rt::Ptr<WhereBuilder>& builder);
  rt::Ptr<Model> doArgs(const rt::AnyList& args);
  rt::Ptr<Model> doOrder(const rt::AnyList& values);
  rt::Ptr<Model> doGroup(const rt::Strings& columns);
  rt::Ptr<Model> doJoin(std::string_view op, const rt::Strings& tableAliasOn);
  rt::Ptr<Model> doJoinOnField(std::string_view op, std::string_view table, std::string_view field);
  rt::Ptr<Model> doFieldsPrefix(std::string_view prefix, bool excluded, const rt::AnyList& values);
  rt::Ptr<Model> doAggregate(std::string_view function, std::string_view column, std::string_view as);
  rt::Ptr<Model> addOption(rt::Int bits);
  static std::string joinFields(const rt::Strings& names);

  // The model's state, read by the statement builders of the package.
  rt::Ptr<ydb::DB> db;
  rt::Ptr<ydb::TX> tx;
  std::string rawSql;
  std::string schema;
  rt::Int linkType = 0;
  std::string tablesInit;
  std::string tables;
  std::string fields = "*";
  std::string fieldsEx;
  rt::AnyList withArray;
  bool withAll = false;
  rt::AnyList extraArgs;
  rt::Ptr<WhereBuilder> whereBuilder;
  std::string groupBy;
  std::string orderBy;
  rt::AnyList having;
  rt::Int start = -1;
  rt::Int limit = 0;
  rt::Int option = 0;
  rt::Int offset = -1;
  rt::Any data;
  rt::Int batch = 0;
  bool filter = true;
  std::string distinct;
  std::string lockInfo;
  bool cacheEnabled = false;
  bool unscoped = false;
  bool safe = false;
  rt::Any onDuplicate;
  rt::Any onDuplicateEx;
  CacheOption cacheOption;
  HookHandler hookHandler;
};

// A new model on db with an empty builder bound to it.
rt::Ptr<Model> newModel(rt::Ptr<DB> db);
// A condition value or argument as the model keeps it: lists, maps,
// records and pointers copied through, so later changes of the caller's
// value do not reach the statement.
rt::Any copyConditionValue(const rt::Any& value);

}  // namespace ydb
