module github.com/yondo/yx

go 1.19
