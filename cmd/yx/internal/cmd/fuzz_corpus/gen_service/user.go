package user

import (
	"context"
	"fmt"

	"demo/internal/service"

	"github.com/yondo/yx/v2/os/ytime"
)

type sUser struct{}

type sEmpty struct {
}

type userCache struct{}

func init() {
	service.RegisterUser(&sUser{})
	service.RegisterEmpty(&sEmpty{})
}

func (c *userCache) Get() string { return "" }

// GetOne returns the user of the id.
// It never fails.
func (s *sUser) GetOne(ctx context.Context,
	id int,
) (string, error) {
	return s.check(id), nil
}

func (s *sUser) List(ctx context.Context, since *ytime.Time) ([]string, error) {
	return nil, nil
}

func (s *sUser) check(id int) string { return fmt.Sprintf("user-%d", id) }
