// Package ybuild holds the build information that yx build links in: the
// base64 of a JSON object, in builtInVarStr.
package ybuild

import (
	"encoding/base64"
	"encoding/json"
)

var builtInVarStr = ""

// BuildInfo is the decoded build information.
type BuildInfo struct {
	Data map[string]interface{} // every build variable
}

// Info decodes the linked build information; empty when none was linked.
func Info() BuildInfo {
	info := BuildInfo{Data: map[string]interface{}{}}
	text, err := base64.StdEncoding.DecodeString(builtInVarStr)
	if err == nil {
		_ = json.Unmarshal(text, &info.Data)
	}
	return info
}
