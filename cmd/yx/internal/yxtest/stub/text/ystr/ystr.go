// Package ystr holds the text functions that generated code calls.
package ystr

import "strings"

// HasPrefix tells whether s begins with prefix.
func HasPrefix(s, prefix string) bool {
	return strings.HasPrefix(s, prefix)
}

// TrimRight removes the trailing characters of characterMask, or of blanks
// and line breaks when no mask is given.
func TrimRight(str string, characterMask ...string) string {
	mask := " \t\n\r\v\f\x00"
	if len(characterMask) > 0 {
		mask = characterMask[0]
	}
	return strings.TrimRight(str, mask)
}
