package hello

import (
	"context"

	"github.com/yondo/yx/v2/frame/y"

	"github.com/yondo/template-mono/app/api-template/api/hello/v1"
)

// Controller answers the hello API.
type Controller struct{}

// New makes the controller.
func New() *Controller {
	return &Controller{}
}

// Hello writes a fixed greeting.
func (c *Controller) Hello(ctx context.Context, req *v1.HelloReq) (res *v1.HelloRes, err error) {
	y.RequestFromCtx(ctx).Response.Writeln("Hello World!")
	return
}
