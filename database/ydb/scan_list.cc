// The binding of rows to one attribute of every element of a list.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "database/ydb/relation.h"
#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/rt/map.h"
#include "internal/utils/text.h"
#include "os/ystructs/ystructs.h"

namespace ydb {
namespace {

rt::error invalid(std::string_view text) { return yerror::NewCode(ycode::CodeInvalidParameter, text); }
template <class... A>
rt::error invalidf(std::string_view format, const A&... args) {
  return yerror::NewCodef(ycode::CodeInvalidParameter, format, args...);
}

// The rows grouped by the text of their key column, each group in row order.
using RelationDataMap = rt::Map<std::string, std::vector<const Record*>>;

// The key column and the attribute name of a relation text.
rt::Result<std::pair<std::string, std::string>> relationNames(std::string_view relation) {
  // "=" is tried first and ":" only when that gave a single name. "uid=Id" and "uid:Id" both give
  // uid and Id, "uid" alone is used twice, and "a:b:c" ends with three names and fails.
  std::vector<std::string> parts = utils::SplitAndTrim(relation, "=");
  if (parts.size() == 1) parts = utils::SplitAndTrim(relation, ":");
  if (parts.size() == 1) parts.push_back(parts[0]);
  if (parts.size() != 2) {
    return {{}, invalid("parameter relationKV should be format of \"ResultFieldName:BindToAttrName\"")};
  }
  return {{parts[0], parts[1]}, nullptr};
}

// The groups hold pointers to the rows of the result, so it must outlive them and must not be
// changed meanwhile.
RelationDataMap groupRows(const Result& result, const std::string& column) {
  RelationDataMap groups = RelationDataMap::Make();
  for (const Record& row : result) {
    if (!row.Has(column)) continue;
    const rt::Ptr<yvar::Var> v = row.Get(column);
    // Keys are compared as text. A null value goes through the same conversion as an empty Any, so
    // its row is grouped rather than skipped.
    groups.Ref(yconv::String(v ? v->Val() : rt::Any())).push_back(&row);
  }
  return groups;
}

// The name of an attribute of the record that matches name loosely, empty
// when none does.
std::string looseAttrName(const rt::Value& record, std::string_view name) {
  auto [fields, err] = ystructs::FieldMap(
      {.Pointer = ystructs::Object(record), .RecursiveOption = ystructs::RecursiveOptionEmbeddedNoTag});
  if (err) return {};
  rt::AnyMap names = rt::AnyMap::Make(fields.Len());
  // Only the names matter to the lookup, so the values stay empty.
  for (const auto& [key, field] : fields) names.Set(field.Name(), rt::Any());
  return utils::MapPossibleItemByKey(names, name).first;
}


// The filling of one element's attribute, by the attribute's kind.
enum class AttrForm { kList, kReference, kRecord };

// Carries out one binding. Run checks the input, reads the relation into groups_ and settles the
// attribute's form; bindElement then treats the elements one by one. An empty groups_ means
// binding by position, a filled one binding by key. The input is held by reference and must
// outlive the object.
class Binder {
 public:
  explicit Binder(const doScanListInput& in) : in_(in) {}

  rt::error Run() {
    const Result& rows = *in_.Result;
    // Without rows nothing else is looked at: wrong names go unreported and the target is not
    // touched.
    if (rows.IsEmpty()) return nullptr;
    if (in_.BindToAttrName.empty()) return invalid("bindToAttrName should not be empty");
    const rt::Value& target = in_.StructSliceValue;
    rt::Value list = target;
    bool made = false;
    // For an empty target a separate list is made with one element per row. It is stored only at
    // the end, so an error on the way leaves the target empty.
    if (target.Len() == 0) {
      list = rt::Value::Zero(target.type());
      list.MakeSlice(rows.Rows().size(), rows.Rows().size());
      made = true;
    }
    if (rt::error err = readRelation(rows)) return err;
    const rt::Type* element = target.type()->elem;
    // Elements may be references, but the attribute is looked up in the record type behind them.
    const rt::Type* record = element;
    while (record->kind == rt::Kind::Ptr) record = record->elem;
    const rt::FieldPath* attr = record->FieldByName(in_.BindToAttrName);
    if (!attr) {
      return invalidf("invalid parameter bindToAttrName: cannot find attribute with name \"%s\" from slice element",
                      in_.BindToAttrName);
    }
    const rt::Type* attrType = attr->field->type();
    if (rt::error err = chooseLoader(attrType)) return err;
    switch (attrType->kind) {
      case rt::Kind::Slice:
      case rt::Kind::Array:
        form_ = AttrForm::kList;
        break;
      case rt::Kind::Ptr:
        form_ = AttrForm::kReference;
        // A reference must lead directly to a record; one to a number or a list is refused.
        if (attrType->elem->kind != rt::Kind::Struct) return unsupported(attrType);
        break;
      case rt::Kind::Struct:
        form_ = AttrForm::kRecord;
        break;
      default:
        return unsupported(attrType);
    }
    // The first error ends the loop. In a list that already had elements, those bound before it
    // keep what they got.
    for (std::size_t i = 0; i < list.Len(); ++i) {
      if (rt::error err = bindElement(list.Index(i), i)) return err;
    }
    if (made) target.Set(list);
    return nullptr;
  }

