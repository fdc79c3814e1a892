package user

type sEmpty struct {
}
