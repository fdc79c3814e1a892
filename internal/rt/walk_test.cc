// A template-style walk over records, embedded fields, maps, lists,
// methods and func values, as the template engine makes it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/rt/map_order.h"
#include "internal/rt/rt.h"

namespace walkmodel {

// Embedded by value in User, so its fields count as one level down. It shares the name Created
// with Audit, at the same depth, to make that name ambiguous there.
struct Base {
  YX_RECORD(Base, "example.com/app/model");
  YX_FIELD(Id, "", rt::Int);
  YX_FIELD(Created, "", std::string);
};

// Embedded in User through a pointer that may be nil. Its Name is hidden by User's own Name, and
// By is the field that can be reached through the pointer alone.
struct Audit {
  YX_RECORD(Audit, "example.com/app/model");
  YX_FIELD(Created, "", std::string);
  YX_FIELD(By, "", std::string);
  YX_FIELD(Name, "", std::string);
};

// The embedded records take places 0 and 1, which the index paths in PromotedFields depend on: {0,
// 0} is Base.Id and {1, 1} is Audit.By.
struct User {
  YX_RECORD(User, "example.com/app/model");
  YX_EMBED(Base, "", ::walkmodel::Base);
  YX_EMBED(Audit, "", rt::Ptr<::walkmodel::Audit>);
  YX_FIELD(Name, "", std::string);
  std::string Greet(const std::string& greeting) const { return greeting + ", " + Name; }
  YX_METHOD(Greet);
  // Changes the record and is not const, so it belongs to the pointer's methods: an addressable
  // User offers it, a copied one does not.
  void Rename(const std::string& to) { Name = to; }
  YX_METHOD(Rename);
  // The Result reaches a reflective caller as two values, the number and the error. A negative
  // factor gives 0 and an error; otherwise the error is nil.
  rt::Result<rt::Int> Score(rt::Int factor) const {
    if (factor < 0) return {0, rt::NewError("negative factor")};
    return {Base.Id * factor, nullptr};
  }
  YX_METHOD(Score);
};

struct Page {
  YX_RECORD(Page, "example.com/app/model");
  YX_FIELD(Title, "", std::string);
  YX_FIELD(Users, "", rt::Slice<User>);
  YX_FIELD(Counts, "", rt::Map<std::string, rt::Int>);
};

}  // namespace walkmodel

namespace {

using walkmodel::Page;
using walkmodel::User;

// Go's template field step: through pointers and interfaces, a method of
// the value (an addressable one reaches its pointer's), else a field of a
// record or the entry of a map under the name.
rt::Value Step(rt::Value dot, std::string_view name, std::vector<rt::Value> args = {}) {
  while (dot.kind() == rt::Kind::Interface) dot = dot.Elem();
  // Looked up after interfaces are opened but before pointers are followed, so the methods of a
  // pointer are found on the pointer itself. A method also wins over a field or map entry of the
  // same name.
  if (rt::Value method = dot.MethodByName(name); method.IsValid()) {
    std::vector<rt::Value> out = method.Call(args);
    // Keeps the first result alone. A method without results, such as Rename, gives an invalid
    // Value.
    return out.empty() ? rt::Value() : out[0];
  }
  while (dot.kind() == rt::Kind::Ptr) dot = dot.Elem();
  // An absent key and an absent field both end in an invalid Value, so a caller can test either
  // with IsValid.
  if (dot.kind() == rt::Kind::Map) return dot.MapIndex(name);
  return dot.FieldByName(name);
}

// Prints the panic's value rather than its what() text. A call that does not panic returns "no
// panic", which fails the caller's comparison with the expected message.
std::string PanicText(const std::function<void()>& f) {
  try {
    f();
  } catch (const rt::Panic& p) {
    return rt::Sprint(p.value());
  }
  return "no panic";
}

// The first user's Audit is left nil while the second has one, so the same promoted field can be
// tried with and without a record behind the pointer.
rt::Ptr<Page> MakePage() {
  auto page = rt::New<Page>();
  page->Title = "team";
  page->Users = rt::Slice<User>::Make(2);
  page->Users[0].Name = "ann";
  page->Users[0].Base.Id = 1;
  page->Users[1].Name = "bob";
  page->Users[1].Base.Id = 2;
  page->Users[1].Audit = rt::New<walkmodel::Audit>();
  page->Users[1].Audit->By = "root";
  page->Counts = rt::Map<std::string, rt::Int>{{"b", 2}, {"a", 1}, {"c", 3}};
  return page;
}

TEST(Walk, RangeOverRecordsCallsPointerMethods) {
  const rt::Ptr<Page> page = MakePage();
  const rt::Value dot = rt::Value::Of(page);
  EXPECT_EQ(Step(dot, "Title").Str(), "team");
  const rt::Value users = Step(dot, "Users");
  std::vector<std::string> seen;
  for (std::size_t i = 0; i < users.Len(); ++i) {  // {{range .Users}}{{.Rename "x"}}{{.Greet "hi"}}{{end}}
    // The page is reached through a pointer and the users lie in a slice buffer, so this element
    // is a settable view. Rename therefore changes the page itself, and Greet then sees the new
    // name: for i = 1, "bob" becomes "x1" and the greeting "hi, x1".
    const rt::Value user = users.Index(i);
    Step(user, "Rename", {rt::Value::Of(std::string("x") + std::to_string(i))});
    seen.push_back(Step(user, "Greet", {rt::Value::Of("hi")}).Str());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"hi, x0", "hi, x1"}));
  EXPECT_EQ(page->Users[1].Name, "x1");
}

