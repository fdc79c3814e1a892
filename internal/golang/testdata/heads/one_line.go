package a; import "fmt"; import f "fmt"; const c = 1
