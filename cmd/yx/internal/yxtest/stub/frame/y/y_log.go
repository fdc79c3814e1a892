package y

import "github.com/yondo/yx/v2/os/ylog"

// Log returns the framework's default logger.
func Log(name ...string) *ylog.Logger {
	return ylog.New()
}
