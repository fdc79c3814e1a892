/*
 * Turns one Go source text into a DeclFile: package name, imports, constants with their expression
 * trees, types classified by their right-hand side, and the names of variables and functions. The
 * whole text is scanned into a token list first; a recursive descent then walks that list with a
 * single cursor, at_, so looking ahead is just indexing. Function bodies, composite types and
 * variable initialisers are not understood, only stepped over by counting brackets. A syntax error
 * is thrown from wherever it is found and becomes an ordinary error result in ParseDecls. One
 * parser serves one text, as Parse moves its result out.
 */
#include <utility>

#include "internal/golang/constant_type.h"
#include "internal/golang/constant_literal.h"
#include "internal/golang/decl.h"
#include "internal/golang/scanner.h"

namespace golang {

namespace {

// Expressions nest no deeper than this, so that hostile input cannot run
// the parser out of stack.
constexpr int kMaxDepth = 500;

struct SyntaxError {
  // Not necessarily the cursor's place: a bad import path is reported at the path, after the
  // cursor has already moved on.
  Position pos;
  std::string msg;
};

class DeclParser {
 public:
  // The list ends with exactly one Eof token. Cur, PeekTok and Next rely on it to stay in range.
  explicit DeclParser(std::string_view src) : scanner_(src) {
    toks_.reserve(src.size() / 4 + 16);  // Go source runs at about one token per four to six bytes
    for (ScannedToken t = scanner_.Scan();; t = scanner_.Scan()) {
      toks_.push_back(t);
      if (t.tok == Token::Eof) break;
    }
  }

  // A lexical error wins over a syntax error, even one earlier in the text, because scanning has
  // finished before parsing starts.
  DeclFile Parse() {
    if (!scanner_.Errors().empty()) throw SyntaxError{scanner_.Errors().front().pos, scanner_.Errors().front().msg};
    Expect(Token::Package);
    file_.package = std::string(Expect(Token::Ident).lit);
    if (file_.package == "_") Fail("invalid package name _");
    ExpectSemi();
    // An import met after this loop lands in TopLevel, which rejects it.
    while (Is(Token::Import)) {
      Group([this] { ImportSpec(); });
    }
    while (!Is(Token::Eof)) TopLevel();
    return std::move(file_);
  }

 private:
  // Tokens.
  const ScannedToken& Cur() const { return toks_[at_]; }
  // Looking past the end yields the final Eof, so callers need no bounds check.
  const ScannedToken& PeekTok(std::size_t n = 1) const { return toks_[std::min(at_ + n, toks_.size() - 1)]; }
  bool Is(Token t) const { return Cur().tok == t; }
  // Stays put on Eof. Loops that step with it must therefore test for Eof themselves, or they
  // would never end.
  void Next() {
    if (at_ + 1 < toks_.size()) ++at_;
  }
  bool Accept(Token t) {
    if (!Is(t)) return false;
    Next();
    return true;
  }
  [[noreturn]] void Fail(std::string msg) const { throw SyntaxError{Cur().pos, std::move(msg)}; }
  // A semicolon whose text is a newline was inserted by the scanner at a line end, so the message
  // speaks of a newline rather than of a ';' the user never typed.
  std::string Found() const {
    const ScannedToken& t = Cur();
    if (t.tok == Token::Semicolon && t.lit == "\n") return "newline";
    if (IsLiteral(t.tok)) return std::string(TokenString(t.tok)) + " " + std::string(t.lit);
    return "'" + std::string(TokenString(t.tok)) + "'";
  }
  ScannedToken Expect(Token t) {
    if (!Is(t)) Fail("expected '" + std::string(TokenString(t)) + "', found " + Found());
    ScannedToken tok = Cur();
    Next();
    return tok;
  }
  // A closing bracket is accepted but left in place for whoever opened the group, so the last
  // entry of "const (A = 1)" needs no semicolon.
  void ExpectSemi() {
    if (Is(Token::RParen) || Is(Token::RBrace)) return;
    if (!Accept(Token::Semicolon) && !Is(Token::Eof)) Fail("expected ';', found " + Found());
  }

