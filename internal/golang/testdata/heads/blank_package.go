package _
import "C"
