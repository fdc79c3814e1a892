/*
 * Works out the values of Go constants directly from parsed declarations. AddPackage stores a
 * package's listing; ExportedConstants parses it on demand and runs ConstOf on the exported names,
 * which goes through Eval for expressions and TypeOf for types and moves into other packages as
 * names lead there. Results and failures are remembered per package, so shared constants are
 * computed once and a cycle shows up as an entry still in progress. Errors travel as ConstError
 * exceptions and end as skipped entries. Evaluation changes these shared tables without locking,
 * so one evaluator must not be used from several threads at once.
 */
#include <unicode/uchar.h>

#include <fstream>
#include <map>
#include <sstream>
#include <unordered_map>
#include <utility>

#include "internal/golang/constant.h"
#include "internal/golang/constant_literal.h"
#include "internal/golang/constant_type.h"
#include "internal/golang/decl.h"
#include "internal/rt/utf8.h"

namespace golang {

namespace {

// Why a constant needs more than the sources' declarations: the evaluator
// stops there (the constant is skipped), the type checker would go on.
const std::string kNeedsTypes = "needs full type information: ";

// Constants and types that refer to others are evaluated recursively; a
// chain longer than this is refused rather than run out of stack.
constexpr int kMaxChain = 400;

// Declared noreturn so that functions with a result may end in a call to it.
[[noreturn]] void Fail(std::string text) { throw ConstError(std::move(text)); }

// ok tells an unreadable file from an empty one, since both give an empty text.
std::string ReadFile(const std::string& path, bool& ok) {
  std::ifstream in(path, std::ios::binary);
  ok = static_cast<bool>(in);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// go/ast's IsExported: the name starts with an upper-case letter (Lu).
bool ExportedName(std::string_view name) {
  // An empty name decodes to width 0 and is not exported; "_x" fails because an underscore is no
  // upper-case letter.
  const rt::DecodedRune r = rt::DecodeRune(name);
  return r.width > 0 && u_charType(static_cast<UChar32>(r.value)) == U_UPPERCASE_LETTER;
}

std::string OpText(Token t) { return std::string(TokenString(t)); }

}  // namespace

std::string_view ConstKindName(ConstKind k) {
  static constexpr std::string_view kNames[] = {"Unknown", "Bool", "String", "Int", "Float", "Complex"};
  // The enumerator is the index, so kNames must keep the order of ConstKind.
  return kNames[static_cast<std::size_t>(k)];
}

struct ConstEvaluator::Impl {
  // Busy marks an entry on the current evaluation path; meeting it again means the definition
  // depends on itself. Done and Failed are final.
  enum class State : std::uint8_t { Pending, Busy, Done, Failed };

  // Locates a declaration: file is an index into Package::files, index a position in that file's
  // list for the kind.
  struct Entity {
    enum class Kind : std::uint8_t { Const, Type, Var, Func } kind;
    std::size_t file;
    std::size_t index;
  };

  // A remembered result: value is meaningful only in state Done, error only in state Failed.
  template <class T>
  struct Memo {
    State state = State::Pending;
    T value{};
    std::string error;
  };

  // Parse fills files and scope; ConstOf and TypeOf fill consts and types as names are asked for.
  struct Package {
    GoPackage source;
    bool parsed = false;
    std::vector<DeclFile> files;
    std::unordered_map<std::string, Entity> scope;
    std::unordered_map<std::string, Memo<Operand>> consts;
    std::unordered_map<std::string, Memo<ConstType>> types;
  };

  // Where an expression is evaluated.
  struct Site {
    Package* pkg;
    // Needed because imports belong to a single file, while the declarations in scope are shared
    // by the whole package.
    std::size_t file;
    int iota;  // -1 outside a constant declaration
  };

  // Keyed by import path. Evaluation holds pointers to these packages, which stay valid because an
  // unordered_map does not move its elements when it grows.
  std::unordered_map<std::string, Package> packages;
  int chain = 0;  // constants and types being evaluated

  // Counts one evaluation for as long as the guard lives, also when an exception unwinds the
  // stack. A constructor that throws gets no destructor call, so it takes its own step back first:
  // at depth 400 the next guard goes to 401, returns to 400 and fails.
  struct ChainGuard {
    explicit ChainGuard(int& depth) : depth(depth) {
      if (++depth > kMaxChain) {
        --depth;
        Fail("constant definitions nested too deeply");
      }
    }
    ~ChainGuard() { --depth; }
    int& depth;
  };

