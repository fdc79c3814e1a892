package a
import (
	"fmt"; . "strings"; _ "embed"
	x `os`
)
import "y"; import ()
func f() {}
import "late"