  // One entry or a parenthesised group of them, after the keyword.
  template <class F>
  void Group(F entry) {
    // Expects the cursor on the keyword itself. Each entry must consume its own semicolon, or the
    // loop would begin the next entry on it.
    Next();
    if (Accept(Token::LParen)) {
      int i = 0;
      while (!Is(Token::RParen) && !Is(Token::Eof)) {
        // Set before the entry runs, since ConstSpec stores it as iota. Entries count even when
        // they are named "_": in "A; _; C", C gets 2.
        group_index_ = i++;
        entry();
      }
      Expect(Token::RParen);
      ExpectSemi();
    } else {
      group_index_ = 0;
      entry();  // which takes its semicolon
    }
  }

  void ImportSpec() {
    ImportDecl d;
    if (Is(Token::Ident)) {
      d.name = std::string(Cur().lit);
      Next();
    } else if (Is(Token::Period)) {
      d.name = ".";
      Next();
    }
    ScannedToken path = Expect(Token::String);
    // ParseDecls catches SyntaxError alone, so a failed unquoting is translated here, where the
    // literal's position is still known.
    try {
      d.path = UnquoteString(path.lit);
    } catch (const ConstError&) {
      throw SyntaxError{path.pos, "invalid import path: " + std::string(path.lit)};
    }
    if (d.path.empty()) throw SyntaxError{path.pos, "invalid import path: " + std::string(path.lit)};
    file_.imports.push_back(std::move(d));
    ExpectSemi();
  }

  void TopLevel() {
    switch (Cur().tok) {
      case Token::Const:
        // Repetition of an omitted value must not reach across declarations: "const A = 1"
        // followed by a separate "const B" is an error.
        last_type_.reset();
        last_values_.reset();
        Group([this] { ConstSpec(); });
        return;
      case Token::Type:
        Group([this] { TypeSpec(); });
        return;
      case Token::Var:
        Group([this] { VarSpec(); });
        return;
      case Token::Func:
        FuncDecl();
        return;
      case Token::Import:
        Fail("imports must appear before other declarations");
      default:
        Fail("expected declaration, found " + Found());
    }
  }

  std::vector<std::pair<std::string, Position>> IdentList() {
    std::vector<std::pair<std::string, Position>> names;
    do {
      ScannedToken t = Expect(Token::Ident);
      names.emplace_back(std::string(t.lit), t.pos);
    } while (Accept(Token::Comma));
    return names;
  }

  // Names of one entry share a single value list and differ by index: after "C, D = 1, 2", the
  // entry "E, F" points at the same list, and F takes index 1.
  void ConstSpec() {
    auto names = IdentList();
    std::shared_ptr<const TypeRef> type;
    std::shared_ptr<const std::vector<Expr>> values;
    if (!Is(Token::Assign) && !Is(Token::Semicolon) && !Is(Token::RParen)) type = std::make_shared<TypeRef>(Type());
    if (Accept(Token::Assign)) {
      auto list = std::make_shared<std::vector<Expr>>();
      do list->push_back(Expression(0));
      while (Accept(Token::Comma));
      values = std::move(list);
      // An empty TypeRef stands for "no type given", so a later entry that repeats this one
      // inherits the lack of a type and c.type is never null.
      if (!type) type = std::make_shared<TypeRef>();
      last_type_ = type;
      last_values_ = values;
    } else {
      // Type and values are repeated together or not at all, so "B int" without a value fails even
      // when an earlier entry has values.
      if (type) Fail("missing init expr for const declaration");
      if (!last_values_) Fail("missing init expr for const declaration");
      type = last_type_;
      values = last_values_;
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
      ConstDecl c;
      c.name = std::move(names[i].first);
      c.pos = names[i].second;
      // The shared expression is stored unevaluated, and iota is what tells repetitions apart:
      // with "A = iota * 2" and then "B", the same tree stands for 0 in A and 2 in B.
      c.iota = group_index_;
      c.type = type;
      c.values = values;
      c.index = i;
      file_.consts.push_back(std::move(c));
    }
    ExpectSemi();
  }

  void TypeSpec() {
    TypeDecl d;
    d.name = std::string(Expect(Token::Ident).lit);
    if (Is(Token::LBrack) && StartsTypeParams()) SkipBalanced();
    d.alias = Accept(Token::Assign);
    d.rhs = Type();
    file_.types.push_back(std::move(d));
    ExpectSemi();
  }