TEST(Walk, PromotedFields) {
  const rt::Ptr<Page> page = MakePage();
  const rt::Value bob = rt::Value::Of(page).Elem().FieldByName("Users").Index(1);
  EXPECT_EQ(Step(bob, "Id").Int(), 2);             // Base.Id, one level down
  EXPECT_EQ(Step(bob, "By").Str(), "root");        // through the embedded pointer
  EXPECT_EQ(Step(bob, "Name").Str(), "bob");       // the shallower Name wins over Audit.Name
  EXPECT_FALSE(Step(bob, "Created").IsValid());    // Base.Created and Audit.Created cancel out
  EXPECT_EQ(bob.FieldByName("Id").addr(), &page->Users[1].Base.Id);

  const rt::FieldPath* by = rt::TypeOf<User>()->FieldByName("By");
  ASSERT_NE(by, nullptr);
  // Audit is field 1 of User and By is field 1 of Audit, which gives the path {1, 1}.
  EXPECT_EQ(by->index, (std::vector<int>{1, 1}));
  EXPECT_EQ(bob.FieldByIndex(by->index).Str(), "root");
  EXPECT_EQ(bob.FieldByIndex({0, 0}).Int(), 2);

  // Ann's Audit is nil.
  const rt::Value ann = rt::Value::Of(page).Elem().FieldByName("Users").Index(0);
  // The Err form reports the nil pointer on the path as an error beside an invalid Value.
  // FieldByName below panics on the same path, with a shorter text.
  auto [field, err] = ann.FieldByIndexErr(by->index);
  EXPECT_FALSE(field.IsValid());
  EXPECT_EQ(rt::Sprint(err), "reflect: indirection through nil pointer to embedded struct field model.Audit");
  EXPECT_EQ(PanicText([&] { (void)ann.FieldByName("By"); }),
            "reflect: indirection through nil pointer to embedded struct");
}

