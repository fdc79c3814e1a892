package v1

import (
	"github.com/yondo/yx/v2/frame/y"
)

// EchoReq carries the text to give back.
type EchoReq struct {
	y.Meta  `path:"/echo" tags:"Echo" method:"post" summary:"Gives the text back"`
	Content string `json:"content" v:"required" dc:"the text to give back"`
}

// EchoRes carries the text given.
type EchoRes struct {
	Content string `json:"content" dc:"the text given"`
}
