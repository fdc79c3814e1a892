module github.com/yondo/template-mono

go 1.19

require github.com/yondo/yx/v2 v2.5.0
