package v1

type GetUserListReq struct {
	Page int
}

type GetUserListRes struct {
}
// type InCommentReq struct {}
type (
	GroupedReq struct{}
)
