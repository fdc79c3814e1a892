/*
 * Triggers each fault through the handles (Slice, Map, Ptr, Any) and through Value, where such a
 * path is listed, and expects the same text and Go type from both. A table pairs the two calls
 * with the expected strings, and PanicOf turns a thrown Panic back into the value it carries.
 * Separate tests cover conversions between types that print alike and an extraction that succeeds.
 */
#include "internal/rt/runtime_error.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "internal/rt/rt.h"

namespace rttest {
namespace {

// The slice field makes the record uncomparable, and String gives its pointer type a method that
// can be called on nil.
struct Listed {
  YX_RECORD(Listed, "example.com/app/model");
  YX_FIELD(List, "", rt::Slice<rt::Int>);
  std::string String() const { return "listed"; }
};

}  // namespace

// Three record types that print alike: two of one package, one of another.
namespace a {
struct Twin {
  YX_RECORD(Twin, "example.com/a/model");
};
}  // namespace a
namespace b {
struct Twin {
  YX_RECORD(Twin, "example.com/b/model");
};
}  // namespace b
namespace c {
// Shares its package path with a::Twin, so the two differ only in being separate C++ types.
struct Twin {
  YX_RECORD(Twin, "example.com/a/model");
};
}  // namespace c

namespace {

// The value a call panics with; nil (and a failure) when it returns.
rt::Any PanicOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const rt::Panic& p) {
    return p.value();
  }
  // ADD_FAILURE records the failure without leaving the function, so the caller still needs a
  // value back.
  ADD_FAILURE() << "no panic";
  return rt::Any();
}

