// Prints the build information it was linked with, decoded: one line
// "key=value" per key in key order, then "json=" and the JSON text.
package main

import (
	"encoding/base64"
	"encoding/json"
	"fmt"
	"sort"

	"github.com/yondo/yx/v2/os/ybuild"
)

func main() {
	text, err := base64.StdEncoding.DecodeString(ybuild.Text())
	if err != nil {
		panic(err)
	}
	values := map[string]interface{}{}
	if err := json.Unmarshal(text, &values); err != nil {
		panic(err)
	}
	var keys []string
	for key := range values {
		keys = append(keys, key)
	}
	sort.Strings(keys)
	for _, key := range keys {
		fmt.Printf("%s=%v\n", key, values[key])
	}
	fmt.Printf("json=%s\n", text)
}
