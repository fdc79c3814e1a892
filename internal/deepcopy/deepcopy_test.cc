/*
 * Checks deepcopy::Copy on maps, lists, records, pointers, errors and values that contain
 * themselves. A typical test copies a value, takes the typed result out of the returned rt::Any,
 * and compares identity as well as content, because equal content alone would not reveal a shared
 * part. Cell and Counter supply hooks with a const and a mutable receiver, Holder nests the
 * reference kinds, and Defaults has fields that do not start out nil. Tests that build a cycle cut
 * it at the end in both source and copy.
 */
#include "internal/deepcopy/deepcopy.h"

#include <gtest/gtest.h>

#include "internal/rt/value.h"

namespace deepcopytest {

// Copied by its hook, which marks the copy.
struct Cell {
  YX_RECORD(Cell, "example.com/app/model");
  YX_FIELD(N, "", rt::Int);
  YX_FIELD(ViaHook, "", bool);
  rt::Any DeepCopy() const { return Cell{.N = N, .ViaHook = true}; }
};

// The hook needs a mutable receiver: only a pointer offers it.
struct Counter {
  YX_RECORD(Counter, "example.com/app/model");
  YX_FIELD(N, "", rt::Int);
  rt::Any DeepCopy() { return rt::New<Counter>(Counter{.N = N + 100}); }
};

struct Holder {
  YX_RECORD(Holder, "example.com/app/model");
  YX_FIELD(Name, "", std::string);
  YX_FIELD(Tags, "", rt::Slice<std::string>);
  YX_FIELD(Next, "", rt::Ptr<::deepcopytest::Holder>);
  YX_FIELD(Extra, "", rt::Any);
  // The field has the same name as its type, so the type is written in full from the global
  // namespace.
  YX_FIELD(Cell, "", ::deepcopytest::Cell);
  // Lower-case and so unexported: the copy leaves it at its empty start value.
  YX_FIELD(secret, "", std::string);
};

// The deep copy of v, which must have v's type.
template <class T>
T CopyOf(const T& v) {
  const rt::Any copy = deepcopy::Copy(v);
  const T* held = copy.As<T>();
  // A wrong type is recorded as a failure; the default T returned then spares the caller a null
  // dereference.
  EXPECT_NE(held, nullptr) << copy.type()->name;
  return held ? *held : T{};
}

TEST(Copy, NestedMapsAndListsAreNew) {
  rt::AnyMap inner{{"k", 1}};
  rt::AnyMap src{{"list", rt::AnyList{inner}}};
  rt::Any copied = deepcopy::Copy(src);
  const rt::AnyMap* dst = copied.As<rt::AnyMap>();
  ASSERT_NE(dst, nullptr);
  const rt::AnyList* list = dst->Find("list")->As<rt::AnyList>();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->Len(), 1u);
  const rt::AnyMap* inner_copy = (*list)[0].As<rt::AnyMap>();
  ASSERT_NE(inner_copy, nullptr);
  EXPECT_TRUE(*inner_copy == inner);

  // These writes change the copy at three depths: inner map, list and outer map. The source must
  // still show 1, a map and no "added", which fails if a level shares storage.
  inner_copy->Set("k", 2);
  (*list)[0] = "replaced";
  dst->Set("added", true);
  EXPECT_EQ(*inner.Find("k")->As<rt::Int>(), 1);
  EXPECT_TRUE(src.Find("list")->As<rt::AnyList>()->begin()->Is<rt::AnyMap>());
  EXPECT_FALSE(src.Contains("added"));
}

TEST(Copy, ListsKeepCapacityAndNilStaysNil) {
  auto src = rt::Slice<rt::Int>::Make(2, 10);
  src[1] = 7;
  const rt::Any copy = deepcopy::Copy(src);
  rt::Slice<rt::Int> dst = *copy.As<rt::Slice<rt::Int>>();
  EXPECT_EQ(dst.Len(), 2u);
  // Unused capacity carries over too: 2 elements in use, room for 10.
  EXPECT_EQ(dst.Cap(), 10u);
  EXPECT_EQ(dst[1], 7);
  EXPECT_NE(dst.data(), src.data());

  // Nil is kept apart from empty: a nil list or map must not come back as an allocated one of
  // length 0.
  EXPECT_TRUE(CopyOf(rt::Slice<rt::Int>()).IsNil());
  EXPECT_TRUE(CopyOf(rt::AnyMap()).IsNil());
  EXPECT_TRUE(deepcopy::Copy(rt::Any()).IsNil());
}

TEST(Copy, RecordsCopyExportedFieldsOnly) {
  Holder src{};
  src.Name = "a";
  src.Tags = {"x"};
  src.Next = rt::New<Holder>();
  src.Next->Name = "b";
  src.Extra = rt::AnyMap{{"e", 1}};
  src.secret = "s";
  const Holder dst = CopyOf(src);
  EXPECT_EQ(dst.Name, "a");
  EXPECT_EQ(dst.secret, "");
  EXPECT_TRUE(dst.Tags == src.Tags);
  EXPECT_NE(dst.Tags.data(), src.Tags.data());
  ASSERT_FALSE(dst.Next.IsNil());
  EXPECT_NE(dst.Next.get(), src.Next.get());
  EXPECT_EQ(dst.Next->Name, "b");
  EXPECT_TRUE(dst.Next->Next.IsNil());
  const rt::AnyMap* extra = dst.Extra.As<rt::AnyMap>();
  ASSERT_NE(extra, nullptr);
  // The map sits behind an interface field, and its identity shows that the copy went through the
  // interface too.
  EXPECT_NE(extra->Identity(), src.Extra.As<rt::AnyMap>()->Identity());
}