  Package* Find(std::string_view path) {
    auto it = packages.find(std::string(path));
    return it == packages.end() ? nullptr : &it->second;
  }

  void Parse(Package& p) {
    if (p.parsed) return;
    // Set before the work, so a package with unreadable files is not tried again.
    p.parsed = true;
    std::vector<std::string> names(p.source.GoFiles.begin(), p.source.GoFiles.end());
    names.insert(names.end(), p.source.CgoFiles.begin(), p.source.CgoFiles.end());
    for (const std::string& name : names) {
      bool ok;
      std::string path = p.source.Dir.empty() ? name : p.source.Dir + "/" + name;
      std::string src = ReadFile(path, ok);
      if (!ok) continue;
      auto [file, err] = ParseDecls(path, src);
      if (err) continue;  // a file with syntax errors is left out, as go/parser leaves it
      // The index this file will get from push_back below. Files left out take no index, so
      // entities and files stay in step.
      const std::size_t fi = p.files.size();
      // try_emplace keeps the first entry, so a name declared twice belongs to the earlier file
      // and, within one file, to constants before types, variables and functions.
      for (std::size_t i = 0; i < file.consts.size(); ++i) p.scope.try_emplace(file.consts[i].name, Entity{Entity::Kind::Const, fi, i});
      for (std::size_t i = 0; i < file.types.size(); ++i) p.scope.try_emplace(file.types[i].name, Entity{Entity::Kind::Type, fi, i});
      for (std::size_t i = 0; i < file.vars.size(); ++i) p.scope.try_emplace(file.vars[i], Entity{Entity::Kind::Var, fi, i});
      // Go lets a package have several init functions and does not let code refer to them, so they
      // get no entry.
      for (std::size_t i = 0; i < file.funcs.size(); ++i)
        if (file.funcs[i] != "init" && file.funcs[i] != "_") p.scope.try_emplace(file.funcs[i], Entity{Entity::Kind::Func, fi, i});
      p.files.push_back(std::move(file));
    }
    // The blank name may be declared repeatedly but cannot be referred to.
    p.scope.erase("_");
  }

  // The package an import path of p's sources names, after its ImportMap.
  Package* Imported(Package& p, const std::string& path) {
    // ImportMap translates a path as written in the source, for example to a vendored copy; a path
    // it does not list stands for itself.
    const std::string* mapped = p.source.ImportMap.Find(path);
    const std::string& resolved = mapped ? *mapped : path;
    Package* q = Find(resolved);
    // Parsed here so that callers can read scope and files at once. A package that was not added
    // gives null.
    if (q) Parse(*q);
    return q;
  }

  // The package a file-scope name refers to, or null.
  Package* ImportNamed(const Site& s, std::string_view name, bool& cgo, bool& unsafe_pkg) {
    // C and unsafe have no Package to return and are reported through these flags. Null with both
    // flags false means the name is no import of this file or its package is not known.
    cgo = false;
    unsafe_pkg = false;
    for (const ImportDecl& imp : s.pkg->files[s.file].imports) {
      std::string local = imp.name;
      // These bind no package name; Lookup deals with dot imports.
      if (local == "." || local == "_") continue;
      Package* q = nullptr;
      if (local.empty()) {
        if (imp.path == "C") {
          local = "C";
        } else if (imp.path == "unsafe") {
          local = "unsafe";
        } else {
          q = Imported(*s.pkg, imp.path);
          // The local name is the one in the package clause, which can differ from the path. The
          // listing is asked first, then the first parsed file, and the last path element is the
          // fallback.
          if (q && !q->source.Name.empty()) {
            local = q->source.Name;
          } else if (q && !q->files.empty()) {
            local = q->files.front().package;
          } else {
            // "a/b/c" gives "c". Without a slash rfind returns npos, npos + 1 wraps to 0, and the
            // whole path is kept.
            local = imp.path.substr(imp.path.rfind('/') + 1);
          }
        }
      }
      if (local != name) continue;
      if (imp.path == "C") {
        cgo = true;
        return nullptr;
      }
      if (imp.path == "unsafe") {
        unsafe_pkg = true;
        return nullptr;
      }
      // An import with an explicit name has not been resolved up to this point.
      return q ? q : Imported(*s.pkg, imp.path);
    }
    return nullptr;
  }

