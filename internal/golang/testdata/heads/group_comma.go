package a
import ("fmt",)
