package main

import (
	_ "github.com/yondo/template-single/internal/packed"

	"github.com/yondo/yx/v2/os/yctx"

	"github.com/yondo/template-single/internal/cmd"
)

func main() {
	cmd.Main.Run(yctx.GetInitCtx())
}
