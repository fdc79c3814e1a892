package a
import . 
