// Prints the files that packed/data.go adds, each as its name, a tab and
// its content.
package main

import (
	"fmt"

	_ "demo/packed"

	"github.com/yondo/yx/v2/os/yres"
)

func main() {
	for _, name := range []string{"public/a.txt", "public/sub/b.txt"} {
		if file := yres.Get(name); file != nil {
			fmt.Printf("%s\t%s\n", name, file.Content())
		}
	}
}