  // What a bare name denotes at s: an entity of a package, or nothing (the
  // universe's names are looked up by the caller).
  std::pair<Package*, const Entity*> Lookup(const Site& s, const std::string& name) {
    // The package's own declarations come before those of dot imports, which contribute exported
    // names only.
    if (auto it = s.pkg->scope.find(name); it != s.pkg->scope.end()) return {s.pkg, &it->second};
    for (const ImportDecl& imp : s.pkg->files[s.file].imports) {
      if (imp.name != ".") continue;
      Package* q = Imported(*s.pkg, imp.path);
      if (!q || !ExportedName(name)) continue;
      if (auto it = q->scope.find(name); it != q->scope.end()) return {q, &it->second};
    }
    return {nullptr, nullptr};
  }

  // Types.

  ConstType TypeOf(Package& p, const std::string& name) {
    // The name must be a type in p's scope, which callers check beforehand: the entity's index is
    // used on the file's type list without another test.
    Memo<ConstType>& m = p.types[name];
    if (m.state == State::Done) return m.value;
    if (m.state == State::Failed) Fail(m.error);
    // Reached by type A B with type B A: resolving A asks for B, which asks for A while it is
    // still Busy.
    if (m.state == State::Busy) Fail("invalid recursive type " + name);
    // Placed after the remembered answers, so that only new work counts towards the limit, and
    // before Busy is set, so that an entry refused for depth stays Pending and can be tried again
    // from a shorter chain.
    ChainGuard guard(chain);
    m.state = State::Busy;
    try {
      const Entity& e = p.scope.at(name);
      const TypeDecl& d = p.files[e.file].types[e.index];
      ConstType t = ResolveType(Site{&p, e.file, -1}, d.rhs);
      // An alias keeps the type it stands for. A defined type takes only the basic kind and gets
      // its own name: type Size float64 in demo/internal/consts stays a float64 underneath but is
      // called demo/internal/consts.Size.
      if (!d.alias) t = ConstType{t.basic, p.source.ImportPath + "." + name, true};
      Memo<ConstType>& done = p.types[name];
      done.state = State::Done;
      done.value = t;
      return t;
    } catch (const ConstError& err) {
      // Later uses fail with this message without another attempt; the rethrow makes whatever
      // asked for the type fail too.
      Memo<ConstType>& failed = p.types[name];
      failed.state = State::Failed;
      failed.error = err.what();
      throw;
    }
  }

  ConstType NamedType(const Site& s, Package* owner, const Entity* e, const std::string& name) {
    if (!e || e->kind != Entity::Kind::Type) Fail(name + " is not a type");
    return TypeOf(*owner, name);
  }

  ConstType ResolveType(const Site& s, const TypeRef& t) {
    switch (t.kind) {
      case TypeRef::Kind::Predeclared:
      case TypeRef::Kind::Local: {
        // Even a predeclared name is looked up in the package first, because Go allows a package
        // to declare its own int or string.
        auto [owner, e] = Lookup(s, t.name);
        if (e) return NamedType(s, owner, e, t.name);
        if (std::optional<ConstType> u = UniverseType(t.name)) return *u;
        Fail("undefined: " + t.name);
      }
      case TypeRef::Kind::Qualified:
        return QualifiedType(s, t.qualifier, t.name);
      case TypeRef::Kind::Composite:
        Fail(kNeedsTypes + "a composite type");
      case TypeRef::Kind::None:
        break;
    }
    Fail("missing type");
  }

  ConstType QualifiedType(const Site& s, const std::string& qualifier, const std::string& name) {
    bool cgo, unsafe_pkg;
    Package* q = ImportNamed(s, qualifier, cgo, unsafe_pkg);
    if (cgo) Fail(kNeedsTypes + "cgo name C." + name);
    if (unsafe_pkg) Fail(kNeedsTypes + "unsafe." + name);
    if (!q) Fail("undefined: " + qualifier);
    auto it = q->scope.find(name);
    if (it == q->scope.end() || !ExportedName(name)) Fail("undefined: " + qualifier + "." + name);
    return NamedType(s, q, &it->second, name);
  }

