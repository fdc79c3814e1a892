// Prints the build information it was linked with: one line "key=value"
// per key, in key order.
package main

import (
	"fmt"
	"sort"

	"github.com/yondo/yx/v2/os/ybuild"
)

func main() {
	data := ybuild.Info().Data
	var keys []string
	for key := range data {
		keys = append(keys, key)
	}
	sort.Strings(keys)
	for _, key := range keys {
		fmt.Printf("%s=%v\n", key, data[key])
	}
}
