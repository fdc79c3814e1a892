// Command difftmpl renders template cases with Go's own text/template (mode
// "text") or html/template (mode "html"), for the differential check of the
// C++ engine.
//
// It reads a JSON array of cases from the file named by its argument:
//
//	[{"name": "...", "mode": "text", "template": "...", "data": <any JSON>,
//	  "left": "{{", "right": "}}", "option": "missingkey=zero"}]
//
// and writes a JSON array of results in the same order to standard output:
//
//	[{"name": "...", "output": "...", "error": "...", "kind": "parse"|"exec"|""}]
package main

import (
	"bytes"
	"encoding/json"
	"fmt"
	htmltemplate "html/template"
	"os"
	"strings"
	texttemplate "text/template"
)

type testCase struct {
	Name     string          `json:"name"`
	Mode     string          `json:"mode"`
	Template string          `json:"template"`
	Data     json.RawMessage `json:"data"`
	Left     string          `json:"left"`
	Right    string          `json:"right"`
	Option   string          `json:"option"`
}

type result struct {
	Name   string `json:"name"`
	Output string `json:"output"`
	Error  string `json:"error"`
	Kind   string `json:"kind"`
}

// The functions both sides install for the cases.
func funcs() map[string]any {
	return map[string]any{
		"upper": strings.ToUpper,
		"join":  func(sep string, parts ...string) string { return strings.Join(parts, sep) },
		"fail":  func(s string) (string, error) { return "", &failure{s} },
		"pair":   func(a, b any) []any { return []any{a, b} },
		"repeat": func(s string, n int) string { return strings.Repeat(s, n) },
		"half":   func(f float64) float64 { return f / 2 },
		"yes":    func(b bool) string { return fmt.Sprint(b) },
	}
}

type failure struct{ text string }

func (f *failure) Error() string { return "failed: " + f.text }

type template interface {
	Execute(w *bytes.Buffer, data any) error
}

type textT struct{ t *texttemplate.Template }

func (t textT) Execute(w *bytes.Buffer, data any) error { return t.t.Execute(w, data) }

type htmlT struct{ t *htmltemplate.Template }

func (t htmlT) Execute(w *bytes.Buffer, data any) error { return t.t.Execute(w, data) }

func parse(c testCase) (template, error) {
	if c.Mode == "html" {
		t := htmltemplate.New(c.Name).Delims(c.Left, c.Right).Funcs(funcs())
		if c.Option != "" {
			t.Option(c.Option)
		}
		_, err := t.Parse(c.Template)
		return htmlT{t}, err
	}
	t := texttemplate.New(c.Name).Delims(c.Left, c.Right).Funcs(funcs())
	if c.Option != "" {
		t.Option(c.Option)
	}
	_, err := t.Parse(c.Template)
	return textT{t}, err
}

func run(c testCase) (r result) {
	r.Name = c.Name
	defer func() {
		if p := recover(); p != nil {
			r.Kind = "panic"
		}
	}()
	var data any
	if len(c.Data) > 0 {
		if err := json.Unmarshal(c.Data, &data); err != nil {
			r.Kind, r.Error = "data", err.Error()
			return r
		}
	}
	t, err := parse(c)
	if err != nil {
		r.Kind, r.Error = "parse", err.Error()
		return r
	}
	var out bytes.Buffer
	if err := t.Execute(&out, data); err != nil {
		r.Kind, r.Error = "exec", err.Error()
		return r
	}
	r.Output = out.String()
	return r
}

func main() {
	in, err := os.ReadFile(os.Args[1])
	if err != nil {
		os.Stderr.WriteString(err.Error() + "\n")
		os.Exit(2)
	}
	var cases []testCase
	if err := json.Unmarshal(in, &cases); err != nil {
		os.Stderr.WriteString(err.Error() + "\n")
		os.Exit(2)
	}
	results := make([]result, 0, len(cases))
	for _, c := range cases {
		results = append(results, run(c))
	}
	enc := json.NewEncoder(os.Stdout)
	enc.SetEscapeHTML(false)
	if err := enc.Encode(results); err != nil {
		os.Stderr.WriteString(err.Error() + "\n")
		os.Exit(2)
	}
}
