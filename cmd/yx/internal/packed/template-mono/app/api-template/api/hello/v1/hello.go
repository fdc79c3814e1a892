package v1

import (
	"github.com/yondo/yx/v2/frame/y"
)

// HelloReq is the request of the hello page.
type HelloReq struct {
	y.Meta `path:"/hello" tags:"Hello" method:"get" summary:"You first hello api"`
}

// HelloRes is the response of the hello page, written as HTML.
type HelloRes struct {
	y.Meta `mime:"text/html" example:"string"`
}
