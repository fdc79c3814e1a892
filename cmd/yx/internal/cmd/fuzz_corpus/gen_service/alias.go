package user

import (
	m "demo/a/model"
	"demo/b/model"
)

type sUser struct{}

func (s *sUser) A(x *m.T, y model.U) {}
