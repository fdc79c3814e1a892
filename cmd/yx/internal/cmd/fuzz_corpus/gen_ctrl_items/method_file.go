package user

import (
	"context"

	"github.com/yondo/yx/v2/errors/ycode"
	"github.com/yondo/yx/v2/errors/yerror"

	"demo/api/user/v1"
)

func (c *ControllerV1) GetUserList(ctx context.Context, req *v1.GetUserListReq) (res *v1.GetUserListRes, err error) {
	return nil, yerror.NewCode(ycode.CodeNotImplemented)
}