 private:
  static rt::error unsupported(const rt::Type* t) {
    return invalidf("unsupported attribute type: %s", std::string(rt::KindName(t->kind)));
  }

  // The model loads the relations of the bound records only when their
  // type has attributes it loads.
  rt::error chooseLoader(const rt::Type* attrType) {
    if (!in_.Model) return nullptr;
    const rt::Type* record = attrType;
    // Lists and references are peeled off in any order, so a list of references to records ends at
    // the record type.
    while (record->kind == rt::Kind::Ptr || record->kind == rt::Kind::Slice || record->kind == rt::Kind::Array) {
      record = record->elem;
    }
    if (record->kind != rt::Kind::Struct) return nullptr;
    auto [attrs, err] = withAttributesOf(*in_.Model, record);
    if (err) return err;
    // Leaving loader_ null for types without such attributes saves a call to the model for each
    // element.
    if (!attrs.empty()) loader_ = in_.Model;
    return nullptr;
  }

  rt::error readRelation(const Result& rows) {
    if (in_.RelationFields.empty()) return nullptr;
    auto [names, err] = relationNames(in_.RelationFields);
    if (err) return err;
    // The column is looked up loosely among the columns of the first row, and the name found there
    // is used for all rows.
    const std::string column = utils::MapPossibleItemByKey(rows[0].Map(), names.first).first;
    if (column.empty()) {
      return invalidf("cannot find possible related table field name \"%s\" from given relation fields \"%s\"",
                      names.first, in_.RelationFields);
    }
    groups_ = groupRows(rows, column);
    if (groups_.Len() == 0) {
      return invalidf("cannot find the relation data map, maybe invalid relation fields given \"%v\"",
                      in_.RelationFields);
    }
    bindToFieldName_ = names.second;
    return nullptr;
  }

  // The element's relation source; invalid when it has none.
  rt::Value sourceOf(const rt::Value& record) const {
    // Without a source attribute the key is read from the element itself.
    if (in_.RelationAttrName.empty()) return record;
    rt::Value source = record.FieldByName(in_.RelationAttrName);
    while (source.IsValid() && source.kind() == rt::Kind::Ptr) source = source.Elem();
    // A source that is not a record has no attributes to read, so it is handed back as invalid,
    // and rowsOf turns that into an error.
    if (source.IsValid() && source.kind() != rt::Kind::Struct) return {};
    return source;
  }

  // The rows of the element's key; null when the key has none.
  rt::Result<const std::vector<const Record*>*> rowsOf(const rt::Value& record) {
    const rt::Value source = sourceOf(record);
    if (!source.IsValid()) return {nullptr, invalidf("invalid relation fields specified: \"%v\"", in_.RelationFields)};
    // The attribute name is settled at the first element and kept, since the sources of all
    // elements have the same type. An exact name wins; the loose match is tried only when there is
    // none.
    if (!checked_) {
      checked_ = true;
      if (!source.type()->FieldByName(bindToFieldName_)) {
        const std::string loose = looseAttrName(source, bindToFieldName_);
        if (loose.empty()) {
          return {nullptr, invalidf("cannot find possible related attribute name \"%s\" from given relation fields \"%s\"",
                                    bindToFieldName_, in_.RelationFields)};
        }
        bindToFieldName_ = loose;
      }
    }
    const rt::Value key = source.FieldByName(bindToFieldName_);
    if (!key.IsValid()) return {nullptr, invalidf("invalid relation fields specified: \"%v\"", in_.RelationFields)};
    // The key goes through the same text conversion as the column in groupRows, so an Id of 1
    // finds the rows whose uid reads "1", whatever the types of the two are.
    return {groups_.Find(yconv::String(key.Interface())), nullptr};
  }

