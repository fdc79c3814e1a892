package a
import 5