TEST(Walk, MapsByTextInKeyOrder) {
  const rt::Value root = rt::Value::Of(MakePage());
  const rt::Value counts = Step(root, "Counts");
  EXPECT_EQ(Step(counts, "b").Int(), 2);
  EXPECT_FALSE(Step(counts, "z").IsValid());
  std::string order;
  // The entries were listed as b, a, c, so the expected string holds only if SortedMap orders them
  // by key.
  for (const rt::MapEntry& e : rt::SortedMap(counts)) order += e.key.Str() + "=" + std::to_string(e.value.Int()) + " ";
  EXPECT_EQ(order, "a=1 b=2 c=3 ");

  // Keys of different types share this map, so the text has to be matched as an interface key. The
  // entry is an interface as well, hence the Elem.
  const rt::Map<rt::Any, rt::Any> any_keys{{rt::Any("k"), rt::Any(1)}, {rt::Any(2), rt::Any(3)}};
  EXPECT_EQ(rt::Value::Of(any_keys).MapIndex("k").Elem().Int(), 1);
  // Text is not parsed into the key type: looking up "1" in a map with int keys panics instead of
  // finding the entry for 1.
  const rt::Map<rt::Int, rt::Int> int_keys{{1, 2}};
  EXPECT_EQ(PanicText([&] { (void)rt::Value::Of(int_keys).MapIndex("1"); }),
            "reflect.Value.MapIndex: value of type string is not assignable to type int");
}

TEST(Walk, MethodSets) {
  User u{};
  u.Name = "ann";
  u.Base.Id = 3;
  const rt::Value copy = rt::Value::Of(u);  // not addressable: the value's own methods
  EXPECT_TRUE(copy.MethodByName("Greet").IsValid());
  EXPECT_FALSE(copy.MethodByName("Rename").IsValid());
  EXPECT_FALSE(copy.MethodByName("Absent").IsValid());
  EXPECT_EQ(copy.MethodByName("Greet").type()->name, "func(string) string");

  const rt::Value at = rt::Value::AddrOf(&u);
  // Addr turns the view into a pointer Value to the same object, so Rename called through it
  // changes u. The copy has no such address to give and panics.
  const rt::Value pointer = at.Addr();
  EXPECT_EQ(pointer.type(), rt::TypeOf<rt::Ptr<User>>());
  EXPECT_EQ(pointer.Elem().addr(), &u);
  pointer.MethodByName("Rename").Call({rt::Value::Of("bea")});
  EXPECT_EQ(u.Name, "bea");
  EXPECT_EQ(PanicText([&] { (void)copy.Addr(); }), "reflect.Value.Addr of unaddressable value");

  // With an Id of 3 and a factor of 2 the number is 6. The second value keeps the type rt::error
  // even when there is no error, so success is tested with IsNil and not with IsValid.
  std::vector<rt::Value> ok = at.MethodByName("Score").Call({rt::Value::Of(rt::Int(2))});
  ASSERT_EQ(ok.size(), 2u);
  EXPECT_EQ(ok[0].Int(), 6);
  EXPECT_EQ(ok[1].type(), rt::TypeOf<rt::error>());
  EXPECT_TRUE(ok[1].IsNil());
  std::vector<rt::Value> failed = at.MethodByName("Score").Call({rt::Value::Of(rt::Int(-1))});
  EXPECT_EQ(rt::Sprint(failed[1].Interface()), "negative factor");
}

TEST(Walk, CallChecksArguments) {
  User u{};
  const rt::Value greet = rt::Value::AddrOf(&u).MethodByName("Greet");
  // Greet takes one string: none and two are refused by count, an int by type, and an invalid
  // Value before it could pass for an empty string.
  const struct {
    std::vector<rt::Value> args;
    const char* panic;
  } cases[] = {
      {{}, "reflect: Call with too few input arguments"},
      {{rt::Value::Of("a"), rt::Value::Of("b")}, "reflect: Call with too many input arguments"},
      {{rt::Value::Of(1)}, "reflect: Call using int as type string"},
      {{rt::Value()}, "reflect: Call using zero Value argument"},
  };
  for (const auto& c : cases) EXPECT_EQ(PanicText([&] { (void)greet.Call(c.args); }), c.panic);
}

using Join = rt::Func<std::string(std::string, rt::Variadic<rt::Any>)>;
using Sum = rt::Func<rt::Int(rt::Variadic<rt::Int>)>;

