// Package ytime holds the framework's time type.
package ytime

import "time"

// Time wraps one time point of the standard library.
type Time struct {
	time.Time
}
