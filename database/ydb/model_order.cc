// Lock, omit options, order and group of a model.
#include <string>

#include "database/ydb/db.h"
#include "database/ydb/model.h"
#include "database/ydb/quote.h"
#include "util/yconv/yconv.h"

namespace ydb {

// Both lock methods assign the same field, so the last call decides.
rt::Ptr<Model> Model::LockUpdate() {
  rt::Ptr<Model> m = getModel();
  m->lockInfo = "FOR UPDATE";
  return m;
}

rt::Ptr<Model> Model::LockShared() {
  rt::Ptr<Model> m = getModel();
  m->lockInfo = "LOCK IN SHARE MODE";
  return m;
}

// Bits are added to those already set: OmitEmptyData followed by OmitNilData keeps both.
rt::Ptr<Model> Model::addOption(rt::Int bits) {
  rt::Ptr<Model> m = getModel();
  m->option = m->option | bits;
  return m;
}

rt::Ptr<Model> Model::OmitEmpty() { return addOption(optionOmitEmpty); }
rt::Ptr<Model> Model::OmitEmptyWhere() { return addOption(optionOmitEmptyWhere); }
rt::Ptr<Model> Model::OmitEmptyData() { return addOption(optionOmitEmptyData); }
rt::Ptr<Model> Model::OmitNil() { return addOption(optionOmitNil); }
rt::Ptr<Model> Model::OmitNilWhere() { return addOption(optionOmitNilWhere); }
rt::Ptr<Model> Model::OmitNilData() { return addOption(optionOmitNilData); }

// The values of one call are the words of one order text, so "id" and "desc" become "id desc"
// before quoting. Separate calls are joined with a comma.
rt::Ptr<Model> Model::doOrder(const rt::AnyList& values) {
  if (values.Empty()) return rt::Ptr<Model>(shared_from_this());
  rt::Ptr<Model> m = getModel();
  if (!m->orderBy.empty()) m->orderBy += ",";
  for (const rt::Any& v : values) {
    if (const auto* raw = v.As<ydb::Raw>()) {
      // The first raw value ends the call: its text is added unquoted and the other values are not
      // used.
      m->orderBy += raw->v;
      return m;
    }
    if (const auto* ref = v.As<rt::Ptr<ydb::Raw>>(); ref && *ref) {
      m->orderBy += (*ref)->v;
      return m;
    }
  }
  std::string joined;
  for (const rt::Any& v : values) {
    if (!joined.empty()) joined += " ";
    joined += yconv::String(v);
  }
  m->orderBy += db->GetCore()->QuoteString(joined);
  return m;
}

rt::Ptr<Model> Model::OrderAsc(std::string_view column) {
  // Without this check an empty column would leave a bare " ASC" in the order text.
  if (column.empty()) return rt::Ptr<Model>(shared_from_this());
  return Order(std::string(column) + " ASC");
}

rt::Ptr<Model> Model::OrderDesc(std::string_view column) {
  if (column.empty()) return rt::Ptr<Model>(shared_from_this());
  return Order(std::string(column) + " DESC");
}

rt::Ptr<Model> Model::OrderRandom() {
  rt::Ptr<Model> m = getModel();
  // Assigns instead of appending, so orders set earlier are lost; one added later follows after a
  // comma.
  m->orderBy = "RAND()";
  return m;
}

rt::Ptr<Model> Model::doGroup(const rt::Strings& columns) {
  if (columns.Empty()) return rt::Ptr<Model>(shared_from_this());
  rt::Ptr<Model> m = getModel();
  // Repeated calls extend the grouping, each set of columns following the last after a comma.
  if (!m->groupBy.empty()) m->groupBy += ",";
  m->groupBy += db->GetCore()->QuoteString(joinFields(columns));
  return m;
}

}  // namespace ydb
