package main

import (
	_ "github.com/yondo/template-mono/app/job-template/internal/packed"

	"github.com/yondo/yx/v2/os/yctx"

	"github.com/yondo/template-mono/app/job-template/internal/cmd"
)

func main() {
	cmd.Main.Run(yctx.GetInitCtx())
}