  // The type an expression names, when it names one (a conversion's
  // function); nullopt when it names something else.
  std::optional<ConstType> TypeNamedBy(const Site& s, const Expr& e) {
    // Nullopt tells Call to go on and try the name as a function. A type that is found but cannot
    // be resolved still throws.
    switch (e.kind) {
      case Expr::Kind::Paren:
        return TypeNamedBy(s, e.operands[0]);
      case Expr::Kind::Ident: {
        auto [owner, ent] = Lookup(s, e.text);
        if (ent) {
          if (ent->kind != Entity::Kind::Type) return std::nullopt;
          return TypeOf(*owner, e.text);
        }
        return UniverseType(e.text);
      }
      case Expr::Kind::Selector: {
        const Expr& x = e.operands[0];
        // When x names a package-level entity, that entity hides an import of the same name, and
        // the selector picks a field or method rather than a type of a package.
        if (x.kind != Expr::Kind::Ident || Lookup(s, x.text).second) return std::nullopt;
        bool cgo, unsafe_pkg;
        Package* q = ImportNamed(s, x.text, cgo, unsafe_pkg);
        if (cgo) Fail(kNeedsTypes + "cgo name C." + e.text);
        if (!q) return std::nullopt;
        auto it = q->scope.find(e.text);
        if (it == q->scope.end() || it->second.kind != Entity::Kind::Type) return std::nullopt;
        return TypeOf(*q, e.text);
      }
      default:
        return std::nullopt;
    }
  }

  // Constants.

  Operand ConstOf(Package& p, const std::string& name) {
    Memo<Operand>& m = p.consts[name];
    if (m.state == State::Done) return m.value;
    if (m.state == State::Failed) Fail(m.error);
    // For const a = b and const b = a, evaluating a reaches b, which asks for a while it is Busy.
    // The error marks b as failed, is rethrown, and marks a with the same message.
    if (m.state == State::Busy) Fail("initialization cycle: " + name + " refers to itself");
    ChainGuard guard(chain);
    m.state = State::Busy;
    try {
      const Entity& e = p.scope.at(name);
      const ConstDecl& d = p.files[e.file].consts[e.index];
      // Each constant is evaluated with the file and iota of its own declaration, not those of the
      // constant that refers to it.
      const Site site{&p, e.file, d.iota};
      const Expr* value = d.Value();
      if (!value) Fail("missing init expr for " + name);
      Operand x = Eval(site, *value);
      // Without a declared type the constant keeps the type of its expression, so const x = 1
      // stays untyped.
      if (d.type->kind != TypeRef::Kind::None) x = Assign(x, ResolveConstType(site, *d.type));
      Memo<Operand>& done = p.consts[name];
      done.state = State::Done;
      done.value = x;
      return x;
    } catch (const ConstError& err) {
      Memo<Operand>& failed = p.consts[name];
      failed.state = State::Failed;
      failed.error = err.what();
      throw;
    }
  }

  ConstType ResolveConstType(const Site& s, const TypeRef& t) {
    ConstType ct = ResolveType(s, t);
    if (ct.basic == BasicKind::Invalid || ct.basic == BasicKind::UnsafePointer) Fail("invalid constant type " + ct.name);
    return ct;
  }

  Operand EntityValue(Package* owner, const Entity* e, const std::string& name) {
    switch (e->kind) {
      case Entity::Kind::Const:
        return ConstOf(*owner, name);
      case Entity::Kind::Type:
        Fail(name + " (type) is not an expression");
      default:
        // Variables and functions arrive here. The prefix marks them as something the evaluator
        // cannot settle, as opposed to a mistake in the source.
        Fail(kNeedsTypes + name + " is not constant");
    }
  }

  Operand Eval(const Site& s, const Expr& e) {
    switch (e.kind) {
      case Expr::Kind::Literal: {
        LiteralForm form = e.tok == Token::Int     ? LiteralForm::Int
                           : e.tok == Token::Float ? LiteralForm::Float
                           : e.tok == Token::Imag  ? LiteralForm::Imag
                           : e.tok == Token::Char  ? LiteralForm::Char
                                                   : LiteralForm::String;
        return LiteralValue(form, e.text);
      }
      case Expr::Kind::Ident:
        return Identifier(s, e.text);
      case Expr::Kind::Paren:
        return Eval(s, e.operands[0]);
      case Expr::Kind::Selector:
        return Selector(s, e);
      case Expr::Kind::Unary: {
        // As unary operators these are dereference, address-of and receive, none of which yields a
        // constant.
        if (e.tok == Token::Mul || e.tok == Token::And || e.tok == Token::Arrow) Fail(kNeedsTypes + OpText(e.tok) + " is not constant");
        if (e.tok == Token::Tilde) Fail("cannot use ~ outside of interface or type constraint");
        return UnaryOp(OpText(e.tok), Eval(s, e.operands[0]));
      }
      case Expr::Kind::Binary: {
        // Both sides are evaluated even for && and ||, so an error on the right counts although
        // the left alone would decide the value.
        Operand x = Eval(s, e.operands[0]);
        Operand y = Eval(s, e.operands[1]);
        return BinaryOp(OpText(e.tok), x, y);
      }
      case Expr::Kind::Call:
        return Call(s, e);
      case Expr::Kind::Other:
        break;
    }
    Fail(kNeedsTypes + "not a constant expression");
  }