TEST(RuntimeError, EachFaultPanicsWithGosTextWhicheverPathReachesIt) {
  rt::Slice<rt::Int> three{1, 2, 3};
  // Length 2 and capacity 4: an upper bound of 7 breaks the capacity check, while Sub(3, 2) stays
  // within capacity and breaks only the order of the bounds.
  rt::Slice<rt::Int> cap4 = rt::Slice<rt::Int>::Make(2, 4);
  std::array<rt::Int, 3> array{};
  std::string text = "abc";
  // A default-made map is nil and panics on a write. The one below comes from Make, so a write to
  // it gets as far as hashing the key.
  rt::Map<std::string, rt::Int> nil_map;
  rt::Map<rt::Any, rt::Int> any_keys = rt::Map<rt::Any, rt::Int>::Make();
  rt::Ptr<Listed> nil_ptr;
  Listed listed{};
  const rt::Any str = "x";
  const rt::Any nil{};

  // Wraps the variable itself, so the value path works on the same object as the handle path.
  const auto v = [](auto* p) { return rt::Value::AddrOf(p); };
  struct Case {
    const char* fault;
    std::function<void()> handle;  // through rt::Slice, rt::Map, rt::Ptr or rt::Any
    std::function<void()> value;   // through rt::Value; empty when no path leads there
    const char* text;
    const char* go_type;
  };
  // The lambdas capture the locals by reference and run in the loop below, so those locals must
  // outlive it. Sub(5) gives no upper bound and gets the length, 3, hence its text [5:3].
  const Case cases[] = {
      {"slice index", [&] { (void)three[5]; }, [&] { (void)v(&three).Index(5); },
       "runtime error: index out of range [5] with length 3", "runtime.boundsError"},
      {"array index", nullptr, [&] { (void)v(&array).Index(3); },
       "runtime error: index out of range [3] with length 3", "runtime.boundsError"},
      {"string index", nullptr, [&] { (void)v(&text).Index(7); },
       "runtime error: index out of range [7] with length 3", "runtime.boundsError"},
      {"slice past capacity", [&] { (void)cap4.Sub(1, 7); }, [&] { v(&cap4).SetLen(7); },
       "runtime error: slice bounds out of range [:7] with capacity 4", "runtime.boundsError"},
      {"slice low past length", [&] { (void)three.Sub(5); }, nullptr,
       "runtime error: slice bounds out of range [5:3]", "runtime.boundsError"},
      {"slice low past high", [&] { (void)cap4.Sub(3, 2); }, nullptr,
       "runtime error: slice bounds out of range [3:2]", "runtime.boundsError"},
      {"nil map write", [&] { nil_map.Set("k", 1); },
       [&] { v(&nil_map).SetMapIndex(rt::Value::Of("k"), rt::Value::Of(1)); }, "assignment to entry in nil map",
       "runtime.plainError"},
      {"nil dereference", [&] { (void)*nil_ptr; },
       [&] {
         // p.addr() is the address of the pointer variable and not null; the fault arises inside
         // the hook, when it dereferences the nil Ptr.
         const rt::Value p = v(&nil_ptr);  // a method of the pointer type called on nil
         (void)p.type()->hooks.String(p.addr());
       },
       "runtime error: invalid memory address or nil pointer dereference", "runtime.errorString"},
      {"nil member access", [&] { (void)nil_ptr->List; }, nullptr,
       "runtime error: invalid memory address or nil pointer dereference", "runtime.errorString"},
      {"interface conversion", [&] { (void)str.Get<rt::Int>(); }, nullptr,
       "interface conversion: interface {} is string, not int", "*runtime.TypeAssertionError"},
      {"nil interface conversion", [&] { (void)nil.Get<rt::Int>(); }, nullptr,
       "interface conversion: interface {} is nil, not int", "*runtime.TypeAssertionError"},
      {"uncomparable", [&] { (void)(rt::Any(three) == rt::Any(three)); },
       [&] {
         // Even a record compared with itself panics, and the text names the field's type, []int,
         // not Listed.
         const rt::Value r = v(&listed);
         (void)r.type()->equal(r.addr(), r.addr());
       },
       "runtime error: comparing uncomparable type []int", "runtime.errorString"},
      {"unhashable key", [&] { any_keys.Set(three, 1); },
       [&] { v(&any_keys).SetMapIndex(v(&three), rt::Value::Of(1)); },
       "runtime error: hash of unhashable type []int", "runtime.errorString"},
  };
  for (const Case& c : cases) {
    for (const auto* path : {&c.handle, &c.value}) {
      // Calling an empty std::function would throw std::bad_function_call, which PanicOf does not
      // catch.
      if (!*path) continue;
      // Names the fault and the path in a failure message, since both paths share the checks
      // below.
      SCOPED_TRACE(std::string(c.fault) + (path == &c.handle ? " (handle)" : " (value)"));
      const rt::Any panic = PanicOf(*path);
      const rt::error err = panic.AsError();
      // Ends the test when the panic value is no error, because the next line dereferences err.
      ASSERT_TRUE(err);
      EXPECT_EQ(err->Error(), c.text);
      EXPECT_NE(err.As<rt::RuntimeError>(), nullptr);
      EXPECT_EQ(rt::Sprintf("%T", panic), c.go_type);
      EXPECT_EQ(rt::Sprintf("%v", panic), c.text);
    }
  }
}

TEST(RuntimeError, ConversionBetweenTypesOfOneNameSaysWhyTheyDiffer) {
  const rt::Any twin = a::Twin{};
  // Both types print as model.Twin; the paths example.com/a/model and example.com/b/model differ,
  // which selects the first explanation.
  EXPECT_EQ(PanicOf([&] { (void)twin.Get<b::Twin>(); }).AsError()->Error(),
            "interface conversion: interface {} is model.Twin, not model.Twin (types from different packages)");
  EXPECT_EQ(PanicOf([&] { (void)twin.Get<c::Twin>(); }).AsError()->Error(),
            "interface conversion: interface {} is model.Twin, not model.Twin (types from different scopes)");
}

TEST(RuntimeError, CheckedExtractionGivesTheValue) {
  const rt::Any a = std::string("x");
  EXPECT_EQ(a.Get<std::string>(), "x");
  // Get refers to the value inside the Any, at the address As gives, and makes no copy.
  EXPECT_EQ(&a.Get<std::string>(), a.As<std::string>());
}

}  // namespace
}  // namespace rttest
