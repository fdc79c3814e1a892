package y

import (
	"context"

	"github.com/yondo/yx/v2/net/yhttp"
)

// Server returns the HTTP server of the name, the default one when none is given.
func Server(name ...interface{}) *yhttp.Server {
	return yhttp.GetServer(name...)
}

// RequestFromCtx returns the request that the context belongs to.
func RequestFromCtx(ctx context.Context) *yhttp.Request {
	return yhttp.RequestFromCtx(ctx)
}