  // After "type Name", whether "[" opens type parameters rather than an
  // array or slice type's length.
  bool StartsTypeParams() const {
    // The cursor is on "[". "[T any]" shows two identifiers in a row and opens parameters;
    // "[4]int", "[]int" and "[N]int" do not.
    if (PeekTok(1).tok != Token::Ident) return false;
    switch (PeekTok(2).tok) {
      case Token::Ident:
      case Token::Comma:
      case Token::Interface:
      case Token::Tilde:
      case Token::LBrack:
      case Token::Func:
      case Token::Map:
      case Token::Chan:
      case Token::Struct:
      case Token::LParen:
        return true;
      case Token::Mul:
        // "[P *T, Q any]" and "[N * M]int" start alike. A "]" straight after the second name is
        // read as a product, hence an array length.
        return PeekTok(3).tok == Token::Ident && PeekTok(4).tok != Token::RBrack;
      case Token::Period:
        return false;
      default:
        return false;
    }
  }

  // The type is parsed merely to get past it; its result is dropped.
  void VarSpec() {
    for (auto& [name, pos] : IdentList()) file_.vars.push_back(std::move(name));
    if (!Is(Token::Assign)) Type();
    if (Accept(Token::Assign)) SkipUntilSpecEnd();
    ExpectSemi();
  }

  // A method's name is read but not recorded, so it cannot be mistaken for a package-level
  // function. The body is optional, as for functions implemented in assembly.
  void FuncDecl() {
    Next();
    const bool method = Is(Token::LParen);
    if (method) SkipBalanced();
    std::string name(Expect(Token::Ident).lit);
    if (!method) file_.funcs.push_back(std::move(name));
    if (Is(Token::LBrack)) SkipBalanced();
    Signature();
    if (Is(Token::LBrace)) SkipBalanced();
    ExpectSemi();
  }

  void Signature() {
    if (!Is(Token::LParen)) Fail("expected '(', found " + Found());
    SkipBalanced();
    // The parenthesis is tested before StartsType, which accepts it too: "(int, error)" is a
    // result list and would fail as a type.
    if (Is(Token::LParen))
      SkipBalanced();
    else if (StartsType())
      Type();
  }

  bool StartsType() const {
    switch (Cur().tok) {
      case Token::Ident:
      case Token::LBrack:
      case Token::Struct:
      case Token::Mul:
      case Token::Func:
      case Token::Interface:
      case Token::Map:
      case Token::Chan:
      case Token::LParen:
      case Token::Arrow:
        return true;
      default:
        return false;
    }
  }

  // Skips from an opening bracket to its match.
  void SkipBalanced() {
    // Must start on an opening bracket. The three bracket kinds share one count, and a bracket
    // inside a string literal is part of that token's text, so it does not count.
    int depth = 0;
    do {
      switch (Cur().tok) {
        case Token::LParen:
        case Token::LBrack:
        case Token::LBrace:
          ++depth;
          break;
        case Token::RParen:
        case Token::RBrack:
        case Token::RBrace:
          --depth;
          break;
        case Token::Eof:
          // Next does not move past Eof, so without this failure an unclosed bracket would loop
          // forever.
          Fail("expected closing bracket, found 'EOF'");
        default:
          break;
      }
      Next();
    } while (depth > 0);
  }

  // Skips a variable's initialisers up to the end of its entry.
  void SkipUntilSpecEnd() {
    // Semicolons inside a function literal are swallowed by SkipBalanced, so the one that stops
    // this loop belongs to the entry itself. The ")" ends the last entry of a group.
    while (!Is(Token::Semicolon) && !Is(Token::RParen) && !Is(Token::Eof)) {
      if (Is(Token::LParen) || Is(Token::LBrack) || Is(Token::LBrace))
        SkipBalanced();
      else
        Next();
    }
  }

