package ylog

import (
	"context"
	"fmt"
)

// Debug writes a line at debug level.
func (l *Logger) Debug(ctx context.Context, v ...interface{}) {}

// Infof writes a formatted line at info level.
func (l *Logger) Infof(ctx context.Context, format string, v ...interface{}) { _ = fmt.Sprintf(format, v...) }