  rt::error bindElement(rt::Value element, std::size_t index) {
    if (element.kind() == rt::Kind::Ptr) {
      // A null element gets a record first, as there would be nothing to bind into.
      if (element.IsNil()) element.AllocPtr();
      element = element.Elem();
    }
    const std::vector<const Record*>* keyed = nullptr;
    if (groups_.Len() > 0) {
      auto [found, err] = rowsOf(element);
      if (err) return err;
      keyed = found;
    }
    const rt::Value attr = element.FieldByName(in_.BindToAttrName);
    if (form_ == AttrForm::kList) {
      // A list cannot be filled by position, because one row per element would not say which rows
      // belong together.
      if (groups_.Len() == 0) {
        return invalidf("relationKey should not be empty as field \"%s\" is slice", in_.BindToAttrName);
      }
      // An element without matching rows keeps its attribute as it is; the list is not emptied.
      if (!keyed) return nullptr;
      if (rt::error err = fillRecords(attr, *keyed)) return err;
      // The relations of the new records are loaded in one call for the whole list, after it has
      // been filled.
      return loader_ ? loader_->doWithScanStructs(yconv::Pointer(attr)) : nullptr;
    }
    const Record* row = nullptr;
    if (groups_.Len() > 0) {
      if (!keyed) return nullptr;
      // A group comes into being with its first row, so it is never empty and front() is valid.
      row = keyed->front();
    } else if (index < in_.Result->Rows().size()) {
      row = &(*in_.Result)[index];
    }
    // Elements past the last row end here with a null row and stay unchanged.
    if (!row || row->IsEmpty()) return nullptr;
    return fillRecord(attr, *row);
  }

  // Fills a record attribute in place, or the record a reference attribute
  // refers to (a new one when it refers to none).
  rt::error fillRecord(const rt::Value& attr, const Record& row) const {
    rt::Value fresh;
    rt::Value record = attr;
    if (form_ == AttrForm::kReference) {
      if (attr.IsNil()) {
        fresh = rt::Value::Zero(attr.type());
        fresh.AllocPtr();
        record = fresh.Elem();
      } else {
        record = attr.Elem();
      }
    }
    if (rt::error err = row.Struct(yconv::Pointer(record))) return err;
    if (loader_) {
      if (rt::error err = loader_->doWithScanStruct(yconv::Pointer(record))) return err;
    }
    // A new record is attached only after filling and loading have succeeded, so on an error a
    // null reference stays null.
    if (fresh.IsValid()) attr.Set(fresh);
    return nullptr;
  }

  const doScanListInput& in_;
  // Null when no model was given or the attribute's type has no relations to load.
  rt::Ptr<Model> loader_;
  AttrForm form_ = AttrForm::kRecord;
  RelationDataMap groups_;
  // Starts as the name written in the relation text and may be replaced by the attribute's real
  // name at the first element.
  std::string bindToFieldName_;
  bool checked_ = false;
};

}  // namespace

rt::error doScanList(const doScanListInput& in) { return Binder(in).Run(); }

rt::error fillRecords(const rt::Value& list, const std::vector<const Record*>& rows) {
  auto fill = [](rt::Value element, const Record& row) {
    if (element.kind() == rt::Kind::Ptr) {
      if (element.IsNil()) element.AllocPtr();
      element = element.Elem();
    }
    return row.Struct(yconv::Pointer(element));
  };
  // An array has a fixed length: surplus rows are dropped, and elements without a row keep their
  // values.
  if (list.kind() == rt::Kind::Array) {
    for (std::size_t i = 0; i < rows.size() && i < list.Len(); ++i) {
      if (rt::error err = fill(list.Index(i), *rows[i])) return err;
    }
    return nullptr;
  }
  // The new list is built aside and replaces the old contents only when all rows have been
  // converted, so an error leaves the attribute as it was.
  rt::Value filled = rt::Value::Zero(list.type());
  filled.MakeSlice(0, rows.size());
  for (const Record* row : rows) {
    if (rt::error err = fill(filled.AppendZero(), *row)) return err;
  }
  list.Set(filled);
  return nullptr;
}

}  // namespace ydb