  // A type, classified; composite types are skipped over.
  TypeRef Type() {
    TypeRef t;
    switch (Cur().tok) {
      case Token::Ident: {
        std::string first(Cur().lit);
        Next();
        if (Is(Token::Period) && PeekTok().tok == Token::Ident) {
          Next();
          t.kind = TypeRef::Kind::Qualified;
          t.qualifier = std::move(first);
          t.name = std::string(Cur().lit);
          Next();
        } else {
          // Decided by the name alone; the file's own declarations are not consulted.
          t.kind = UniverseType(first) ? TypeRef::Kind::Predeclared : TypeRef::Kind::Local;
          t.name = std::move(first);
        }
        if (Is(Token::LBrack)) {  // an instantiated generic type
          SkipBalanced();
          // The name stays filled in although the kind is now Composite, so readers must look at
          // the kind first.
          t.kind = TypeRef::Kind::Composite;
        }
        return t;
      }
      // Parentheses leave no trace: "(string)" is classified exactly like "string".
      case Token::LParen: {
        Next();
        t = Type();
        Expect(Token::RParen);
        return t;
      }
      case Token::LBrack:
        SkipBalanced();
        Type();
        break;
      case Token::Mul:
        Next();
        Type();
        break;
      case Token::Map:
        Next();
        if (!Is(Token::LBrack)) Fail("expected '[', found " + Found());
        SkipBalanced();
        Type();
        break;
      case Token::Chan:
        Next();
        // Takes the arrow of "chan<- int"; "<-chan int" starts with the arrow and has its own case
        // below.
        Accept(Token::Arrow);
        Type();
        break;
      case Token::Arrow:
        Next();
        Expect(Token::Chan);
        Type();
        break;
      case Token::Func:
        Next();
        Signature();
        break;
      case Token::Struct:
      case Token::Interface:
        Next();
        if (!Is(Token::LBrace)) Fail("expected '{', found " + Found());
        SkipBalanced();
        break;
      default:
        Fail("expected type, found " + Found());
    }
    t.kind = TypeRef::Kind::Composite;
    return t;
  }

  // Expressions.
  static int Precedence(Token t) {
    switch (t) {
      case Token::LOr:
        return 1;
      case Token::LAnd:
        return 2;
      case Token::Eql:
      case Token::Neq:
      case Token::Lss:
      case Token::Leq:
      case Token::Gtr:
      case Token::Geq:
        return 3;
      case Token::Add:
      case Token::Sub:
      case Token::Or:
      case Token::Xor:
        return 4;
      case Token::Mul:
      case Token::Quo:
      case Token::Rem:
      case Token::Shl:
      case Token::Shr:
      case Token::And:
      case Token::AndNot:
        return 5;
      default:
        // Zero marks a token that is no binary operator. As min_prec starts at 0, it ends the loop
        // in Expression.
        return 0;
    }
  }

  // Expression and UnaryExpr each take a guard, so one parenthesis costs two levels: 249 around a
  // literal reach 2 * 249 + 2 = 500 and pass, one more fails. When the constructor throws, the
  // destructor does not run and depth_ stays raised, which is fine because the parser is
  // abandoned.
  struct DepthGuard {
    explicit DepthGuard(DeclParser& p) : p(p) {
      if (++p.depth_ > kMaxDepth) p.Fail("expression nested too deeply");
    }
    ~DepthGuard() { --p.depth_; }
    DeclParser& p;
  };

  // Precedence climbing. The strict comparison makes equal operators group to the left: in "1 +
  // 2*3 - 4", the "+" asks for its right side with 4, gets 2*3, and stops at "-", whose 4 is not
  // greater; the outer loop then makes the sum the left side of "-".
  Expr Expression(int min_prec) {
    DepthGuard guard(*this);
    Expr x = UnaryExpr();
    for (int prec = Precedence(Cur().tok); prec > min_prec; prec = Precedence(Cur().tok)) {
      Expr b;
      b.kind = Expr::Kind::Binary;
      b.tok = Cur().tok;
      b.pos = Cur().pos;
      Next();
      b.operands.push_back(std::move(x));
      b.operands.push_back(Expression(prec));
      x = std::move(b);
    }
    return x;
  }

  // Binds tighter than a binary operator but looser than a suffix: "-a.b" negates the selector
  // a.b.
  Expr UnaryExpr() {
    DepthGuard guard(*this);
    switch (Cur().tok) {
      case Token::Add:
      case Token::Sub:
      case Token::Not:
      case Token::Xor:
      case Token::Mul:
      case Token::And:
      case Token::Arrow:
      case Token::Tilde: {
        Expr u;
        u.kind = Expr::Kind::Unary;
        u.tok = Cur().tok;
        u.pos = Cur().pos;
        Next();
        u.operands.push_back(UnaryExpr());
        return u;
      }
      default:
        return PrimaryExpr();
    }
  }

