package main

import (
	_ "demo/internal/packed"
)

import "demo/internal/service"

func main() {
	name, _ := service.User().GetOne(nil, 7)
	println(name)
}
