// Prints each file of the pack in packed/data.go: its name, a tab and its content.
package main

import (
	"fmt"
	"sort"

	_ "demo/packed"

	"github.com/yondo/yx/os/yres"
)

func main() {
	var names []string
	for name := range yres.Files() {
		names = append(names, name)
	}
	sort.Strings(names)
	for _, name := range names {
		fmt.Printf("%s\t%s\n", name, yres.Files()[name])
	}
}
