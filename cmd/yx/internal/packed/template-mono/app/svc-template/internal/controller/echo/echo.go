package echo

import (
	"context"

	"github.com/yondo/template-mono/app/svc-template/api/echo/v1"
)

// Controller answers the echo API.
type Controller struct{}

// New makes the controller.
func New() *Controller {
	return &Controller{}
}

// Echo gives the request's text back.
func (c *Controller) Echo(ctx context.Context, req *v1.EchoReq) (res *v1.EchoRes, err error) {
	return &v1.EchoRes{Content: req.Content}, nil
}
