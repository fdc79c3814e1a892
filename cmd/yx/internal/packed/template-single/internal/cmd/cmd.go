package cmd

import (
	"context"

	"github.com/yondo/yx/v2/frame/y"
	"github.com/yondo/yx/v2/net/yhttp"
	"github.com/yondo/yx/v2/os/ycmd"

	"github.com/yondo/template-single/internal/controller/hello"
)

var (
	// Main is the program's command: it serves the HTTP API.
	Main = ycmd.Command{
		Name:  "main",
		Usage: "main",
		Brief: "start http server",
		Func: func(ctx context.Context, parser *ycmd.Parser) (err error) {
			s := y.Server()
			s.Group("/", func(group *yhttp.RouterGroup) {
				group.Middleware(yhttp.MiddlewareHandlerResponse)
				group.Bind(
					hello.New(),
				)
			})
			s.Run()
			return nil
		},
	}
)
