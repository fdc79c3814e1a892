package a
import "x/ࡰ"