  Operand Identifier(const Site& s, const std::string& name) {
    // Looked up before the predeclared names below, since a package may declare its own true, iota
    // or nil.
    auto [owner, ent] = Lookup(s, name);
    if (ent) return EntityValue(owner, ent, name);
    if (name == "true" || name == "false") return Operand{UntypedType(BasicKind::UntypedBool), ConstValue::Bool(name == "true")};
    if (name == "iota") {
      if (s.iota < 0) Fail("cannot use iota outside constant declaration");
      return Operand{UntypedType(BasicKind::UntypedInt), ConstValue::Int(mpz_class(static_cast<long>(s.iota)))};
    }
    if (name == "nil") Fail("nil is not constant");
    if (UniverseType(name)) Fail(name + " (type) is not an expression");
    bool cgo, unsafe_pkg;
    // Tried last, and only to tell an import used as a value from an undefined name.
    if (ImportNamed(s, name, cgo, unsafe_pkg) || cgo || unsafe_pkg) Fail("use of package " + name + " without selector");
    Fail("undefined: " + name);
  }

  Operand Selector(const Site& s, const Expr& e) {
    const Expr& x = e.operands[0];
    // Only a bare name that is not a package-level entity can be a package here; otherwise the
    // selector reads a field or method of a value.
    if (x.kind != Expr::Kind::Ident || Lookup(s, x.text).second) Fail(kNeedsTypes + "selector ." + e.text);
    bool cgo, unsafe_pkg;
    Package* q = ImportNamed(s, x.text, cgo, unsafe_pkg);
    if (cgo) Fail(kNeedsTypes + "cgo name C." + e.text);
    if (unsafe_pkg) Fail(kNeedsTypes + "unsafe." + e.text);
    if (!q) Fail("undefined: " + x.text);
    auto it = q->scope.find(e.text);
    if (it == q->scope.end() || !ExportedName(e.text)) Fail("undefined: " + x.text + "." + e.text);
    return EntityValue(q, &it->second, e.text);
  }

  Operand Call(const Site& s, const Expr& e) {
    const Expr& fun = e.operands[0];
    // Operand 0 is the called function, so argument i is operand i + 1. arg evaluates only when
    // called, and a call refused for its argument count does not evaluate its arguments.
    const std::size_t nargs = e.operands.size() - 1;
    auto arg = [&](std::size_t i) { return Eval(s, e.operands[i + 1]); };
    // A conversion such as float64(x) has the form of a call, so the function is first tried as a
    // type.
    if (std::optional<ConstType> t = TypeNamedBy(s, fun)) {
      if (nargs != 1) Fail("wrong argument count in conversion to " + t->name);
      if (t->basic == BasicKind::Invalid || t->basic == BasicKind::UnsafePointer) Fail(kNeedsTypes + "conversion to " + t->name);
      return Convert(arg(0), *t);
    }
    // Parentheses do not matter: (len)("abc") is still the builtin.
    const Expr* f = &fun;
    while (f->kind == Expr::Kind::Paren) f = &f->operands[0];
    // A package may declare its own len or real; the builtin is meant only when Lookup finds
    // nothing.
    if (f->kind == Expr::Kind::Ident && !Lookup(s, f->text).second) {
      const std::string& name = f->text;
      auto want = [&](std::size_t n) {
        if (nargs != n) Fail("wrong argument count for " + name);
      };
      if (name == "len") {
        want(1);
        return BuiltinLen(arg(0));
      }
      if (name == "real" || name == "imag") {
        want(1);
        return BuiltinRealImag(name == "real", arg(0));
      }
      if (name == "complex") {
        want(2);
        return BuiltinComplex(arg(0), arg(1));
      }
    }
    if (f->kind == Expr::Kind::Selector && f->operands[0].kind == Expr::Kind::Ident && !Lookup(s, f->operands[0].text).second) {
      bool cgo, unsafe_pkg;
      Package* q = ImportNamed(s, f->operands[0].text, cgo, unsafe_pkg);
      // The argument must itself be a constant: for a variable, arg(0) fails with the reason that
      // type information is needed.
      if (unsafe_pkg && (f->text == "Sizeof" || f->text == "Alignof") && nargs == 1) return UnsafeSize(f->text == "Sizeof", arg(0));
      if (cgo) Fail(kNeedsTypes + "cgo name C." + f->text);
      // Other functions of unsafe are not undefined, so they go on to the general refusal below.
      if (!q && !unsafe_pkg) Fail("undefined: " + f->operands[0].text);
    }
    Fail(kNeedsTypes + "function call");
  }

