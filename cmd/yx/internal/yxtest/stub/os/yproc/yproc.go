// Package yproc holds the framework's process helpers.
package yproc

import "os"

// SigHandler handles a signal.
type SigHandler func(sig os.Signal)

var shutdownHandlers []SigHandler

// AddSigHandlerShutdown adds handlers run on a shutdown signal.
func AddSigHandlerShutdown(handlers ...SigHandler) {
	shutdownHandlers = append(shutdownHandlers, handlers...)
}

// Listen waits for signals and runs their handlers.
func Listen() {}
