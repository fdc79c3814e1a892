/*
 * Checks how method tables are built, searched and called, using small types that set up cases of
 * embedding, receivers and signatures. The YX_METHOD declarations feed BuildMethodTable when a
 * type's table is first asked for, and the tests read the result through Methods, Method and
 * MethodByName. Calls then take one of two routes: Method::Call with arguments boxed in Any, or
 * FindMethod with a signature fixed at compile time. Either way the receiver is the address of a
 * value of the type whose table was searched, so a method from a pointer type's table takes the
 * address of the rt::Ptr itself.
 */
#include "internal/rt/method.h"

#include <gtest/gtest.h>

#include "internal/testutil/testutil.h"

#include <functional>
#include <string>
#include <vector>

#include "internal/rt/context.h"
#include "internal/rt/panic.h"

namespace methodtest {

// Has one method of each receiver kind, since constness decides it: the const Get is in the sets
// of Counter and its pointer, the non-const Add only in the pointer's. The embedding types below
// reuse the pair to show which of the two gets promoted.
struct Counter {
  YX_RECORD(Counter, "example.com/app/model");
  YX_FIELD(N, "", rt::Int);
  rt::Int Get() const { return N; }
  YX_METHOD(Get);
  void Add(rt::Int d) { N += d; }
  YX_METHOD(Add);
};

struct Outer {
  YX_RECORD(Outer, "example.com/app/model");
  YX_EMBED(Counter, "", ::methodtest::Counter);
  std::string Name() const { return "outer"; }
  YX_METHOD(Name);
};

// Embedding by pointer marks the Counter entry as indirect, so Add counts even in the method set
// of a plain ViaPointer. The path step also carries the pointer's operations, which is where a nil
// embedded pointer is caught during a call.
struct ViaPointer {
  YX_RECORD(ViaPointer, "example.com/app/model");
  YX_EMBED(Counter, "", rt::Ptr<::methodtest::Counter>);
};

struct Left {
  YX_RECORD(Left, "example.com/app/model");
  std::string Side() const { return "left"; }
  YX_METHOD(Side);
};
struct Right {
  YX_RECORD(Right, "example.com/app/model");
  std::string Side() const { return "right"; }
  YX_METHOD(Side);
};
struct Deeper {
  YX_RECORD(Deeper, "example.com/app/model");
  YX_EMBED(Right, "", ::methodtest::Right);
};
// Side ties at depth 1, and the tie also hides the deeper Side of Deeper.
struct Tied {
  YX_RECORD(Tied, "example.com/app/model");
  YX_EMBED(Left, "", ::methodtest::Left);
  YX_EMBED(Right, "", ::methodtest::Right);
  // Deeper brings Right in again at depth 2, but Right was already seen at depth 1, so the table
  // builder skips it there. The tie has by then left Side decided without a method.
  YX_EMBED(Deeper, "", ::methodtest::Deeper);
};
// Side occurs at depth 1 in Left and at depth 2 in Right through Deeper. The shallower one is
// decided first and stays, whatever the order of the embedded fields.
struct Shallow {
  YX_RECORD(Shallow, "example.com/app/model");
  YX_EMBED(Deeper, "", ::methodtest::Deeper);
  YX_EMBED(Left, "", ::methodtest::Left);
};
// A field hides the method of the same name further down.
struct Hiding {
  YX_RECORD(Hiding, "example.com/app/model");
  YX_EMBED(Counter, "", ::methodtest::Counter);
  // At depth 0 this name is recorded as decided with no method, so Counter's Get at depth 1 can't
  // take the entry. Add is unaffected and still reaches the pointer type's set.
  YX_FIELD(Get, "", rt::Int);
};

// A named type that is not a struct: the table builder takes its declared methods at depth 0 and
// looks for no embedded fields.
struct Level : rt::Named<rt::Int> {
  YX_NAMED_TYPE("Level", "example.com/app/model");
  std::string Label() const { return v > 1 ? "high" : "low"; }
  YX_METHOD(Label);
  void Raise() { ++v; }
  YX_METHOD(Raise);
};

struct cBuildInput {
  YX_RECORD(cBuildInput, "main");
  YX_FIELD(Name, "", std::string);
};
struct cBuildOutput {
  YX_RECORD(cBuildOutput, "main");
  YX_FIELD(Text, "", std::string);
};
struct cBuild {
  YX_RECORD(cBuild, "main");
  YX_FIELD(Calls, "", rt::Int);
  rt::Result<rt::Ptr<cBuildOutput>> Index(const rt::Context& ctx, cBuildInput in) {
    // Counted before the input is checked, so a call that returns an error still adds one.
    ++Calls;
    if (in.Name.empty()) return {nullptr, rt::NewError("no name")};
    return {rt::New<cBuildOutput>(cBuildOutput{"built " + in.Name}), nullptr};
  }
  YX_METHOD(Index);
  rt::error Close() const { return nullptr; }
  YX_METHOD(Close);
  rt::Any Pick(rt::Any v, const rt::Strings& names, rt::error err) const { return names.Len() ? v : rt::Any(err); }
  YX_METHOD(Pick);
};

// Declared out of order on purpose, as the table sorts by name. LongName fills the 8-byte name
// prefix exactly, so it ties there with LongNameA and LongNameB and the whole names must be
// compared. B_ sorts before Ba because '_' (0x5F) is below 'a' (0x61).
struct Mixed {
  YX_RECORD(Mixed, "example.com/app/model");
  void Zed() const {}
  YX_METHOD(Zed);
  void Alpha() const {}
  YX_METHOD(Alpha);
  void B_() const {}
  YX_METHOD(B_);
  void Ba() const {}
  YX_METHOD(Ba);
  void B() const {}
  YX_METHOD(B);
  void LongNameB() const {}
  YX_METHOD(LongNameB);
  void LongNameA() const {}
  YX_METHOD(LongNameA);
  void LongName() const {}
  YX_METHOD(LongName);
};

// Keeps the table's order, so comparing with a list checks the sorting as well as the membership.
std::vector<std::string> Names(const rt::Type* t) {
  std::vector<std::string> names;
  for (const rt::Method& m : t->Methods()) names.emplace_back(m.name);
  return names;
}

using NameList = std::vector<std::string>;

using testutil::PanicText;

TEST(Methods, MethodSetsFollowGo) {
  struct Case {
    const rt::Type* type;
    NameList names;
  };
  const Case cases[] = {
      {rt::TypeOf<Counter>(), {"Get"}},  // a pointer receiver is only *T's
      {rt::TypeOf<rt::Ptr<Counter>>(), {"Add", "Get"}},
      {rt::TypeOf<Outer>(), {"Get", "Name"}},
      {rt::TypeOf<rt::Ptr<Outer>>(), {"Add", "Get", "Name"}},
      {rt::TypeOf<ViaPointer>(), {"Add", "Get"}},  // through an embedded pointer
      {rt::TypeOf<Tied>(), {}},
      {rt::TypeOf<Shallow>(), {"Side"}},
      {rt::TypeOf<Hiding>(), {}},
      {rt::TypeOf<rt::Ptr<Hiding>>(), {"Add"}},
      {rt::TypeOf<Level>(), {"Label"}},
      {rt::TypeOf<rt::Ptr<Level>>(), {"Label", "Raise"}},
      {rt::TypeOf<cBuild>(), {"Close", "Pick"}},
      {rt::TypeOf<rt::Ptr<cBuild>>(), {"Close", "Index", "Pick"}},
      {rt::TypeOf<rt::Int>(), {}},
      {rt::TypeOf<rt::Ptr<rt::Ptr<Counter>>>(), {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Names(c.type), c.names) << c.type->name;
    EXPECT_EQ(c.type->NumMethod(), c.names.size()) << c.type->name;
  }
  const rt::Type* t = rt::TypeOf<rt::Ptr<Outer>>();
  EXPECT_EQ(t->Method(1).name, "Get");
  EXPECT_EQ(t->Method(1).index, 1);
  EXPECT_EQ(t->Method(1).depth, 1);
  EXPECT_TRUE(t->Method(0).pointer_receiver);
  EXPECT_FALSE(t->MethodByName("Name")->pointer_receiver);
  EXPECT_EQ(t->MethodByName("Name")->depth, 0);
  EXPECT_EQ(t->MethodByName("Missing"), nullptr);
  // The set is Add, Get and Name, so 3 is the first index out of range.
  EXPECT_EQ(PanicText([&] { (void)t->Method(3); }), "reflect: Method index out of range");
}

TEST(Methods, NameOrderIsByteWise) {
  const rt::Type* t = rt::TypeOf<Mixed>();
  EXPECT_EQ(Names(t), (NameList{"Alpha", "B", "B_", "Ba", "LongName", "LongNameA", "LongNameB", "Zed"}));
  for (const char* name : {"Alpha", "B", "B_", "LongName", "LongNameA", "LongNameB", "Zed"}) {
    ASSERT_NE(t->MethodByName(name), nullptr) << name;
    EXPECT_EQ(t->MethodByName(name)->name, name);
  }
  // Near misses: LongNameC and LongNameAB share all 8 prefix bytes with real entries and fail only
  // on the full comparison, while LongNam differs in the prefix through its zero padding.
  for (const char* name : {"", "A", "B__", "Bb", "LongNam", "LongNameC", "LongNameAB", "Zz"}) {
    EXPECT_EQ(t->MethodByName(name), nullptr) << name;
  }
}

TEST(Methods, SignaturesPrintAsGo) {
  struct Case {
    const rt::Type* type;
    const char* method;
    const char* signature;
  };
  const Case cases[] = {
      {rt::TypeOf<rt::Ptr<cBuild>>(), "Index", "func(context.Context, main.cBuildInput) (*main.cBuildOutput, error)"},
      {rt::TypeOf<cBuild>(), "Close", "func() error"},
      {rt::TypeOf<cBuild>(), "Pick", "func(interface {}, []string, error) interface {}"},
      {rt::TypeOf<rt::Ptr<Counter>>(), "Add", "func(int)"},
      {rt::TypeOf<Outer>(), "Get", "func() int"},
      {rt::TypeOf<Level>(), "Label", "func() string"},
  };
  for (const auto& c : cases) {
    const rt::Method* m = c.type->MethodByName(c.method);
    ASSERT_NE(m, nullptr) << c.method;
    EXPECT_EQ(m->type->name, c.signature);
    EXPECT_EQ(m->type->kind, rt::Kind::Func);
  }
  const rt::Method* index = rt::TypeOf<rt::Ptr<cBuild>>()->MethodByName("Index");
  // Descriptors are compared by address, so this relies on TypeOf giving one descriptor per type.
  // The const reference to the context is gone: the declaration strips it from the signature.
  EXPECT_EQ(index->type->in, (std::vector<const rt::Type*>{rt::TypeOf<rt::Context>(), rt::TypeOf<cBuildInput>()}));
  EXPECT_EQ(index->type->out, (std::vector<const rt::Type*>{rt::TypeOf<rt::Ptr<cBuildOutput>>(), rt::TypeOf<rt::error>()}));
  EXPECT_EQ(index->type->in[0]->kind, rt::Kind::Interface);
}

TEST(Methods, CallThroughTheTable) {
  Counter c{};
  c.N = 3;
  rt::Slice<rt::Any> got = rt::TypeOf<Counter>()->MethodByName("Get")->Call(&c, {});
  ASSERT_EQ(got.Len(), 1u);
  EXPECT_EQ(*got[0].As<rt::Int>(), 3);

  auto p = rt::New<Outer>();
  EXPECT_EQ(rt::TypeOf<rt::Ptr<Outer>>()->MethodByName("Add")->Call(&p, {rt::Any(4)}).Len(), 0u);
  EXPECT_EQ(p->Counter.N, 4);  // the pointer reaches the embedded field in place

  auto level = rt::New<Level>(Level(1));
  // Raises the value from 1 to 2 in place. Label returns "high" only above 1, so the next check
  // fails if Raise ran on a copy.
  rt::TypeOf<rt::Ptr<Level>>()->MethodByName("Raise")->Call(&level, {});
  EXPECT_EQ(*rt::TypeOf<rt::Ptr<Level>>()->MethodByName("Label")->Call(&level, {})[0].As<std::string>(), "high");

  auto build = rt::New<cBuild>();
  const rt::Method* index = rt::TypeOf<rt::Ptr<cBuild>>()->MethodByName("Index");
  rt::Slice<rt::Any> out = index->Call(&build, {rt::Any(rt::Background()), rt::Any(cBuildInput{"app"})});
  ASSERT_EQ(out.Len(), 2u);
  EXPECT_EQ((*out[0].As<rt::Ptr<cBuildOutput>>())->Text, "built app");
  EXPECT_TRUE(out[1].IsNil());
  out = index->Call(&build, {rt::Any(rt::Background()), rt::Any(cBuildInput{})});
  EXPECT_TRUE(out[0].As<rt::Ptr<cBuildOutput>>()->IsNil());
  EXPECT_EQ(out[1].AsError()->Error(), "no name");
  EXPECT_EQ(build->Calls, 2);

  const rt::Method* pick = rt::TypeOf<cBuild>()->MethodByName("Pick");
  rt::Strings names{"a"};
  // Pick comes from the table of cBuild, not of its pointer, so the receiver is the pointee's
  // address. The empty Any is accepted for the error parameter because an interface can hold nil.
  EXPECT_EQ(*pick->Call(build.get(), {rt::Any("x"), rt::Any(names), rt::Any()})[0].As<std::string>(), "x");
  EXPECT_EQ(pick->Call(build.get(), {rt::Any(1), rt::Any(rt::Strings()), rt::Any(rt::NewError("e"))})[0].AsError()->Error(), "e");
}

TEST(Methods, CallPanicsAsReflectDoes) {
  auto p = rt::New<Counter>();
  const rt::Method* add = rt::TypeOf<rt::Ptr<Counter>>()->MethodByName("Add");
  const rt::Method* pick = rt::TypeOf<cBuild>()->MethodByName("Pick");
  cBuild b{};
  struct Case {
    std::function<void()> call;
    const char* text;
  };
  // Argument types must match exactly, with no conversion even from int64 to int. An empty Any is
  // refused for an int parameter, unlike for an interface one. In the last case the second and
  // third arguments are both wrong, and the panic names the second.
  const Case cases[] = {
      {[&] { add->Call(&p, {rt::Any("5")}); }, "reflect: Call using string as type int"},
      {[&] { add->Call(&p, {rt::Any(std::int64_t{5})}); }, "reflect: Call using int64 as type int"},
      {[&] { add->Call(&p, {rt::Any()}); }, "reflect: Call using zero Value argument"},
      {[&] { add->Call(&p, {}); }, "reflect: Call with too few input arguments"},
      {[&] { add->Call(&p, {rt::Any(1), rt::Any(2)}); }, "reflect: Call with too many input arguments"},
      {[&] { pick->Call(&b, {rt::Any(1), rt::Any(rt::Strings()), rt::Any(1)}); },
       "reflect: Call using int as type error"},
      {[&] { pick->Call(&b, {rt::Any(1), rt::Any(2), rt::Any(3)}); }, "reflect: Call using int as type []string"},
  };
  for (const auto& c : cases) EXPECT_EQ(PanicText(c.call), c.text);
  // The refused calls must panic before Add runs, so the count is still zero. The check at the end
  // of the test, which expects 2, depends on that too.
  EXPECT_EQ(p->N, 0);

  const rt::Type* via = rt::TypeOf<ViaPointer>();
  ViaPointer nil_embedded{};
  // Here the nil pointer is met on the path to the embedded Counter; in the next check it is the
  // receiver itself, followed before any path step.
  EXPECT_EQ(PanicText([&] { via->MethodByName("Get")->Call(&nil_embedded, {}); }),
            "runtime error: invalid memory address or nil pointer dereference");
  rt::Ptr<Counter> nil_counter;
  EXPECT_EQ(PanicText([&] { add->Call(&nil_counter, {rt::Any(1)}); }),
            "runtime error: invalid memory address or nil pointer dereference");
  ViaPointer shared{};
  shared.Counter = p;
  via->MethodByName("Add")->Call(&shared, {rt::Any(2)});
  EXPECT_EQ(p->N, 2);
}

TEST(Methods, FindMethodChecksTheSignature) {
  Outer o{};
  o.Counter.N = 8;
  auto get = rt::FindMethod<rt::Int()>(rt::TypeOf<Outer>(), "Get");
  ASSERT_TRUE(get);
  EXPECT_EQ(get(&o), 8);
  EXPECT_EQ(get.method()->depth, 1);
  // The name matches but the signature doesn't: rt::Int and std::int64_t have different
  // descriptors, so FindMethod gives an empty MethodFunc instead of converting the result.
  EXPECT_FALSE(rt::FindMethod<std::int64_t()>(rt::TypeOf<Outer>(), "Get"));
  EXPECT_FALSE(rt::FindMethod<rt::Int()>(rt::TypeOf<Outer>(), "Add"));  // only *Outer has it
  EXPECT_FALSE(rt::FindMethod<rt::Int()>(rt::TypeOf<std::string>(), "Get"));

  auto add = rt::FindMethod<void(rt::Int)>(rt::TypeOf<rt::Ptr<Outer>>(), "Add");
  ASSERT_TRUE(add);
  auto p = rt::New<Outer>();
  add(&p, 5);
  EXPECT_EQ(p->Counter.N, 5);

  // The signature is spelled with plain rt::Context although Index takes a const reference, since
  // MethodFunc rejects references and const at compile time.
  auto index = rt::FindMethod<rt::Result<rt::Ptr<cBuildOutput>>(rt::Context, cBuildInput)>(
      rt::TypeOf<rt::Ptr<cBuild>>(), "Index");
  ASSERT_TRUE(index);
  auto build = rt::New<cBuild>();
  EXPECT_EQ(index(&build, rt::Background(), cBuildInput{"x"}).value->Text, "built x");
}

TEST(Methods, ContextIsAnInterfaceType) {
  const rt::Type* t = rt::TypeOf<rt::Context>();
  EXPECT_EQ(t->name, "context.Context");
  EXPECT_EQ(t->kind, rt::Kind::Interface);
  rt::Context ctx = rt::WithValue(rt::Background(), rt::Any("k"), rt::Any(1));
  rt::Any held(ctx);
  ASSERT_NE(held.As<rt::Context>(), nullptr);
  EXPECT_EQ(held.As<rt::Context>()->Value(rt::Any("k")), rt::Any(1));
  // Two Any values holding the same context compare equal, while the background context it was
  // derived from does not.
  EXPECT_EQ(held, rt::Any(ctx));
  EXPECT_FALSE(held == rt::Any(rt::Background()));
}

}  // namespace methodtest
