/*
 * Checks rt::Value, a run-time typed handle on an object, by reading, writing and converting
 * through it and comparing the outcome with the C++ objects underneath. Two ways in matter
 * throughout: AddrOf, wrapped here as V, borrows a variable so that writes reach it, while Of
 * holds a copy that refuses to be set itself. Many tests are tables: a row pairs a Value or a call
 * with its expected results, and the loop below the table applies the same checks to the rows and
 * prints which one failed. Each test builds its own objects, so the tests do not depend on the
 * order they run in.
 */
#include "internal/rt/value.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "internal/rt/rt.h"

namespace valuetest {

// The case of a field's first letter decides its access, as in Go: N can be set and copied out
// through a Value, while hidden can be read but neither set nor handed out by Interface.
struct Inner {
  YX_RECORD(Inner, "example.com/app/model");
  YX_FIELD(N, "", rt::Int);
  YX_FIELD(hidden, "", std::string);
};

// Several fields come in pairs of one type that differ in the case of the first letter (In and
// inner, Held and held, M and m), so a test can contrast exported with unexported access.
// ValueRecords pins the count of nine fields and the places of In (1) and inner (2), so adding or
// moving a field here means changing that test too.
struct Rec {
  YX_RECORD(Rec, "example.com/app/model");
  YX_FIELD(Name, "", std::string);
  YX_FIELD(In, "", Inner);
  YX_FIELD(inner, "", Inner);
  YX_FIELD(P, "", rt::Ptr<Inner>);
  YX_FIELD(Held, "", rt::Any);
  YX_FIELD(held, "", rt::Any);
  YX_FIELD(List, "", rt::Slice<rt::Int>);
  YX_FIELD(M, "", rt::Map<std::string, rt::Int>);
  YX_FIELD(m, "", rt::Map<std::string, rt::Int>);
};

// A named type keeps the kind of the type it wraps but stays a type of its own: SetInt works on a
// Status as on an int, yet Interface must give back a Status.
struct Status : rt::Named<rt::Int> {
  YX_NAMED_TYPE("Status", "example.com/app/model");
};
struct Celsius : rt::Named<double> {
  YX_NAMED_TYPE("Celsius", "example.com/app/model");
};
// The wrapped string is the member v, which lets the scalar test check a SetString made through a
// Value directly on the object.
struct Text : rt::Named<std::string> {
  YX_NAMED_TYPE("Text", "example.com/app/model");
};

namespace {

// Also the expected result when NaN, an infinity or a too large float is converted to a 64-bit
// signed integer in ValueConvert.
constexpr std::int64_t kMinInt64 = std::numeric_limits<std::int64_t>::min();
// Shifted from an unsigned one because 2^63 is one more than the largest signed 64-bit integer.
constexpr std::uint64_t kTwo63 = std::uint64_t{1} << 63;
// NaN is unequal to itself, so no check here may compare a NaN result with ==; tests use isnan or
// look at the integer it converts to.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Borrows the object at p without copying it: writes through the result land in that object, which
// must therefore outlive the Value and whatever is reached from it.
template <class T>
rt::Value V(T* p) {
  return rt::Value::AddrOf(p);
}

// The text a call panics with; empty (and a failure) when it returns.
std::string PanicText(const std::function<void()>& call) {
  // Catches rt::Panic alone. Another exception type passes through to the test framework instead
  // of being mistaken for the expected text.
  try {
    call();
  } catch (const rt::Panic& p) {
    // The text is copied into the returned string, so it stays valid after the exception object is
    // gone.
    return p.what();
  }
  // ADD_FAILURE does not end the test, so a table loop goes on to its remaining rows after a call
  // that failed to panic.
  ADD_FAILURE() << "no panic";
  return "";
}

// Value::Zero makes a settable value from a type known at run time, so one loop can cover many
// types. The setters take the widest type of their family, and the stored result has to be
// narrowed to the width of the target.
TEST(ValueScalars, SetByKindTruncatesToTheKindsWidth) {
  struct Case {
    const rt::Type* type;
    std::int64_t set;
    rt::Any want;
  };
  // Narrowing keeps the low bits: 300 is 256 + 44 and leaves 44 in eight bits, -129 + 256 gives
  // 127, 70000 - 65536 gives 4464, and 2^33 + 5 leaves 5 in 32 bits. The rows with 2^40 + 1 for
  // rt::Int and the 64-bit minimum must come through unchanged.
  const Case signed_cases[] = {
      {rt::TypeOf<signed char>(), 300, static_cast<signed char>(44)},
      {rt::TypeOf<signed char>(), -129, static_cast<signed char>(127)},
      {rt::TypeOf<short>(), 70000, static_cast<short>(4464)},
      {rt::TypeOf<rt::Int32>(), (std::int64_t{1} << 33) + 5, rt::Int32(5)},
      {rt::TypeOf<rt::Int32>(), -(std::int64_t{1} << 31), rt::Int32(-(std::int64_t{1} << 31))},
      {rt::TypeOf<rt::Int>(), (std::int64_t{1} << 40) + 1, rt::Int((std::int64_t{1} << 40) + 1)},
      {rt::TypeOf<std::int64_t>(), kMinInt64, kMinInt64},
      {rt::TypeOf<Status>(), -3, Status(-3)},
  };
  for (const Case& c : signed_cases) {
    const rt::Value v = rt::Value::Zero(c.type);
    v.SetInt(c.set);
    EXPECT_EQ(v.Interface(), c.want) << c.type->name << " " << c.set;
    // Reads the stored value back through the widening getter and compares it with the same getter
    // on the wanted value, so sign extension is checked as well as the stored bits.
    EXPECT_EQ(v.Int(), rt::Value::Of(c.want).Int()) << c.type->name;
  }

  struct UnsignedCase {
    const rt::Type* type;
    std::uint64_t set;
    rt::Any want;
  };
  // Unsigned values wrap at their width too: 257 leaves 1 in eight bits, 65537 leaves 1 in
  // sixteen, and 2^32 + 3 leaves 3 in 32. The all-ones value and 2^63 show that the top bit
  // survives in 64-bit types.
  const UnsignedCase unsigned_cases[] = {
      {rt::TypeOf<unsigned char>(), 257, static_cast<unsigned char>(1)},
      {rt::TypeOf<unsigned short>(), 65537, static_cast<unsigned short>(1)},
      {rt::TypeOf<rt::Uint32>(), (std::uint64_t{1} << 32) + 3, rt::Uint32(3)},
      {rt::TypeOf<rt::Uint>(), ~std::uint64_t{0}, rt::Uint(~std::uint64_t{0})},
      {rt::TypeOf<std::uint64_t>(), kTwo63, kTwo63},
      {rt::TypeOf<rt::Uintptr>(), 42, rt::Uintptr(42)},
  };
  for (const UnsignedCase& c : unsigned_cases) {
    const rt::Value v = rt::Value::Zero(c.type);
    v.SetUint(c.set);
    EXPECT_EQ(v.Interface(), c.want) << c.type->name << " " << c.set;
    EXPECT_EQ(v.Uint(), rt::Value::Of(c.want).Uint()) << c.type->name;
  }

  // The wanted value is a double because Float widens what is stored. For a float target, 0.1
  // comes back as 0.1f widened, which differs from the double 0.1.
  struct FloatCase {
    const rt::Type* type;
    double set;
    double want;
  };
  const FloatCase float_cases[] = {
      {rt::TypeOf<float>(), 0.1, static_cast<double>(0.1f)},  // rounded to float32
      {rt::TypeOf<float>(), 1e300, kInf},                     // beyond float32
      {rt::TypeOf<float>(), -1e300, -kInf},
      {rt::TypeOf<double>(), 0.1, 0.1},
      {rt::TypeOf<Celsius>(), -40.5, -40.5},
  };
  for (const FloatCase& c : float_cases) {
    const rt::Value v = rt::Value::Zero(c.type);
    v.SetFloat(c.set);
    EXPECT_EQ(v.Float(), c.want) << c.type->name << " " << c.set;
  }
  // NaN is kept out of the table because the EXPECT_EQ in the loop would fail even on a correct
  // NaN.
  const rt::Value nan = rt::Value::Zero(rt::TypeOf<float>());
  nan.SetFloat(kNaN);
  EXPECT_TRUE(std::isnan(nan.Float()));

  std::complex<float> c64;
  // Both parts, 1.5 and -2.25, are exact in a float, so narrowing on the way in and widening on
  // the way out can be compared with ==.
  V(&c64).SetComplex({1.5, -2.25});
  EXPECT_EQ(c64, std::complex<float>(1.5f, -2.25f));
  EXPECT_EQ(V(&c64).Complex(), std::complex<double>(1.5, -2.25));
  bool b = false;
  V(&b).SetBool(true);
  EXPECT_TRUE(b && V(&b).Bool());
  Text t;
  V(&t).SetString("named");
  EXPECT_EQ(t.v, "named");
  EXPECT_EQ(V(&t).Str(), "named");
}

TEST(ValueNilAndZero, ByKind) {
  Rec with_field{};
  with_field.Name = "x";
  // The second array starts with a 0 and differs in its last element, so an IsZero that stopped
  // after the first element would be caught.
  std::array<rt::Int, 2> zeros{}, not_zeros{0, 1};
  rt::Any nil_any, zero_int = 0;
  rt::error nil_err, err = rt::NewError("e");
  struct Case {
    const char* name;
    rt::Value v;
    bool nil;
    bool zero;
  };
  // Nil and zero are separate questions. An invalid Value is zero but not nil, a nil reference is
  // both, and a slice or map that was made but holds nothing is neither. A pointer to 0 and an
  // interface holding 0 are not zero, since the reference itself is judged and not what it leads
  // to. Negative zero counts as nonzero although -0.0 == 0.0, so a plain comparison with 0 would
  // not do for floats. Kinds that cannot be nil answer false here instead of panicking.
  const Case cases[] = {
      {"invalid", rt::Value(), false, true},
      {"nil pointer", rt::Value::Of(rt::Ptr<rt::Int>()), true, true},
      {"pointer to zero", rt::Value::Of(rt::New<rt::Int>()), false, false},
      {"nil slice", rt::Value::Of(rt::Slice<rt::Int>()), true, true},
      {"empty slice", rt::Value::Of(rt::Slice<rt::Int>::Make(0)), false, false},
      {"nil map", rt::Value::Of(rt::Map<std::string, rt::Int>()), true, true},
      {"empty map", rt::Value::Of(rt::Map<std::string, rt::Int>::Make()), false, false},
      {"nil func", rt::Value::Of(rt::Func<void()>()), true, true},
      {"func", rt::Value::Of(rt::Func<void()>([] {})), false, false},
      {"nil interface", V(&nil_any), true, true},
      {"interface holding 0", V(&zero_int), false, false},
      {"nil error", V(&nil_err), true, true},
      {"error", V(&err), false, false},
      {"int 0", rt::Value::Of(0), false, true},
      {"int 1", rt::Value::Of(1), false, false},
      {"float -0", rt::Value::Of(-0.0), false, false},
      {"complex 0", rt::Value::Of(std::complex<double>()), false, true},
      {"empty text", rt::Value::Of(""), false, true},
      {"zero array", V(&zeros), false, true},
      {"array", V(&not_zeros), false, false},
      {"zero record", rt::Value::Of(Rec{}), false, true},
      {"record", V(&with_field), false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.v.IsNil(), c.nil) << c.name;
    EXPECT_EQ(c.v.IsZero(), c.zero) << c.name;
  }
}

TEST(ValueLists, LenCapIndexOfSlicesArraysAndStrings) {
  // Length 3 and capacity 5 differ on purpose, so a mix-up of Len and Cap shows in the table.
  rt::Slice<rt::Int> s = rt::Slice<rt::Int>::Make(3, 5);
  s[1] = 20;
  std::array<rt::Int, 3> a{1, 20, 3};
  // The second character takes two bytes, C3 A9, so the length is 6 for five characters and
  // Index(1) gives the single byte 0xC3, not a character.
  std::string text = "h\xC3\xA9llo";
  struct Case {
    const char* name;
    rt::Value v;
    std::size_t len;
    std::size_t cap;  // 0: no capacity
    rt::Any at1;
    bool settable;  // whether Index(1) can be set
  };
  // Whether an element can be set depends on where it lives. Slice elements sit in a shared buffer
  // and stay settable even through a copied slice, while the elements of a copied array belong to
  // the copy and are not. Sub(1) of the 3/5 slice has length 2 and capacity 4, and its Index(1) is
  // s[2], still 0.
  const Case cases[] = {
      {"slice", V(&s), 3, 5, rt::Int(20), true},
      {"slice copy: elements are shared and settable", rt::Value::Of(s), 3, 5, rt::Int(20), true},
      {"sub-slice", rt::Value::Of(s.Sub(1)), 2, 4, rt::Int(0), true},
      {"array", V(&a), 3, 3, rt::Int(20), true},
      {"array copy", rt::Value::Of(a), 3, 3, rt::Int(20), false},
      {"text: bytes", V(&text), 6, 0, static_cast<std::uint8_t>(0xC3), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.v.Len(), c.len) << c.name;
    // A string has no capacity and Cap panics on it, so its row carries 0 and skips the call.
    if (c.cap) {
      EXPECT_EQ(c.v.Cap(), c.cap) << c.name;
    }
    const rt::Value e = c.v.Index(1);
    EXPECT_EQ(e.Interface(), c.at1) << c.name;
    EXPECT_EQ(e.CanSet(), c.settable) << c.name;
  }
  // These writes come after the loop because the slice rows view the same buffer and expect its
  // original elements. Afterwards s holds 6, 20, 7.
  V(&s).Index(2).SetInt(7);
  rt::Value::Of(s).Index(0).SetInt(6);  // the copy shares the buffer
  EXPECT_EQ(s.ToVector(), (std::vector<rt::Int>{6, 20, 7}));
  V(&a).Index(0).SetInt(9);
  EXPECT_EQ(a[0], 9);
  EXPECT_EQ(V(&text).Index(1).addr(), &text[1]);  // read in place
  rt::Map<std::string, rt::Int> m{{"a", 1}, {"b", 2}};
  EXPECT_EQ(V(&m).Len(), 2u);
}

TEST(ValueRecords, FieldsAndWhatMaySeeOrSetThem) {
  Rec r{};
  // Must precede the copy taken below: the copied record then carries this same pointer, which the
  // pointee row and the last check rely on.
  r.P = rt::New<Inner>();
  const rt::Value v = V(&r);
  // Stops the test if the layout changed, since the checks below use fixed field indexes.
  ASSERT_EQ(v.NumField(), 9u);
  EXPECT_EQ(v.FieldInfo(2).name, "inner");
  EXPECT_EQ(v.Field(1).type(), rt::TypeOf<Inner>());
  EXPECT_EQ(v.Field(1).addr(), &r.In);
  EXPECT_EQ(v.FieldByName("List").addr(), &r.List);
  // A name that is not found gives an invalid Value rather than a panic, so callers have to test
  // IsValid.
  EXPECT_FALSE(v.FieldByName("Absent").IsValid());

  struct Case {
    const char* path;
    rt::Value v;
    bool can_set;
    bool can_interface;
  };
  const rt::Value copy = rt::Value::Of(r);
  // Restrictions are inherited along a path: N is exported, but reached through inner it can be
  // neither set nor handed out. A record copy loses settability while its exported fields can
  // still be handed out. Following a pointer starts afresh for settability, because the pointee is
  // not part of the copy.
  const Case cases[] = {
      {"exported field", v.FieldByName("Name"), true, true},
      {"field of a copy", copy.FieldByName("Name"), false, true},
      {"unexported field", v.FieldByName("inner"), false, false},
      {"exported field of an unexported one", v.FieldByName("inner").FieldByName("N"), false, false},
      {"unexported field of an exported one", v.FieldByName("In").FieldByName("hidden"), false, false},
      {"exported field of an exported one", v.FieldByName("In").FieldByName("N"), true, true},
      {"pointee in a copy", copy.FieldByName("P").Elem().FieldByName("N"), true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.v.CanSet(), c.can_set) << c.path;
    EXPECT_EQ(c.v.CanInterface(), c.can_interface) << c.path;
  }
  // Written on the record after v was made, and still seen through v, because v views r and holds
  // no snapshot.
  r.inner.hidden = "secret";
  EXPECT_EQ(v.FieldByName("inner").FieldByName("hidden").Str(), "secret");  // read-only still reads
  v.FieldByName("In").FieldByName("N").SetInt(4);
  copy.FieldByName("P").Elem().FieldByName("N").SetInt(5);
  EXPECT_EQ(r.In.N, 4);
  EXPECT_EQ(r.P->N, 5);  // the copy's pointer points at the same record
}

TEST(ValueElem, OfPointersAndInterfaces) {
  rt::Ptr<Inner> p = rt::New<Inner>();
  rt::Ptr<Inner> nil_p;
  Rec large{};
  large.Name = "large";
  rt::Any small = 5, big = large, nil_any;
  rt::error err = rt::NewError("boom"), nil_err;
  Rec r{};
  // Assigned directly because a Value reached through this unexported field would refuse to be
  // set.
  r.held = 7;
  struct Case {
    const char* name;
    rt::Value v;
    const void* addr;  // where the result is; null: invalid
    bool can_set;
    bool can_interface;
  };
  // Elem of a pointer gives a settable view of the pointee, while Elem of an interface gives a
  // read-only view of what it holds, whether that lies inside the interface or in a block of its
  // own. A nil of either sort gives an invalid Value, and what is held under an unexported field
  // still cannot be handed out.
  const Case cases[] = {
      {"pointer", V(&p).Elem(), p.get(), true, true},
      {"nil pointer", V(&nil_p).Elem(), nullptr, false, false},
      {"interface, held in place", V(&small).Elem(), small.data(), false, true},
      {"interface, held in a shared block", V(&big).Elem(), big.data(), false, true},
      {"nil interface", V(&nil_any).Elem(), nullptr, false, false},
      {"error", V(&err).Elem(), &err, false, true},
      {"nil error", V(&nil_err).Elem(), nullptr, false, false},
      {"interface in an unexported field", V(&r).FieldByName("held").Elem(), r.held.data(), false, false},
  };
  for (const Case& c : cases) {
    // The null address doubles as the mark for an invalid result, so one column drives both this
    // check and the next.
    EXPECT_EQ(c.v.IsValid(), c.addr != nullptr) << c.name;
    EXPECT_EQ(c.v.addr(), c.addr) << c.name;
    EXPECT_EQ(c.v.CanSet(), c.can_set) << c.name;
    EXPECT_EQ(c.v.CanInterface(), c.can_interface) << c.name;
  }
  EXPECT_EQ(V(&small).Elem().Int(), 5);
  EXPECT_EQ(V(&big).Elem().FieldByName("Name").Str(), "large");
  EXPECT_EQ(V(&err).Elem().type()->name, "*errors.errorString");
  // A round trip: the error's concrete value goes out through Interface and comes back from
  // AsError as an equal error.
  EXPECT_EQ(V(&err).Elem().Interface().AsError(), err);
  EXPECT_EQ(V(&r).FieldByName("held").Elem().Int(), 7);
}

TEST(ValueMaps, KeysIndexSetDeleteAndRange) {
  rt::Map<std::string, rt::Int> m{{"a", 1}, {"b", 2}};
  const rt::Value v = V(&m);
  std::string a = "a", absent = "z";
  const rt::Value found = v.MapIndex(V(&a));
  EXPECT_EQ(found.Int(), 1);
  EXPECT_EQ(found.addr(), m.Find("a"));  // a view of the entry, not a copy
  // An entry cannot be written through the view; a change has to go through SetMapIndex, as in Go.
  EXPECT_FALSE(found.CanSet());
  EXPECT_TRUE(found.CanInterface());
  EXPECT_FALSE(v.MapIndex(V(&absent)).IsValid());
  rt::Map<std::string, rt::Int> nil_map;
  // Looking a key up in a nil map gives the same invalid result as an absent key in a real one.
  EXPECT_FALSE(V(&nil_map).MapIndex(V(&a)).IsValid());

  std::vector<std::string> keys;
  for (const rt::Value& k : v.MapKeys()) keys.push_back(k.Str());
  // Sorted before comparing, so the check does not depend on the order in which MapKeys yields the
  // keys.
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "b"}));

  // The second argument chooses the action: a valid Value adds or replaces an entry, an invalid
  // one deletes it. Starting from a=1 and b=2, the three calls on v leave a=10 and c=3.
  v.SetMapIndex(rt::Value::Of("c"), rt::Value::Of(3));  // added
  v.SetMapIndex(V(&a), rt::Value::Of(10));               // replaced
  v.SetMapIndex(rt::Value::Of("b"), rt::Value());        // deleted
  V(&nil_map).SetMapIndex(V(&a), rt::Value());           // deleting from nil does nothing
  EXPECT_EQ(m, (rt::Map<std::string, rt::Int>{{"a", 10}, {"c", 3}}));

  rt::Int sum = 0;
  // The callback gets views, so the address of an element equals what Find returns for its key.
  // Returning true asks for the next entry; 10 + 3 makes the sum 13.
  v.MapRange([&](const rt::Value& k, const rt::Value& e) {
    EXPECT_EQ(e.addr(), m.Find(k.Str()));
    sum += e.Int();
    return true;
  });
  EXPECT_EQ(sum, 13);
  int visits = 0;
  // The first call raises visits to 1, and 1 < 1 is false, so the range has to stop there although
  // the map holds two entries.
  v.MapRange([&](const rt::Value&, const rt::Value&) { return ++visits < 1; });
  EXPECT_EQ(visits, 1);

  // A map of interfaces takes keys and values of any type.
  rt::Map<rt::Any, rt::Any> any_map = rt::Map<rt::Any, rt::Any>::Make();
  V(&any_map).SetMapIndex(rt::Value::Of("k"), rt::Value::Of(4));
  EXPECT_EQ(any_map.Get("k"), rt::Any(4));
  // The entry read back is itself an interface, so Elem is needed to reach the int inside it.
  EXPECT_EQ(V(&any_map).MapIndex(rt::Value::Of("k")).Elem().Int(), 4);
}

