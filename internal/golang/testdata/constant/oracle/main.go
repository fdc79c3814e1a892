// Command constoracle prints the exported constants of Go packages as
// go/types sees them, one line per constant in the scope's sorted order:
// name, type, kind and exact value, separated by tabs, under a
// "package <import path>" line per package. Constants whose value go/types
// cannot know are left out. Arguments are import paths, resolved from the
// working folder.
package main

import (
	"fmt"
	"go/ast"
	"go/build"
	"go/constant"
	"go/importer"
	"go/parser"
	"go/token"
	"go/types"
	"os"
	"path/filepath"
)

var kindNames = map[constant.Kind]string{
	constant.Unknown: "Unknown",
	constant.Bool:    "Bool",
	constant.String:  "String",
	constant.Int:     "Int",
	constant.Float:   "Float",
	constant.Complex: "Complex",
}

func main() {
	fset := token.NewFileSet()
	imp := importer.ForCompiler(fset, "source", nil)
	cwd, _ := os.Getwd()
	out := os.Stdout
	for _, path := range os.Args[1:] {
		bp, err := build.Import(path, cwd, 0)
		if err != nil {
			fmt.Fprintf(os.Stderr, "%s: %v\n", path, err)
			os.Exit(1)
		}
		var files []*ast.File
		for _, name := range append(append([]string{}, bp.GoFiles...), bp.CgoFiles...) {
			f, err := parser.ParseFile(fset, filepath.Join(bp.Dir, name), nil, 0)
			if err != nil {
				continue
			}
			files = append(files, f)
		}
		conf := types.Config{
			Importer:         imp,
			IgnoreFuncBodies: true,
			FakeImportC:      true,
			Sizes:            types.SizesFor("gc", "amd64"),
			Error:            func(error) {},
		}
		pkg, _ := conf.Check(bp.ImportPath, fset, files, nil)
		fmt.Fprintf(out, "package %s\n", bp.ImportPath)
		scope := pkg.Scope()
		for _, name := range scope.Names() {
			c, ok := scope.Lookup(name).(*types.Const)
			if !ok || !c.Exported() || c.Val().Kind() == constant.Unknown {
				continue
			}
			fmt.Fprintf(out, "%s\t%s\t%s\t%s\n", name, types.TypeString(c.Type(), nil), kindNames[c.Val().Kind()], c.Val().ExactString())
		}
	}
}
