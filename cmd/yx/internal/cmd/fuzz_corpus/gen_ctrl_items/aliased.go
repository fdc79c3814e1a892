package user

import (
	api "demo/api/user/v2"
	"context"
)

func (c *C) Other(ctx context.Context, req *api.GetListReq) (res *api.GetListRes, err error) {
	return
}
