// Package yjson holds the framework's JSON document type.
package yjson

// Json is a JSON document.
type Json struct{}