  // A placeholder for an expression whose content is not kept, just its place.
  Expr Other(Position pos) {
    Expr e;
    e.kind = Expr::Kind::Other;
    e.pos = pos;
    return e;
  }

  Expr Operand() {
    const ScannedToken t = Cur();
    Expr e;
    e.pos = t.pos;
    switch (t.tok) {
      case Token::Int:
      case Token::Float:
      case Token::Imag:
      case Token::Char:
      case Token::String:
        e.kind = Expr::Kind::Literal;
        e.tok = t.tok;
        e.text = std::string(t.lit);
        Next();
        return e;
      case Token::Ident:
        e.kind = Expr::Kind::Ident;
        e.text = std::string(t.lit);
        Next();
        return e;
      case Token::LParen:
        Next();
        e.kind = Expr::Kind::Paren;
        e.operands.push_back(Expression(0));
        Expect(Token::RParen);
        return e;
      case Token::Func:
        Next();
        Signature();
        if (Is(Token::LBrace)) SkipBalanced();
        return Other(t.pos);
      case Token::LBrack:
      case Token::Struct:
      case Token::Map:
      case Token::Chan:
      case Token::Interface:
        // Reads just the type; the "{...}" or "(...)" that may follow is left to PrimaryExpr.
        Type();
        return Other(t.pos);
      default:
        Fail("expected operand, found " + Found());
    }
  }

  // Each suffix wraps what was read so far, so "T(f).g" becomes a selector over a call over T.
  Expr PrimaryExpr() {
    Expr x = Operand();
    for (;;) {
      switch (Cur().tok) {
        case Token::Period: {
          Next();
          if (Is(Token::LParen)) {  // a type assertion
            SkipBalanced();
            x = Other(x.pos);
            break;
          }
          Expr s;
          s.kind = Expr::Kind::Selector;
          // Copied before x is moved from below. A selector or call is placed at its start,
          // whereas a binary expression is placed at its operator.
          s.pos = x.pos;
          s.text = std::string(Expect(Token::Ident).lit);
          s.operands.push_back(std::move(x));
          x = std::move(s);
          break;
        }
        case Token::LBrack:
          SkipBalanced();
          x = Other(x.pos);
          break;
        // A brace here can be taken for a composite literal because expressions are parsed for
        // constants alone; statement headers such as "if x {" lie in bodies that are skipped.
        case Token::LBrace:
          SkipBalanced();
          x = Other(x.pos);
          break;
        case Token::LParen: {
          Expr c;
          c.kind = Expr::Kind::Call;
          c.pos = x.pos;
          // Operand 0 is the callee and the arguments follow it. A trailing comma is allowed, and
          // "..." is accepted without being recorded.
          c.operands.push_back(std::move(x));
          Next();
          while (!Is(Token::RParen)) {
            c.operands.push_back(Expression(0));
            Accept(Token::Ellipsis);
            if (!Accept(Token::Comma)) break;
          }
          Expect(Token::RParen);
          x = std::move(c);
          break;
        }
        default:
          return x;
      }
    }
  }

  Scanner scanner_;
  std::vector<ScannedToken> toks_;
  std::size_t at_ = 0;
  int depth_ = 0;
  int group_index_ = 0;
  // Set together by ConstSpec and cleared together by TopLevel, so one is null exactly when the
  // other is.
  std::shared_ptr<const TypeRef> last_type_;
  std::shared_ptr<const std::vector<Expr>> last_values_;
  DeclFile file_;
};

}  // namespace

// On failure the returned DeclFile is empty, so a half-read file does not get out. The error reads
// like "bad.go:3:3: missing init expr for const declaration".
rt::Result<DeclFile> ParseDecls(std::string_view filename, std::string_view src) {
  try {
    DeclParser p(src);
    return {p.Parse(), nullptr};
  } catch (const SyntaxError& e) {
    return {{}, rt::NewError(std::string(filename) + ":" + std::to_string(e.pos.line) + ":" + std::to_string(e.pos.column) + ": " + e.msg)};
  }
}

}  // namespace golang
