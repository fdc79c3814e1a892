package a
import "\xff"
