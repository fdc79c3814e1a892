module github.com/yondo/yx/contrib/sdk/httpclient/v2

go 1.19

require github.com/yondo/yx/v2 v2.5.0
