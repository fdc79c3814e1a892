/*
 * Pins down empty::IsEmpty and empty::IsNil with tables of named cases, and IsNil also on
 * reflected fields. The small types at the top isolate single rules: plain, unexported and nested
 * fields, no fields at all, and hooks whose answer goes against the stored value, so that a result
 * shows which rule decided. A failing row prints its name.
 */
#include "internal/empty/empty.h"

#include <gtest/gtest.h>

#include <array>
#include <complex>

namespace emptytest {

// Held lets a test place a zero or a one behind an interface; the other fields stay zero.
struct Zeroes {
  YX_RECORD(Zeroes, "example.com/app/model");
  YX_FIELD(Count, "", rt::Int);
  YX_FIELD(Name, "", std::string);
  YX_FIELD(Next, "", rt::Ptr<rt::Int>);
  YX_FIELD(Held, "", rt::Any);
};

// Serves as an exported field in Nested and an unexported one in Secret, where a non-zero N leads
// to opposite answers.
struct Inner {
  YX_RECORD(Inner, "example.com/app/model");
  YX_FIELD(N, "", rt::Int);
};

// Unexported fields are read through their scalars; a record behind an
// unexported field cannot be read and counts as empty.
struct Secret {
  YX_RECORD(Secret, "example.com/app/model");
  YX_FIELD(count, "", rt::Int);
  YX_FIELD(inner, "", ::emptytest::Inner);
};

struct Nested {
  YX_RECORD(Nested, "example.com/app/model");
  YX_FIELD(In, "", ::emptytest::Inner);
};

// The walk over the fields finds nothing to object to, so the record is empty.
struct None {
  YX_RECORD(None, "example.com/app/model");
};

// Judged by its text alone.
struct Label : rt::Named<rt::Int> {
  YX_NAMED_TYPE("Label", "example.com/app/model");
  // The text runs against the number: 0 gives "0" and is not empty, 3 gives no text and is empty.
  // A test by value would give the reverse.
  std::string String() const { return v == 0 ? "0" : ""; }
};

// Having a name, it misses the shortcut for unnamed scalars; having no hooks, it is judged by its
// kind.
struct Level : rt::Named<rt::Int> {
  YX_NAMED_TYPE("Level", "example.com/app/model");
};

struct Bag {
  YX_RECORD(Bag, "example.com/app/model");
  YX_FIELD(Items, "", rt::AnyList);
  // A default Bag returns a nil list and is empty; a list of one element is not, whatever the
  // element is.
  rt::AnyList Interfaces() const { return Items; }
};

struct Dict {
  YX_RECORD(Dict, "example.com/app/model");
  YX_FIELD(Entries, "", rt::AnyMap);
  // The number of entries decides: {"k", 0} is one entry, so the value is not empty although the 0
  // in it would be.
  rt::AnyMap MapStrAny() const { return Entries; }
};

// N stays 0 in the cases while String returns text, so "not empty" can only come from the hook.
// The nil pointer to this type checks that the pointer is settled before the hook.
struct Named {
  YX_RECORD(Named, "example.com/app/model");
  YX_FIELD(N, "", rt::Int);
  std::string String() const { return "named"; }
};

TEST(IsEmpty, ByTheRules) {
  Secret secret_count{};
  secret_count.count = 2;
  Secret secret_inner{};
  secret_inner.inner.N = 2;
  Zeroes held_zero{};
  // An interface field is judged by what it holds: with 0 inside the record is still empty, with 1
  // it is not.
  held_zero.Held = 0;
  Zeroes held_one{};
  held_one.Held = 1;

  struct Case {
    const char* name;
    rt::Any value;
    bool empty;
  };
  const Case cases[] = {
      {"nothing", rt::Any(), true},
      {"int 0", 0, true},
      {"int 1", 1, false},
      {"int32 0", rt::Int32(0), true},
      {"uint8 0", static_cast<unsigned char>(0), true},
      {"uintptr 0", rt::Uintptr(0), true},
      {"float 0", 0.0, true},
      {"float32 0.5", 0.5f, false},
      {"false", false, true},
      {"true", true, false},
      {"empty text", "", true},
      {"text", "a", false},
      {"nil list", rt::Slice<rt::Int>(), true},
      {"empty list", rt::Slice<std::string>::Make(0), true},
      {"list", rt::Bytes{1}, false},
      {"nil map", rt::AnyMap(), true},
      {"empty map", rt::Map<rt::Int, rt::Int>::Make(), true},
      {"map", rt::AnyMap{{"a", 1}}, false},
      {"nil pointer", rt::Ptr<Zeroes>(), true},
      {"pointer to an empty record", rt::New<Zeroes>(), false},
      {"nil pointer whose type has String", rt::Ptr<Named>(), true},
      {"nil func", rt::Func<void()>(), true},
      {"func", rt::Func<void()>([] {}), false},
      {"complex zero", std::complex<double>(0, 0), false},
      {"array of three zeros", std::array<rt::Int, 3>{}, false},
      {"array of none", std::array<rt::Int, 0>{}, true},
      {"record of zeros", Zeroes{}, true},
      {"record holding a zero in an interface", held_zero, true},
      {"record holding a one in an interface", held_one, false},
      {"record without fields", None{}, true},
      {"record with a non-zero field inside", Nested{.In = Inner{.N = 1}}, false},
      {"unexported non-zero int", secret_count, false},
      {"unexported record counts as empty", secret_inner, true},
      {"String gives 0 for a zero value", Label(0), false},
      {"String gives nothing for a non-zero value", Label(3), true},
      {"String decides over the fields", Named{}, false},
      {"named int without hooks", Level(0), true},
      {"Interfaces gives nothing", Bag{}, true},
      {"Interfaces gives a list", Bag{.Items = rt::AnyList{1}}, false},
      {"MapStrAny gives nothing", Dict{}, true},
      {"MapStrAny gives entries", Dict{.Entries = rt::AnyMap{{"k", 0}}}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(empty::IsEmpty(c.value), c.empty) << c.name;
}

TEST(IsNil, PlainAndTraced) {
  // The outer pointer is not nil, so the plain test says false; tracing reaches the inner nil
  // pointer and says true.
  auto to_nil = rt::New<rt::Ptr<rt::Int>>();
  auto to_value = rt::New<rt::Ptr<rt::Int>>(rt::New<rt::Int>(1));
  // Tracing stops at the map, which is no pointer, and says false although the map is nil.
  auto to_nil_map = rt::New<rt::AnyMap>();
  struct Case {
    const char* name;
    rt::Any value;
    bool nil;
    // The answer expected with traceSource; it differs from the plain one only for the pointer to
    // a nil pointer.
    bool traced;
  };
  const Case cases[] = {
      {"nothing", rt::Any(), true, true},
      {"nil pointer", rt::Ptr<rt::Int>(), true, true},
      {"pointer to a nil pointer", to_nil, false, true},
      {"pointer to a pointer to a value", to_value, false, false},
      {"pointer to a nil map", to_nil_map, false, false},
      {"nil map", rt::AnyMap(), true, true},
      {"empty map", rt::AnyMap::Make(), false, false},
      {"nil list", rt::AnyList(), true, true},
      {"nil func", rt::Func<void()>(), true, true},
      {"zero int", 0, false, false},
      {"record", Zeroes{}, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(empty::IsNil(c.value), c.nil) << c.name;
    EXPECT_EQ(empty::IsNil(c.value, true), c.traced) << c.name << " (traced)";
  }
}

TEST(IsNil, ReflectedValues) {
  Zeroes z{};
  // v refers to z itself, so the later change to z.Held is seen through v.
  const rt::Value v = rt::Value::AddrOf(&z);
  EXPECT_TRUE(empty::IsNil(v.FieldByName("Held")));  // an interface holding nothing
  EXPECT_TRUE(empty::IsNil(v.FieldByName("Next")));
  EXPECT_FALSE(empty::IsNil(v));
  EXPECT_TRUE(empty::IsNil(rt::Value()));
  // An interface holding 0 is not nil, although IsEmpty would call it empty.
  z.Held = 0;
  EXPECT_FALSE(empty::IsNil(v.FieldByName("Held")));
}

}  // namespace emptytest