TEST(ValueWrites, SetZeroMakeAppendSetLenMakeMapAllocPtr) {
  Rec r{};
  r.Name = "x";
  r.In.N = 3;
  const rt::Value v = V(&r);
  v.FieldByName("Name").Set(rt::Value::Of("y"));
  // The target is an interface and the source an int, so Set has to wrap the value instead of
  // requiring equal types.
  v.FieldByName("Held").Set(rt::Value::Of(rt::Int(8)));  // into an interface
  EXPECT_EQ(r.Name, "y");
  EXPECT_EQ(r.Held, rt::Any(8));
  v.FieldByName("In").SetZero();
  EXPECT_EQ(r.In.N, 0);

  const rt::Value list = v.FieldByName("List");
  // list views the field r.List, so the new slice, its appended element and its changed lengths
  // show up in r. The appended 9 lands at index 2, within the capacity of 5.
  list.MakeSlice(2, 5);
  EXPECT_FALSE(r.List.IsNil());
  EXPECT_EQ(r.List.Len(), 2u);
  EXPECT_EQ(r.List.Cap(), 5u);
  list.Append(rt::Value::Of(rt::Int(9)));
  EXPECT_EQ(r.List.ToVector(), (std::vector<rt::Int>{0, 0, 9}));
  // Shortening leaves the elements past the new length in the buffer. Growing back to 3, within
  // the capacity, uncovers the 9 at index 2 again.
  list.SetLen(1);
  list.SetLen(3);  // the same buffer again
  EXPECT_EQ(r.List[2], 9);

  rt::AnyList anys;
  V(&anys).Append(rt::Value::Of("s"));  // into a list of interfaces
  EXPECT_EQ(anys.ToVector(), (std::vector<rt::Any>{"s"}));

  const rt::Value m = v.FieldByName("M");
  // Turns the nil map in the field into an empty one that is no longer nil, the distinction that
  // ValueNilAndZero draws.
  m.MakeMap();
  EXPECT_FALSE(r.M.IsNil());
  EXPECT_EQ(r.M.Len(), 0u);

  const rt::Value p = v.FieldByName("P");
  // Elem of the field's nil pointer would be invalid, so the pointee has to be allocated before N
  // can be set through it.
  p.AllocPtr();
  ASSERT_FALSE(r.P.IsNil());
  p.Elem().FieldByName("N").SetInt(6);
  EXPECT_EQ(r.P->N, 6);
}

