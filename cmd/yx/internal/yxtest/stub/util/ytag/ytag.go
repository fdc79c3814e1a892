// Package ytag holds the framework's enumeration registry, which the boot
// file that gen enums writes fills at the program's start.
package ytag

import "encoding/json"

// enumsMap maps the full name of a type to the JSON list of its values.
var enumsMap = map[string]json.RawMessage{}

// SetGlobalEnums fills the enumeration registry from a JSON object that
// maps full type names to the lists of their values.
func SetGlobalEnums(enumsJson string) error {
	return json.Unmarshal([]byte(enumsJson), &enumsMap)
}

// GetEnumsByType returns the JSON list registered for the type, or "".
func GetEnumsByType(typeName string) string {
	return string(enumsMap[typeName])
}