TEST(Copy, HookOnNonZeroFieldsOnly) {
  Holder with{};
  // N = 1 makes the Cell field non-zero, so its copy goes through the hook and gets ViaHook. In
  // the second record the field is zero, the hook is passed over and ViaHook stays false.
  with.Cell.N = 1;
  EXPECT_TRUE(CopyOf(with).Cell.ViaHook);
  Holder without{};
  EXPECT_FALSE(CopyOf(without).Cell.ViaHook);
  // At the top the hook decides whatever the value.
  EXPECT_TRUE(CopyOf(Cell{}).ViaHook);
}

TEST(Copy, PointerReceiverHook) {
  auto p = rt::New<Counter>(Counter{.N = 1});
  rt::Any copied = deepcopy::Copy(p);
  ASSERT_TRUE(copied.Is<rt::Ptr<Counter>>());
  // 1 + 100 from the hook; copying the field alone would give 1.
  EXPECT_EQ((*copied.As<rt::Ptr<Counter>>())->N, 101);
  // A value has no such hook, and a nil pointer is not handed to it.
  EXPECT_EQ(CopyOf(Counter{.N = 1}).N, 1);
  EXPECT_TRUE(CopyOf(rt::Ptr<Counter>()).IsNil());
}

TEST(Copy, ErrorsAreShared) {
  rt::error err = rt::NewError("boom");
  rt::Any copied = deepcopy::Copy(rt::AnyList{err});
  EXPECT_EQ((*copied.As<rt::AnyList>())[0].AsError(), err);
}

TEST(Copy, MapHoldingItselfGivesTheSameShape) {
  rt::AnyMap src = rt::AnyMap::Make();
  src.Set("name", "loop");
  // The map now contains itself, so a copy that did not remember visited maps would not end.
  src.Set("self", src);
  rt::AnyMap dst = CopyOf(src);
  const rt::AnyMap* self = dst.Find("self")->As<rt::AnyMap>();
  ASSERT_NE(self, nullptr);
  // The copied entry must lead back to the copy, neither to src nor to a second copy.
  EXPECT_EQ(self->Identity(), dst.Identity());
  EXPECT_NE(dst.Identity(), src.Identity());
  EXPECT_EQ(*self->Find("name")->As<std::string>(), "loop");
  // Break the cycles so that the maps are freed.
  src.Delete("self");
  dst.Delete("self");
}

TEST(Copy, ListHoldingItselfGivesTheSameShape) {
  rt::AnyList src = rt::AnyList::Make(2);
  src[0] = 1;
  src[1] = src;
  rt::AnyList dst = CopyOf(src);
  const rt::AnyList* self = dst[1].As<rt::AnyList>();
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(self->data(), dst.data());
  EXPECT_NE(dst.data(), src.data());
  src[1] = nullptr;
  dst[1] = nullptr;
}

TEST(Copy, PointerCycle) {
  auto src = rt::New<Holder>();
  src->Name = "ring";
  src->Next = src;
  auto dst = CopyOf(src);
  EXPECT_NE(dst.get(), src.get());
  // A ring of one node becomes one new node pointing to itself.
  EXPECT_EQ(dst->Next.get(), dst.get());
  EXPECT_EQ(dst->Name, "ring");
  src->Next = nullptr;
  dst->Next = nullptr;
}

}  // namespace deepcopytest
namespace deepcopytest {

// Fields that start with values of their own.
struct Defaults {
  YX_RECORD(Defaults, "example.com/app/model");
  // If a copy were built as a fresh Defaults and filled only from non-nil fields, this 5 would
  // survive where the source holds nil.
  YX_FIELD(P, "", rt::Ptr<rt::Int>) = rt::New<rt::Int>(5);
  YX_FIELD(L, "", rt::Slice<rt::Int>) = rt::Slice<rt::Int>{1};
  YX_FIELD(M, "", rt::AnyMap) = rt::AnyMap{{"a", 1}};
  YX_FIELD(I, "", rt::Any) = 1;
};

TEST(Copy, NilFieldsStayNilWhateverTheFieldsStartWith) {
  // The four start values are replaced by nil, so one that turns up in a copy can only come from
  // constructing the destination.
  Defaults src{};
  src.P = nullptr;
  src.L = rt::Slice<rt::Int>();
  src.M = rt::AnyMap();
  src.I = nullptr;
  // Directly, inside a list and inside a map.
  const rt::Any copies[] = {
      deepcopy::Copy(src),
      CopyOf(rt::Slice<Defaults>{src})[0],
      CopyOf(rt::Map<std::string, Defaults>{{"k", src}}).Get("k"),
  };
  for (const rt::Any& copied : copies) {
    const Defaults* dst = copied.As<Defaults>();
    ASSERT_NE(dst, nullptr);
    EXPECT_TRUE(dst->P.IsNil());
    EXPECT_TRUE(dst->L.IsNil());
    EXPECT_TRUE(dst->M.IsNil());
    EXPECT_TRUE(dst->I.IsNil());
  }
}

}  // namespace deepcopytest