TEST(ValueInterface, CopiesTheValue) {
  Inner in{};
  in.N = 2;
  rt::Any held = std::string("s");
  struct Case {
    const char* name;
    rt::Value v;
    rt::Any want;
  };
  // An interface gives the string it holds, not an interface wrapped in another, and an invalid
  // Value gives a nil interface where other calls, such as Float, panic.
  const Case cases[] = {
      {"record", V(&in), in},
      {"field", V(&in).FieldByName("N"), rt::Int(2)},
      {"interface: the held value", V(&held), std::string("s")},
      {"invalid: nil", rt::Value(), rt::Any()},
  };
  for (const Case& c : cases) EXPECT_EQ(c.v.Interface(), c.want) << c.name;
  // Taken before in.N changes to 3, so a result that still referred to the variable would show 3
  // and not 2.
  const rt::Any copy = V(&in).Interface();
  in.N = 3;
  EXPECT_EQ(copy.As<Inner>()->N, 2);
}

TEST(ValueConvert, NumbersTextAndNamedTypes) {
  // Floats near 2^60 lie 2^37 apart, so this number is just past the midpoint and must round up to
  // 2^60 + 2^37, which is 1152921642045800448. Going through a double first would drop the final
  // 1, leave an exact tie and round down to 2^60.
  std::int64_t needs_one_rounding = (std::int64_t{1} << 60) + (std::int64_t{1} << 36) + 1;
  struct Case {
    const char* name;
    rt::Any from;
    const rt::Type* to;
    rt::Any want;  // nil: no conversion
  };
  // Small targets are reached through a wider integer: 300.7 becomes 300 and then 44 in eight
  // bits, and 4294967301, which is 2^32 + 5, leaves 5 in 32. NaN gives the minimum of the
  // intermediate integer, whose low bits are 0, hence 0 as an int8. For uint64, 1e19 still fits,
  // while 2e19 gives 2^63. An integer becomes the text of its code point, so 65 is "A", and one
  // that is no valid code point becomes the bytes EF BF BD. Pairs with no conversion give an
  // invalid Value.
  const Case cases[] = {
      {"int to named int", 7, rt::TypeOf<Status>(), Status(7)},
      {"int wraps to int8", 300, rt::TypeOf<signed char>(), static_cast<signed char>(44)},
      {"int64 to uint64", std::int64_t{-1}, rt::TypeOf<std::uint64_t>(), ~std::uint64_t{0}},
      {"uint64 to int", ~std::uint64_t{0}, rt::TypeOf<rt::Int>(), rt::Int(-1)},
      {"float truncates", 2.9, rt::TypeOf<rt::Int>(), rt::Int(2)},
      {"negative float truncates", -2.9, rt::TypeOf<rt::Int>(), rt::Int(-2)},
      {"NaN to int64", kNaN, rt::TypeOf<std::int64_t>(), kMinInt64},
      {"+Inf to int", kInf, rt::TypeOf<rt::Int>(), rt::Int(kMinInt64)},
      {"too large for int64", 1e19, rt::TypeOf<std::int64_t>(), kMinInt64},
      {"NaN to int32", kNaN, rt::TypeOf<rt::Int32>(), rt::Int32(std::numeric_limits<std::int32_t>::min())},
      {"too large for int32", 3e9, rt::TypeOf<rt::Int32>(), rt::Int32(std::numeric_limits<std::int32_t>::min())},
      {"float to int8 through int32", 300.7, rt::TypeOf<signed char>(), static_cast<signed char>(44)},
      {"NaN to int8", kNaN, rt::TypeOf<signed char>(), static_cast<signed char>(0)},
      {"too large for int16", 1e10, rt::TypeOf<short>(), static_cast<short>(0)},
      {"-1 to uint8", -1.0, rt::TypeOf<unsigned char>(), static_cast<unsigned char>(255)},
      {"float to uint16", 40000.5, rt::TypeOf<unsigned short>(), static_cast<unsigned short>(40000)},
      {"float to uint32 through int64", 4294967301.0, rt::TypeOf<rt::Uint32>(), rt::Uint32(5)},
      {"-1 to uint32", -1.0, rt::TypeOf<rt::Uint32>(), rt::Uint32(0xFFFFFFFF)},
      {"-1 to uint64 wraps", -1.0, rt::TypeOf<std::uint64_t>(), ~std::uint64_t{0}},
      {"float above 2^63 to uint64", 1e19, rt::TypeOf<std::uint64_t>(), std::uint64_t{10000000000000000000u}},
      {"too large for uint64", 2e19, rt::TypeOf<std::uint64_t>(), kTwo63},
      {"NaN to uint", kNaN, rt::TypeOf<rt::Uint>(), rt::Uint(kTwo63)},
      {"-Inf to uintptr", -kInf, rt::TypeOf<rt::Uintptr>(), rt::Uintptr(kTwo63)},
      {"int64 rounds once to float32", needs_one_rounding, rt::TypeOf<float>(), 1152921642045800448.0f},
      {"float64 beyond float32", 1e300, rt::TypeOf<float>(), std::numeric_limits<float>::infinity()},
      {"named float to float", Celsius(1.5), rt::TypeOf<double>(), 1.5},
      {"complex128 to complex64", std::complex<double>(0.5, 2), rt::TypeOf<std::complex<float>>(),
       std::complex<float>(0.5f, 2)},
      {"int to text", 65, rt::TypeOf<std::string>(), std::string("A")},
      {"negative int to text", -1, rt::TypeOf<std::string>(), std::string("\xEF\xBF\xBD")},
      {"int beyond the runes to text", std::int64_t{0x110000} + (std::int64_t{1} << 32), rt::TypeOf<std::string>(),
       std::string("\xEF\xBF\xBD")},
      {"surrogate to text", rt::Int32(0xD800), rt::TypeOf<std::string>(), std::string("\xEF\xBF\xBD")},
      {"text to bytes", "h\xC3\xA9", rt::TypeOf<rt::Bytes>(), rt::Bytes{0x68, 0xC3, 0xA9}},
      {"text to runes", "h\xC3\xA9", rt::TypeOf<rt::Slice<rt::Rune>>(), rt::Slice<rt::Rune>{104, 233}},
      {"bytes to text", rt::Bytes{0x68, 0x69}, rt::TypeOf<std::string>(), std::string("hi")},
      {"runes to text", rt::Slice<rt::Rune>{104, -1}, rt::TypeOf<std::string>(), std::string("h\xEF\xBF\xBD")},
      {"named text to text", Text("x"), rt::TypeOf<std::string>(), std::string("x")},
      {"text to named text", "y", rt::TypeOf<Text>(), Text("y")},
      {"record to itself", Inner{}, rt::TypeOf<Inner>(), Inner{}},
      {"text to int", "7", rt::TypeOf<rt::Int>(), nullptr},
      {"float to text", 1.5, rt::TypeOf<std::string>(), nullptr},
      {"bool to int", true, rt::TypeOf<rt::Int>(), nullptr},
      {"record to another", Rec{}, rt::TypeOf<Inner>(), nullptr},
      {"int list to text", rt::Slice<rt::Int>{1}, rt::TypeOf<std::string>(), nullptr},
  };
  // Lists do not compare with ==: the type and Go-syntax text stand for the value.
  const auto typed = [](const rt::Any& a) { return rt::Sprintf("%T(%#v)", a, a); };
  // An impossible conversion needs no branch: its invalid result comes out of Interface as nil and
  // prints the same as the nil in the want column. Printing the type also tells a Status from a
  // plain int.
  for (const Case& c : cases) {
    const rt::Value out = rt::Value::Of(c.from).Convert(c.to);
    EXPECT_EQ(typed(out.Interface()), typed(c.want)) << c.name;
  }
  Inner in{};
  // Converting to the same type still has to make a fresh, settable copy; handing back a view
  // would let writes to the result change the source.
  const rt::Value copy = V(&in).Convert(rt::TypeOf<Inner>());
  EXPECT_NE(copy.addr(), &in);
  EXPECT_TRUE(copy.CanSet());
}

