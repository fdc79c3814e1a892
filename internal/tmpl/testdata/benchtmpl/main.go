// Command benchtmpl times Go's text/template on the benchmark templates of
// testdata/bench, for comparison with the C++ engine's benchmarks: it
// prints one line per case, "NAME NS_PER_OP".
package main

import (
	"bytes"
	"encoding/json"
	"fmt"
	"os"
	"path/filepath"
	"strings"
	"testing"
	"text/template"
)

func load(dir, name string) (string, any) {
	text, err := os.ReadFile(filepath.Join(dir, name+".tmpl"))
	if err != nil {
		panic(err)
	}
	raw, err := os.ReadFile(filepath.Join(dir, name+".json"))
	if err != nil {
		panic(err)
	}
	var data any
	if err := json.Unmarshal(raw, &data); err != nil {
		panic(err)
	}
	return string(text), data
}

var funcs = template.FuncMap{"upper": strings.ToUpper}

func main() {
	dir := os.Args[1]
	pageText, pageData := load(dir, "page")
	rowsText, rowsData := load(dir, "rows")
	rows := template.Must(template.New("rows").Funcs(funcs).Parse(rowsText))
	cases := []struct {
		name string
		f    func(b *testing.B)
	}{
		{"ParseAndRender10KB", func(b *testing.B) {
			for i := 0; i < b.N; i++ {
				t := template.Must(template.New("page").Funcs(funcs).Parse(pageText))
				var out bytes.Buffer
				if err := t.Execute(&out, pageData); err != nil {
					panic(err)
				}
			}
		}},
		{"Range1000RowsTwoCalls", func(b *testing.B) {
			for i := 0; i < b.N; i++ {
				var out bytes.Buffer
				if err := rows.Execute(&out, rowsData); err != nil {
					panic(err)
				}
			}
		}},
	}
	for _, c := range cases {
		r := testing.Benchmark(c.f)
		fmt.Printf("%s %d\n", c.name, r.NsPerOp())
	}
}
