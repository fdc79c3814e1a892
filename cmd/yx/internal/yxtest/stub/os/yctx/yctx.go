// Package yctx holds the framework's contexts.
package yctx

import "context"

// GetInitCtx returns the context of the process start.
func GetInitCtx() context.Context { return context.Background() }
