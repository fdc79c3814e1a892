package a
import `raw\path`
