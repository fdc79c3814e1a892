package main

import (
	_ "github.com/yondo/template-mono/app/svc-template/internal/packed"

	"github.com/yondo/yx/v2/os/yctx"

	"github.com/yondo/template-mono/app/svc-template/internal/cmd"
)

func main() {
	cmd.Main.Run(yctx.GetInitCtx())
}
