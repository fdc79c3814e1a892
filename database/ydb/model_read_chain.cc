// The chained settings of a model's reads: limits, pages, distinct,
// having and unions.
#include "database/ydb/db.h"
#include "database/ydb/model.h"

namespace ydb {

// Each setter writes its values to the model getModel returns and hands that model back, so a
// chain must go on from the result. Union and UnionAll take nothing from the receiver but its db.
rt::Ptr<Model> Model::doLimit(const std::vector<rt::Int>& values) {
  rt::Ptr<Model> m = getModel();
  if (values.size() == 1) {
    m->limit = values[0];
  } else if (values.size() == 2) {
    m->start = values[0];
    m->limit = values[1];
  }
  return m;
}

rt::Ptr<Model> Model::Offset(rt::Int value) {
  rt::Ptr<Model> m = getModel();
  m->offset = value;
  return m;
}

rt::Ptr<Model> Model::Page(rt::Int page, rt::Int size) {
  rt::Ptr<Model> m = getModel();
  // Pages count from 1: page 3 of size 100 starts at row 200, and a page below 1 starts at row 0
  // like the first.
  m->start = (page < 1 ? rt::Int(0) : rt::Int(page - 1)) * size;
  m->limit = size;
  return m;
}

rt::Ptr<Model> Model::Distinct() {
  rt::Ptr<Model> m = getModel();
  m->distinct = "DISTINCT ";
  return m;
}

rt::Ptr<Model> Model::doHaving(const rt::Any& condition, const rt::AnyList& args) {
  rt::Ptr<Model> m = getModel();
  rt::AnyList copied;
  for (const rt::Any& a : args) copied.Append(copyConditionValue(a));
  // Two elements in fixed order: the condition, then the list of its arguments.
  m->having = rt::AnyList{copyConditionValue(condition), rt::Any(std::move(copied))};
  return m;
}

rt::Ptr<Model> Model::Union(const std::vector<rt::Ptr<Model>>& unions) { return db->GetCore()->Union(unions); }

rt::Ptr<Model> Model::UnionAll(const std::vector<rt::Ptr<Model>>& unions) {
  return db->GetCore()->UnionAll(unions);
}

}  // namespace ydb
