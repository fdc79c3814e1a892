package cmd

import (
	"os"

	"github.com/yondo/yx/v2/frame/y"
	"github.com/yondo/yx/v2/os/yctx"
)

// shutdown runs when the process receives a shutdown signal.
func shutdown(sig os.Signal) {
	y.Log().Infof(yctx.GetInitCtx(), "job stopped by signal %s", sig)
}
