/*
 * Checks the conversion by type name, the per-kind binder and the map fillers on small records.
 * Levels has field types that the name table lacks, so filling it runs the fallback through the
 * reference, and Cell shows values being taken by a Set hook. Several failures are compared by
 * their full text, so rewording a message breaks these tests.
 */
#include <string>

#include <gtest/gtest.h>

#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "util/yconv/fill.h"
#include "util/yconv/test_types.h"
#include "util/yconv/yconv.h"

namespace converttest {

struct Item {
  YX_RECORD(Item, "example.com/app/model");
  YX_FIELD(Name, R"(json:"name")", std::string);
  // There is no tag, yet the tests fill this field from the key "count", so the match does not
  // depend on case.
  YX_FIELD(Count, "", rt::Int);
};

// Reaches the conversion by type name through the fallback of its fields.
struct Levels {
  YX_RECORD(Levels, "example.com/app/model");
  YX_FIELD(Level, "", ::yconvtest::Status);
  YX_FIELD(Ref, "", rt::Ptr<::yconvtest::Status>);
  YX_FIELD(Small, "", rt::Slice<std::int16_t>);
  YX_FIELD(Map, "", rt::AnyMap);
};

// Takes values through Set, as the variant value does.
struct Cell {
  YX_RECORD(Cell, "example.com/app/model");
  YX_FIELD(V, "", rt::Any);
  // Gives back the previous value, as the hook's signature asks; the binder ignores it.
  rt::Any Set(const rt::Any& v) {
    rt::Any old = V;
    V = v;
    return old;
  }
};

}  // namespace converttest

