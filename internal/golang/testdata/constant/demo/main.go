package main

import (
	_ "demo/internal/broken"
	"demo/internal/consts"
)

type Local int

const LocalA Local = 1

func main() { _ = consts.StatusA }
