// Command oracle prints what Go's own go/scanner and go/parser make of Go
// files, in the listing the lexer and imports parser tests compare with.
//
//	oracle scan FILE...     every token and every lexical error of each file
//	oracle imports FILE...  the package name and imports, or the first error
//	oracle bench N FILE...  the time to scan all files N times, in nanoseconds
//
// Without FILE arguments the file names are read from the standard input,
// one a line.
package main

import (
	"bufio"
	"fmt"
	"go/parser"
	"go/scanner"
	"go/token"
	"os"
	"strconv"
	"time"
)

func main() {
	out := bufio.NewWriter(os.Stdout)
	defer out.Flush()
	args := os.Args[2:]
	if len(args) == 0 || os.Args[1] == "bench" && len(args) == 1 {
		lines := bufio.NewScanner(os.Stdin)
		for lines.Scan() {
			args = append(args, lines.Text())
		}
	}
	switch os.Args[1] {
	case "scan":
		for _, name := range args {
			scanFile(out, name)
		}
	case "imports":
		for _, name := range args {
			importsOf(out, name)
		}
	case "bench":
		n, _ := strconv.Atoi(args[0])
		fmt.Fprintln(out, benchScan(n, args[1:]))
	}
}

func read(name string) []byte {
	src, err := os.ReadFile(name)
	if err != nil {
		fmt.Fprintln(os.Stderr, err)
		os.Exit(2)
	}
	return src
}

// place gives line:column of an offset, ignoring //line directives.
func place(fset *token.FileSet, file *token.File, offset int) string {
	p := fset.PositionFor(file.Pos(offset), false)
	return fmt.Sprintf("%d:%d", p.Line, p.Column)
}

func scanFile(out *bufio.Writer, name string) {
	src := read(name)
	fset := token.NewFileSet()
	file := fset.AddFile(name, -1, len(src))
	var errs []string
	var s scanner.Scanner
	s.Init(file, src, func(pos token.Position, msg string) {
		errs = append(errs, fmt.Sprintf("error %s: %s", place(fset, file, pos.Offset), msg))
	}, scanner.ScanComments)
	fmt.Fprintf(out, "== %s\n", name)
	for {
		pos, tok, lit := s.Scan()
		if tok == token.EOF {
			fmt.Fprintf(out, "%s EOF\n", place(fset, file, file.Offset(pos)))
			break
		}
		fmt.Fprintf(out, "%s %s %+q\n", place(fset, file, file.Offset(pos)), tok, lit)
	}
	for _, e := range errs {
		fmt.Fprintln(out, e)
	}
}

func importsOf(out *bufio.Writer, name string) {
	src := read(name)
	fset := token.NewFileSet()
	f, err := parser.ParseFile(fset, name, src, parser.ImportsOnly)
	fmt.Fprintf(out, "== %s\n", name)
	if err != nil {
		first := err.(scanner.ErrorList)[0]
		file := fset.File(token.Pos(1))
		fmt.Fprintf(out, "error %s: %s\n", place(fset, file, first.Pos.Offset), first.Msg)
		return
	}
	fmt.Fprintf(out, "package %s\n", f.Name.Name)
	for _, spec := range f.Imports {
		alias := "-"
		if spec.Name != nil {
			alias = spec.Name.Name
		}
		fmt.Fprintf(out, "import %s %s\n", alias, spec.Path.Value)
	}
}

func benchScan(n int, names []string) int64 {
	var srcs [][]byte
	for _, name := range names {
		srcs = append(srcs, read(name))
	}
	start := time.Now()
	tokens := 0
	for i := 0; i < n; i++ {
		for _, src := range srcs {
			fset := token.NewFileSet()
			file := fset.AddFile("", -1, len(src))
			var s scanner.Scanner
			s.Init(file, src, nil, scanner.ScanComments)
			for {
				_, tok, _ := s.Scan()
				tokens++
				if tok == token.EOF {
					break
				}
			}
		}
	}
	elapsed := time.Since(start).Nanoseconds()
	if tokens == 0 {
		os.Exit(3)
	}
	return elapsed
}
