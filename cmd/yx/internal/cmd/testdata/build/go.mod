module demo

go 1.19

require (
	github.com/yondo/yx v0.0.0
	github.com/yondo/yx/v2 v2.0.0
)

replace github.com/yondo/yx => ./yx

replace github.com/yondo/yx/v2 => ./yxv2
