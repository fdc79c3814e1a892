package cmd

import (
	"context"
	"time"

	"github.com/yondo/yx/v2/frame/y"
	"github.com/yondo/yx/v2/os/ycmd"
	"github.com/yondo/yx/v2/os/yproc"
	"github.com/yondo/yx/v2/os/ytimer"
)

var (
	// Main is the program's command: it runs the job every second until
	// the process is asked to stop.
	Main = ycmd.Command{
		Name:  "main",
		Usage: "main",
		Brief: "start the scheduled job",
		Func: func(ctx context.Context, parser *ycmd.Parser) (err error) {
			ytimer.Add(ctx, time.Second, func(ctx context.Context) {
				y.Log().Debug(ctx, "job running")
			})
			yproc.AddSigHandlerShutdown(shutdown)
			yproc.Listen()
			return nil
		},
	}
)
