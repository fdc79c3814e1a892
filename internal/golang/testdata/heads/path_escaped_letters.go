package a
import "\u00e9t\u00e9"
