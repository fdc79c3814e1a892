package a
import ""