namespace yconv {
namespace {

using converttest::Item;
using converttest::Levels;
using yconvtest::Status;

std::string Text(const rt::Any& v) { return rt::Sprintf("%#v", v); }

TEST(Convert, NamedEntries) {
  const rt::Any p = Convert("5", "*int");
  ASSERT_TRUE(p.Is<rt::Ptr<rt::Int>>());
  EXPECT_EQ(**p.As<rt::Ptr<rt::Int>>(), 5);
  const rt::Any same = rt::New<rt::Int>(6);
  const rt::Any back = Convert(same, "*int");
  // Compares the two pointers, not the numbers: a value that is a *int already must come back as
  // the same object.
  EXPECT_EQ(*back.As<rt::Ptr<rt::Int>>(), *same.As<rt::Ptr<rt::Int>>());
  // The table has no []int16 and Convert passes no reference, so the list comes back with its type
  // unchanged.
  EXPECT_EQ(Text(Convert(rt::AnyList{1}, "[]int16")), Text(rt::AnyList{1}));
  EXPECT_EQ(Text(Convert("1", "json.RawMessage")), Text(rt::Bytes{'1'}));
  // 300 wraps to 300 - 256 = 44.
  EXPECT_EQ(Text(Convert("300", "int8")), Text(std::int8_t{44}));
  EXPECT_EQ(Text(Convert("7", "uint32")), Text(rt::Uint32(7)));
  // Text with a comma is not split; it becomes the single item.
  EXPECT_EQ(Text(Convert("a,b", "[]string")), Text(rt::Strings{"a,b"}));
  EXPECT_EQ(Text(Convert(rt::AnyMap{{"a", 1}}, "map[string]string")),
            Text(rt::Map<std::string, std::string>{{"a", "1"}}));
  const rt::Any t = Convert("2024-05-01 10:20:30", "*time.Time");
  ASSERT_TRUE(t.Is<rt::Ptr<ytime::StdTime>>());
  EXPECT_EQ((*t.As<rt::Ptr<ytime::StdTime>>())->Minute(), 20);
  const rt::Any formatted = Convert("01/05/2024", "time.Time", {"d/m/Y"});
  // Month 5 shows that the format was used: day first, then month.
  EXPECT_EQ(formatted.As<ytime::StdTime>()->Month(), 5);
  const rt::Any zero = Convert("nonsense", "ytime.Time");
  EXPECT_TRUE(zero.As<ytime::Time>()->IsZero());
  const rt::Any zero_ptr = Convert("nonsense", "*ytime.Time");
  // Unreadable text still gives a pointer that can be dereferenced.
  EXPECT_FALSE(zero_ptr.As<rt::Ptr<ytime::Time>>()->IsNil());
  const rt::Any hour = Convert("1h", "*time.Duration");
  EXPECT_EQ((*hour.As<rt::Ptr<ytime::Duration>>())->v, ytime::Hour);
  EXPECT_EQ(Text(Convert(nullptr, "int")), Text(rt::Int(0)));
}

TEST(Convert, FallbackThroughTheReference) {
  Levels l{};
  ASSERT_FALSE(Struct(rt::AnyMap{{"level", "7"}, {"ref", "8"}, {"small", rt::AnyList{"1", 2}}, {"map", "{\"a\":1}"}},
                      &l));
  EXPECT_EQ(l.Level, 7);
  ASSERT_FALSE(l.Ref.IsNil());
  EXPECT_EQ(*l.Ref, 8);
  // The list holds a text and a number; both arrive as int16 because the binder converts item by
  // item.
  EXPECT_EQ(Text(l.Small), Text(rt::Slice<std::int16_t>{1, 2}));
  EXPECT_EQ(String(l.Map.Get("a")), "1");
}

TEST(Binder, ListsAndFailures) {
  Levels l{};
  ASSERT_FALSE(Struct(rt::AnyMap{{"small", 5}}, &l));
  // A value that is not a list becomes a list of one.
  EXPECT_EQ(Text(l.Small), Text(rt::Slice<std::int16_t>{5}));
  // A record given to a number: no conversion exists.
  rt::Int n = 0;
  // The binder returns this failure as an error, where the conversion by name would throw.
  const rt::error err = detail::BindVarToReflectValue(rt::Value::AddrOf(&n), Item{"x", 1}, {});
  ASSERT_TRUE(err);
  EXPECT_EQ(yerror::Code(err), ycode::CodeInternalError);
  EXPECT_EQ(err->Error(),
            "cannot convert value \"{Name:x Count:1}\" to type \"int\":reflect.Value.Convert: value of type "
            "model.Item cannot be converted to type int");
  // What an any value or a pointer holds takes the value through its Set.
  rt::Ptr<converttest::Cell> cell = rt::New<converttest::Cell>();
  rt::Any held = cell;
  ASSERT_FALSE(detail::BindVarToReflectValue(rt::Value::AddrOf(&held), 5, {}));
  // The any value still holds the cell: Set took the 5, and the any itself was not overwritten.
  EXPECT_EQ(held.type(), rt::TypeOf<rt::Ptr<converttest::Cell>>());
  EXPECT_EQ(String(cell->V), "5");
  ASSERT_FALSE(detail::BindVarToReflectValue(rt::Value::AddrOf(&cell), 6, {}));
  EXPECT_EQ(String(cell->V), "6");
  // The empty text leaves a list of texts as it was.
  rt::Strings texts{"kept"};
  // Without the special case for empty text, the list would become one empty item.
  ASSERT_FALSE(detail::BindVarToReflectValue(rt::Value::AddrOf(&texts), "", {}));
  EXPECT_EQ(texts, rt::Strings{"kept"});
}

TEST(MapToMap, KeysValuesAndRecords) {
  rt::Map<std::string, rt::Int> kept{{"x", 1}};
  ASSERT_FALSE(MapToMap(rt::AnyMap::Make(), &kept));
  // An empty source leaves the target alone, while the non-empty one below replaces it whole, so
  // "x" is gone.
  EXPECT_EQ(kept.Len(), 1u);
  ASSERT_FALSE(MapToMap(rt::AnyMap{{"y", "2"}}, &kept));
  EXPECT_EQ(kept, (rt::Map<std::string, rt::Int>{{"y", 2}}));

  Item item{};
  const rt::error not_map = MapToMap(rt::AnyMap{{"a", 1}}, &item);
  ASSERT_TRUE(not_map);
  EXPECT_EQ(not_map->Error(), "pointer should be type of *map, but got:struct");

  rt::Map<rt::Int, rt::Int> ints;
  ASSERT_FALSE(MapToMap(rt::Map<std::string, std::string>{{"1", "10"}}, &ints));
  // Keys are converted as well as values: "1" becomes the key 1.
  EXPECT_EQ(ints.Get(1), 10);

  rt::Map<std::string, Item> items;
  ASSERT_FALSE(MapToMap(rt::AnyMap{{"k", rt::AnyMap{{"name", "n"}, {"count", 3}}}}, &items));
  EXPECT_EQ(items.Get("k").Name, "n");
  EXPECT_EQ(items.Get("k").Count, 3);
}

TEST(MapToMaps, RecordsToPointersToMaps) {
  rt::Slice<rt::Ptr<rt::AnyMap>> out;
  ASSERT_FALSE(MapToMaps(rt::Slice<Item>{Item{"a", 1}, Item{"b", 2}}, &out));
  ASSERT_EQ(out.Len(), 2u);
  // The key is "name" and not "Name", since it comes from the field's tag.
  EXPECT_EQ(String(out[1]->Get("name")), "b");
  // The source is refused before the target is looked at: first for not being a list, then for its
  // element type.
  EXPECT_EQ(MapToMaps(5, &out)->Error(), "params should be type of slice, eg: []map/[]*map/[]struct/[]*struct");
  EXPECT_EQ(MapToMaps(rt::Slice<rt::Int>{1}, &out)->Error(),
            "params element should be type of map/*map/struct/*struct, but got: int");
  rt::Slice<Item> wrong;
  // Here the source is fine and the target's elements are records, which cannot take maps.
  EXPECT_EQ(MapToMaps(rt::Slice<Item>{Item{}}, &wrong)->Error(), "pointer element should be type of map/*map");
  rt::AnyMap not_list;
  EXPECT_EQ(MapToMaps(rt::Slice<Item>{Item{}}, &not_list)->Error(), "pointer should be type of *[]map/*[]*map");
}

}  // namespace
}  // namespace yconv
