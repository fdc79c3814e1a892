package user

import "demo/api/user/v1"

func (c *C) GetList(ctx context.Context,
	req *v1.GetListReq) (res *v1.GetListRes, err error) {
}
