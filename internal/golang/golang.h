// Go source reading: the lexer (Go's tokens with their positions, as
// go/scanner gives them) and the imports-only parser (a file's package
// clause and import declarations, as go/parser reads them in ImportsOnly
// mode).
//
//   golang::Scanner scanner(src, golang::ScanMode::ScanComments);
//   for (auto t = scanner.Scan(); t.tok != golang::Token::Eof; t = scanner.Scan()) {
//     std::cout << t.pos.line << ':' << t.pos.column << ' ' << golang::TokenString(t.tok) << '\n';
//   }
//
//   auto [file, err] = golang::ParseImports("user.go", src);
//   if (err) return err;                        // "user.go:1:1: expected 'package', found 'import'"
//   for (const golang::ImportSpec& spec : file.imports) use(spec.name, spec.path);  // path with its quotes
#pragma once

#include "internal/golang/scanner.h"
#include "internal/golang/token.h"
#include "internal/golang/imports.h"
