// Package yres loads the resource packs that yx pack writes into Go files
// (base64 of a gzip stream of a zip archive) into the default tree.
package yres

import (
	"archive/zip"
	"bytes"
	"compress/gzip"
	"encoding/base64"
	"io"
)

// File is one packed file.
type File struct {
	name    string
	content []byte
}

// Name is the entry name.
func (f *File) Name() string { return f.name }

// Content is the unpacked content.
func (f *File) Content() []byte { return f.content }

var files = map[string]*File{}

// Add files every entry of the pack under prefix and its name.
func Add(content string, prefix ...string) error {
	packed, err := base64.StdEncoding.DecodeString(content)
	if err != nil {
		return err
	}
	gz, err := gzip.NewReader(bytes.NewReader(packed))
	if err != nil {
		return err
	}
	archive, err := io.ReadAll(gz)
	if err != nil {
		return err
	}
	reader, err := zip.NewReader(bytes.NewReader(archive), int64(len(archive)))
	if err != nil {
		return err
	}
	keyPrefix := ""
	if len(prefix) > 0 {
		keyPrefix = prefix[0]
	}
	for _, f := range reader.File {
		if f.FileInfo().IsDir() {
			continue
		}
		rc, err := f.Open()
		if err != nil {
			return err
		}
		data, err := io.ReadAll(rc)
		rc.Close()
		if err != nil {
			return err
		}
		files[keyPrefix+f.Name] = &File{name: f.Name, content: data}
	}
	return nil
}

// Get is the file at path, nil when absent.
func Get(path string) *File { return files[path] }