  // unsafe.Sizeof and unsafe.Alignof of a basic-typed constant.
  static Operand UnsafeSize(bool size, const Operand& x) {
    unsigned long n;
    // The sizes are those of a 64-bit platform. Size and alignment differ for complex numbers and
    // strings: a complex64 takes 8 bytes aligned to 4, a string 16 bytes aligned to 8.
    switch (x.type.basic) {
      case BasicKind::Bool:
      case BasicKind::UntypedBool:
      case BasicKind::Int8:
      case BasicKind::Uint8:
        n = 1;
        break;
      case BasicKind::Int16:
      case BasicKind::Uint16:
        n = 2;
        break;
      case BasicKind::Int32:
      case BasicKind::Uint32:
      case BasicKind::Float32:
      case BasicKind::UntypedRune:
        n = 4;
        break;
      case BasicKind::Complex64:
        n = size ? 8 : 4;
        break;
      case BasicKind::Complex128:
      case BasicKind::UntypedComplex:
      case BasicKind::String:
      case BasicKind::UntypedString:
        n = size ? 16 : 8;
        break;
      default:
        // Covers the types of 8 bytes, among them int, uint, float64 and the untyped numbers that
        // default to int or float64.
        n = 8;
        break;
    }
    return Operand{*UniverseType("uintptr"), ConstValue::Int(mpz_class(n))};
  }
};

ConstEvaluator::ConstEvaluator() : impl_(std::make_unique<Impl>()) {}
// Defined here because deleting Impl through unique_ptr needs the complete type.
ConstEvaluator::~ConstEvaluator() = default;

void ConstEvaluator::AddPackage(const GoPackage& pkg) {
  Impl::Package& p = impl_->packages[pkg.ImportPath];
  // Adding a path again drops its parsed files and remembered results. Constants of other packages
  // already computed from the old entry keep their values, so packages should be added before
  // constants are asked for.
  p = Impl::Package{};
  p.source = pkg;
}

rt::Result<PackageConstants> ConstEvaluator::ExportedConstants(std::string_view import_path) {
  Impl::Package* p = impl_->Find(import_path);
  if (!p) return {{}, rt::NewError("package " + std::string(import_path) + " is not known")};
  impl_->Parse(*p);
  PackageConstants out;
  out.import_path = std::string(import_path);
  // Sorts the names, since scope has no order of its own.
  std::map<std::string, const Impl::Entity*> names;
  for (const auto& [name, e] : p->scope)
    if (e.kind == Impl::Entity::Kind::Const && ExportedName(name)) names.emplace(name, &e);
  for (const auto& [name, e] : names) {
    // A failure costs only the constant concerned: its message becomes the reason and the loop
    // goes on.
    try {
      Operand x = impl_->ConstOf(*p, name);
      ConstantInfo c;
      c.name = name;
      c.type = x.type.name;
      c.kind = x.value.kind;
      c.exact = x.value.ExactString();
      if (x.value.kind == ConstKind::String) c.text = x.value.text;
      // Other kinds leave float64 at 0.
      if (x.value.kind == ConstKind::Int || x.value.kind == ConstKind::Float || x.value.kind == ConstKind::Complex) c.float64 = x.value.Float64();
      out.constants.push_back(std::move(c));
    } catch (const ConstError& err) {
      out.skipped.push_back(SkippedConstant{name, err.what()});
    }
  }
  return {std::move(out), nullptr};
}

}  // namespace golang
