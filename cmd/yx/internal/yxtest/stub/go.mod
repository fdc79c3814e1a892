module github.com/yondo/yx/v2

go 1.19
