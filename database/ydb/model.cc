#include "database/ydb/model.h"

#include <algorithm>
#include <string>
#include <vector>

#include "database/ydb/db.h"
#include "database/ydb/helpers.h"
#include "database/ydb/model_text.h"
#include "database/ydb/quote.h"
#include "database/ydb/tx.h"
#include "internal/deepcopy/deepcopy.h"
#include "internal/rt/panic.h"
#include "internal/rt/type.h"
#include "internal/utils/text.h"
#include "util/yconv/yconv.h"

namespace ydb {

namespace {
// Whether a deep copy keeps the value: a record without a DeepCopy hook
// whose state is not all in exported fields (a handle such as an ordered
// map) would lose it.
bool copiesWhole(const rt::Type* t) {
  if (t->kind == rt::Kind::Ptr) t = t->elem;
  if (t->kind != rt::Kind::Struct || t->hooks.DeepCopy) return true;
  return !t->fields.empty() && std::all_of(t->fields.begin(), t->fields.end(), [](const rt::StructField& f) { return f.pkg_path.empty(); });
}
}  // namespace

rt::Any copyConditionValue(const rt::Any& value) {
  const rt::Type* t = value.type();
  if (!t) return value;
  if (t == rt::TypeOf<rt::Ptr<Model>>() || t == rt::TypeOf<rt::Ptr<WhereBuilder>>() || !copiesWhole(t)) return value;
  switch (t->kind) {
    case rt::Kind::Map:
    case rt::Kind::Slice:
    case rt::Kind::Array:
    case rt::Kind::Ptr:
    case rt::Kind::Struct:
      return deepcopy::Copy(value);
    default:
      return value;
  }
}

rt::Ptr<Model> newModel(rt::Ptr<DB> db) {
  auto m = rt::New<Model>();
  m->schema = db->GetSchema();
  m->db = std::move(db);
  m->whereBuilder = rt::New<WhereBuilder>(std::weak_ptr<Model>(m.shared()), nullptr);
  return m;
}

// ---- creation ----

rt::Ptr<Model> Core::Model(const rt::AnyList& tableNameQueryOrStruct) {
  DB& outer = db_ ? *db_ : static_cast<DB&>(*this);
  const rt::AnyList& in = tableNameQueryOrStruct;
  std::string tableStr;
  rt::AnyList extraArgs;
  if (in.Len() >= 2 && yconv::String(in[0]).find('?') != std::string::npos) {
    formatWhereHolderInput fin;
    fin.holder.Where = in[0];
    for (std::size_t i = 1; i < in.Len(); ++i) fin.holder.Args.Append(copyConditionValue(in[i]));
    WhereText t = formatWhereHolder(outer.GetCtx(), outer, fin);
    tableStr = std::move(t.sql);
    extraArgs = std::move(t.args);
  } else {
    std::vector<std::string> names;
    for (const rt::Any& v : in) {
      const auto* text = v.As<std::string>();
      names.push_back(text ? *text : getTableNameFromOrmTag(v));
    }
    if (names.size() >= 2) {
      tableStr = QuotePrefixTableName(names[0]) + " AS " + QuoteWord(names[1]);
    } else if (names.size() == 1) {
      tableStr = QuotePrefixTableName(names[0]);
    }
  }
  rt::Ptr<ydb::Model> m = newModel(GetDB());
  m->tablesInit = tableStr;
  m->tables = std::move(tableStr);
  m->extraArgs = std::move(extraArgs);
  return m;
}

rt::Ptr<Model> Core::RawModel(std::string_view rawSql, const rt::AnyList& args) {
  rt::Ptr<ydb::Model> m = newModel(GetDB());
  m->rawSql = std::string(rawSql);
  for (const rt::Any& a : args) m->extraArgs.Append(copyConditionValue(a));
  return m;
}

rt::Ptr<Model> Core::With(const rt::AnyList& objects) { return newModel(GetDB())->With(objects); }

namespace {
rt::Ptr<Model> boundToTx(rt::Ptr<Model> m, rt::Ptr<DB> db, rt::Ptr<TX> tx) {
  m->db = std::move(db);
  m->tx = std::move(tx);
  return m;
}
}  // namespace

rt::Ptr<Model> TXCore::Model(const rt::AnyList& tableNameQueryOrStruct) {
  return boundToTx(db_->GetCore()->Model(tableNameQueryOrStruct), db_, rt::Ptr<TX>(shared_from_this()));
}

rt::Ptr<Model> TXCore::RawModel(std::string_view rawSql, const rt::AnyList& args) {
  return boundToTx(db_->GetCore()->RawModel(rawSql, args), db_, rt::Ptr<TX>(shared_from_this()));
}

rt::Ptr<Model> TXCore::With(const rt::Any& object) {
  return boundToTx(db_->GetCore()->With({object}), db_, rt::Ptr<TX>(shared_from_this()));
}

rt::Ptr<Model> Model::Raw(std::string_view rawSql, const rt::AnyList& args) {
  rt::Ptr<ydb::Model> m = db->GetCore()->RawModel(rawSql, args);
  m->db = db;
  m->tx = tx;
  return m;
}

rt::Ptr<Model> Model::With(const rt::AnyList& objects) {
  rt::Ptr<ydb::Model> m = getModel();
  if (m->tables.empty()) {
    if (objects.Empty()) return m;
    m->tablesInit = db->GetCore()->QuotePrefixTableName(getTableNameFromOrmTag(objects[0]));
    m->tables = m->tablesInit;
    return m;
  }
  for (const rt::Any& o : objects) m->withArray.Append(o);
  return m;
}

rt::Ptr<Model> Model::WithAll() {
  rt::Ptr<ydb::Model> m = getModel();
  m->withAll = true;
  return m;
}

// ---- copies and bindings ----

rt::Ptr<Model> Model::Clone() {
  auto m = rt::New<ydb::Model>(*this);
  m->whereBuilder = whereBuilder->boundTo(std::weak_ptr<ydb::Model>(m.shared()));
  if (!extraArgs.Empty()) m->extraArgs = rt::AnyList(extraArgs.begin(), extraArgs.end());
  if (!withArray.Empty()) m->withArray = rt::AnyList(withArray.begin(), withArray.end());
  return m;
}

rt::Ptr<Model> Model::getModel() { return safe ? Clone() : rt::Ptr<ydb::Model>(shared_from_this()); }

rt::Ptr<Model> Model::callWhereBuilder(const rt::Ptr<WhereBuilder>& builder) {
  rt::Ptr<ydb::Model> m = getModel();
  m->whereBuilder = m.get() == this ? builder : builder->boundTo(std::weak_ptr<ydb::Model>(m.shared()));
  return m;
}

rt::Ptr<WhereBuilder> Model::Builder() {
  return rt::New<WhereBuilder>(std::weak_ptr<ydb::Model>(shared_from_this()), nullptr);
}

rt::Ptr<Model> Model::Ctx(const std::optional<rt::Context>& ctx) {
  if (!ctx) return rt::Ptr<ydb::Model>(shared_from_this());
  rt::Ptr<ydb::Model> m = getModel();
  m->db = m->db->Ctx(*ctx);
  if (m->tx) m->tx = m->tx->Ctx(*ctx);
  return m;
}

rt::Ptr<Model> Model::DB(rt::Ptr<ydb::DB> handle) {
  rt::Ptr<ydb::Model> m = getModel();
  m->db = std::move(handle);
  return m;
}

rt::Ptr<Model> Model::TX(rt::Ptr<ydb::TX> transaction) {
  rt::Ptr<ydb::Model> m = getModel();
  m->db = transaction->GetDB();
  m->tx = std::move(transaction);
  return m;
}

rt::Ptr<Model> Model::Schema(std::string_view name) {
  rt::Ptr<ydb::Model> m = getModel();
  m->schema = std::string(name);
  return m;
}

rt::Ptr<Model> Model::Master() {
  rt::Ptr<ydb::Model> m = getModel();
  m->linkType = linkTypeMaster;
  return m;
}

rt::Ptr<Model> Model::Slave() {
  rt::Ptr<ydb::Model> m = getModel();
  m->linkType = linkTypeSlave;
  return m;
}

rt::Ptr<Model> Model::Safe(bool flag) {
  safe = flag;
  return rt::Ptr<ydb::Model>(shared_from_this());
}

rt::Ptr<Model> Model::doArgs(const rt::AnyList& args) {
  rt::Ptr<ydb::Model> m = getModel();
  rt::AnyList copied;
  for (const rt::Any& a : args) copied.Append(copyConditionValue(a));
  m->extraArgs.Append(rt::Any(std::move(copied)));
  return m;
}

rt::Ptr<Model> Model::Handler(std::initializer_list<ModelHandler> handlers) {
  rt::Ptr<ydb::Model> m = getModel();
  for (const ModelHandler& h : handlers) m = h(m);
  return m;
}

rt::Context Model::GetCtx() {
  // A transaction always has the context it was begun or rebound with.
  return tx ? tx->GetCtx() : db->GetCtx();
}

LinkPtr Model::getLink(bool master) {
  if (tx) return LinkPtr(std::make_shared<txLink>(tx->GetSqlTX()));
  rt::Int type = linkType;
  if (type == 0) type = master ? linkTypeMaster : linkTypeSlave;
  auto [link, err] = type == linkTypeMaster ? db->GetCore()->MasterLink(schema) : db->GetCore()->SlaveLink(schema);
  if (err) rt::Throw(err);
  return link;
}

rt::Result<TableFieldMap> Model::TableFields(std::string_view tableStr, std::string_view schemaName) {
  Core* core = db->GetCore();
  const std::string table = core->guessPrimaryTableName(tableStr.empty() ? std::string_view(tablesInit) : tableStr);
  return db->TableFields(GetCtx(), table, schemaName.empty() ? std::string_view(schema) : schemaName);
}

std::string Model::getPrimaryKey() {
  const std::vector<std::string> words = utils::SplitAndTrim(tablesInit, " ");
  if (words.empty()) return {};
  auto [columns, err] = TableFields(words[0]);
  if (err) return {};
  const TableField* first = nullptr;
  for (const auto& [name, field] : columns) {
    if (detail::containsFold(field.Key, "pri") && (!first || field.Index < first->Index)) first = &field;
  }
  return first ? first->Name : std::string();
}

std::string Model::getAutoPrefix() {
  if (!detail::containsFold(tables, " JOIN ")) return {};
  Core* core = db->GetCore();
  return core->QuoteWord(core->guessPrimaryTableName(tablesInit));
}

WhereText Model::getHolderAndArgsAsSubModel() {
  WhereText statement = getFormattedSqlAndArgs(GetCtx(), queryTypeNormal, false);
  WhereText out{std::move(statement.sql), rt::AnyList(extraArgs.begin(), extraArgs.end())};
  out.args.Append(statement.args);
  return out;
}

}  // namespace ydb
