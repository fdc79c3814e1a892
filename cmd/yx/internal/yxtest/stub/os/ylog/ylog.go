// Package ylog holds the framework's logger type.
package ylog

// Logger writes log lines; this one discards them.
type Logger struct{}

// New returns a logger.
func New() *Logger { return &Logger{} }