TEST(ValuePointer, IsTheIdentityOfWhatIsReferred) {
  rt::Ptr<rt::Int> p = rt::New<rt::Int>(), same = p, other = rt::New<rt::Int>(), nil;
  rt::Slice<rt::Int> s{1, 2, 3};
  // Shares the buffer of s but starts one element later. A slice is identified by its first
  // element, so its Pointer is s.data() + 1 and differs from that of s.
  rt::Slice<rt::Int> tail = s.Sub(1);
  rt::Map<std::string, rt::Int> m = rt::Map<std::string, rt::Int>::Make(), m2 = m;
  EXPECT_EQ(V(&p).Pointer(), p.get());
  EXPECT_EQ(V(&p).Pointer(), V(&same).Pointer());
  EXPECT_NE(V(&p).Pointer(), V(&other).Pointer());
  EXPECT_EQ(V(&nil).Pointer(), nullptr);
  EXPECT_EQ(V(&s).Pointer(), s.data());
  EXPECT_EQ(V(&tail).Pointer(), s.data() + 1);
  EXPECT_EQ(V(&m).Pointer(), V(&m2).Pointer());
}

TEST(ValueLifetime, AReachedValueOutlivesItsRootWithTheRootsOwner) {
  Rec r{};
  r.Name = "kept";
  rt::Value name;
  {
    // root owns a copy of r that would end with this block. WithOwner ties the reached field to
    // that copy, which is why name can still be read after the closing brace.
    const rt::Value root = rt::Value::Of(r);
    name = root.FieldByName("Name").WithOwner(root);
  }
  EXPECT_EQ(name.Str(), "kept");  // the root's copy is still alive
  const rt::Value borrowed = V(&r).FieldByName("Name").WithOwner(V(&r));
  EXPECT_EQ(borrowed.addr(), &r.Name);  // a borrowed root has nothing to hold
}