TEST(Walk, FuncValuesInAMap) {
  // The functions are stored as interfaces, so a looked-up entry needs Elem before Call. The last
  // entry is present but holds a nil function: the lookup succeeds and the call is what panics.
  const rt::AnyMap funcs{
      {"join", Join([](std::string sep, rt::Variadic<rt::Any> parts) {
         std::string s;
         for (const rt::Any& p : parts) s += (s.empty() ? "" : sep) + rt::Sprint(p);
         return s;
       })},
      {"sum", Sum([](rt::Variadic<rt::Int> items) {
         rt::Int total = 0;
         for (rt::Int i : items) total = total + i;
         return total;
       })},
      {"nil", Sum()},
  };
  EXPECT_EQ(funcs.Get("join").Get<Join>()(";", {1, "a"}), "1;a");  // called from C++ with a list
  const rt::Value table = rt::Value::Of(funcs);
  const rt::Value join = table.MapIndex("join").Elem();
  EXPECT_EQ(join.type()->name, "func(string, ...interface {}) string");
  EXPECT_TRUE(join.type()->variadic);
  // The first argument fills sep and the rest are gathered into the variadic list, giving "1" and
  // then ",a". With sep alone the list is empty and so is the result.
  EXPECT_EQ(join.Call({rt::Value::Of(","), rt::Value::Of(1), rt::Value::Of("a")})[0].Str(), "1,a");
  EXPECT_EQ(join.Call({rt::Value::Of(",")})[0].Str(), "");

  const rt::Value sum = table.MapIndex("sum").Elem();
  EXPECT_EQ(sum.Call({rt::Value::Of(1), rt::Value::Of(2)})[0].Int(), 3);
  // A mismatch in the variadic part has its own wording, different from the one
  // CallChecksArguments expects for a fixed parameter.
  EXPECT_EQ(PanicText([&] { (void)sum.Call({rt::Value::Of("x")}); }),
            "reflect: cannot use string as type int in reflect.Value.Call");
  EXPECT_EQ(PanicText([&] { (void)join.Call({}); }), "reflect: Call with too few input arguments");
  EXPECT_EQ(PanicText([&] { (void)table.MapIndex("nil").Elem().Call({}); }), "reflect: call of nil function");
}

TEST(Walk, AppendZeroFillsInPlace) {
  rt::Slice<User> users;
  const rt::Value list = rt::Value::AddrOf(&users);
  // AppendZero returns a view of the element it added, so that element can be filled without
  // building a User first. Id is found through the embedded Base.
  for (int i = 0; i < 5; ++i) list.AppendZero().FieldByName("Id").SetInt(i);
  ASSERT_EQ(users.Len(), 5u);
  EXPECT_EQ(users[4].Base.Id, 4);
  EXPECT_EQ(users[4].Name, "");
  // A shortened slice's next element is zeroed, as Go's append writes it.
  users = users.Sub(0, 1);
  // The slot reused here held Id 1 from the loop above, so without the zeroing this would read 1.
  EXPECT_EQ(rt::Value::AddrOf(&users).AppendZero().FieldByName("Id").Int(), 0);
}

struct Large {
  YX_RECORD(Large, "example.com/app/model");
  YX_FIELD(Text, "", std::string);
  YX_FIELD(More, "", std::string);
};

TEST(Walk, GetOnATemporaryGivesTheValue) {
  const rt::AnyMap m{{"n", rt::AnyMap{{"k", 1}}}};
  // Get runs on the temporary interface that m.Get returns, so inner must be a value of its own
  // that is still usable on the next line.
  const rt::AnyMap inner = m.Get("n").Get<rt::AnyMap>();
  EXPECT_EQ(inner.Get("k"), rt::Any(1));
  const rt::Any shared = Large{"kept", "also"};  // in a shared block: copied out, not moved
  rt::Any second = shared;
  // second shares its block with shared. Moving the text out of that block would empty shared too,
  // which the following line would show.
  EXPECT_EQ(std::move(second).Get<Large>().Text, "kept");
  EXPECT_EQ(shared.Get<Large>().Text, "kept");
  // Get does not convert: asking for a type other than the one held panics and names both types.
  EXPECT_EQ(PanicText([] { (void)rt::Any(1).Get<std::string>(); }),
            "interface conversion: interface {} is int, not string");
}

}  // namespace
