package a
import "\q"
