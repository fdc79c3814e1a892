// Package ybuild holds the build information text that yx build links in.
package ybuild

var builtInVarStr = ""

// Text is the linked text as it was given to the linker.
func Text() string { return builtInVarStr }