TEST(ValueMisuse, PanicsWithReflectsTexts) {
  Rec r{};
  std::string text = "s";
  rt::Int n = 1;
  rt::Slice<rt::Int> list;
  rt::Map<std::string, rt::Int> m = rt::Map<std::string, rt::Int>::Make();
  const rt::Value copy = rt::Value::Of(n);
  struct Case {
    std::function<void()> call;
    const char* text;
  };
  // A wrong kind is reported with the method and kind, an invalid receiver as "zero Value". An
  // unexported field cannot even serve as the source of a Set. The field m is a nil map, yet the
  // expected text is about access, so that check has to come before one on the map.
  const Case cases[] = {
      {[&] { (void)V(&text).Int(); }, "reflect: call of reflect.Value.Int on string Value"},
      {[&] { (void)V(&n).Uint(); }, "reflect: call of reflect.Value.Uint on int Value"},
      {[&] { (void)rt::Value().Float(); }, "reflect: call of reflect.Value.Float on zero Value"},
      {[&] { (void)V(&n).Bool(); }, "reflect: call of reflect.Value.Bool on int Value"},
      {[&] { (void)V(&n).Complex(); }, "reflect: call of reflect.Value.Complex on int Value"},
      {[&] { (void)V(&n).Str(); }, "reflect: call of reflect.Value.Str on int Value"},
      {[&] { (void)V(&n).Len(); }, "reflect: call of reflect.Value.Len on int Value"},
      {[&] { (void)V(&text).Cap(); }, "reflect: call of reflect.Value.Cap on string Value"},
      {[&] { (void)V(&m).Index(0); }, "reflect: call of reflect.Value.Index on map Value"},
      {[&] { (void)V(&list).Field(0); }, "reflect: call of reflect.Value.Field on slice Value"},
      {[&] { (void)V(&r).Field(99); }, "reflect: Field index out of range"},
      {[&] { (void)V(&r).FieldByName("P").NumField(); }, "reflect: call of reflect.Value.NumField on ptr Value"},
      {[&] { (void)V(&n).Elem(); }, "reflect: call of reflect.Value.Elem on int Value"},
      {[&] { (void)V(&list).MapIndex(V(&n)); }, "reflect: call of reflect.Value.MapIndex on slice Value"},
      {[&] { (void)V(&m).MapIndex(V(&n)); },
       "reflect.Value.MapIndex: value of type int is not assignable to type string"},
      {[&] { (void)V(&n).Pointer(); }, "reflect: call of reflect.Value.Pointer on int Value"},
      {[&] { copy.SetInt(2); }, "reflect: reflect.Value.SetInt using unaddressable value"},
      {[&] { V(&r).FieldByName("inner").FieldByName("hidden").SetString("x"); },
       "reflect: reflect.Value.SetString using value obtained using unexported field"},
      {[&] { V(&text).SetInt(1); }, "reflect: call of reflect.Value.SetInt on string Value"},
      {[&] { rt::Value().SetInt(1); }, "reflect: call of reflect.Value.SetInt on zero Value"},
      {[&] { V(&n).Set(V(&text)); }, "reflect.Set: value of type string is not assignable to type int"},
      {[&] { V(&text).Set(V(&r).FieldByName("inner").FieldByName("hidden")); },
       "reflect: reflect.Value.Set using value obtained using unexported field"},
      {[&] { V(&n).Set(rt::Value()); }, "reflect: call of reflect.Value.Set on zero Value"},
      {[&] { (void)V(&r).FieldByName("inner").Interface(); },
       "reflect.Value.Interface: cannot return value obtained from unexported field or method"},
      {[&] { V(&r).FieldByName("m").SetMapIndex(V(&text), V(&n)); },
       "reflect: reflect.Value.SetMapIndex using value obtained using unexported field"},
      {[&] { V(&m).SetMapIndex(V(&text), V(&text)); },
       "reflect.Value.SetMapIndex: value of type string is not assignable to type int"},
      {[&] { V(&list).Append(V(&text)); }, "reflect.Append: value of type string is not assignable to type int"},
      {[&] { rt::Value::Of(list).MakeSlice(1, 1); }, "reflect: reflect.Value.MakeSlice using unaddressable value"},
      {[&] { rt::Value::Zero(rt::NewError("e")->GoType()).AllocPtr(); },
       "reflect: cannot allocate a value of type *errors.errorString"},
  };
  // The whole text is compared, so rewording a panic, or renaming a method or type that appears in
  // one, breaks the matching row.
  for (const Case& c : cases) EXPECT_EQ(PanicText(c.call), c.text);
}

}  // namespace
}  // namespace valuetest
