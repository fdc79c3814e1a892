// Package yres reads back the packs that yx pack writes into Go files:
// base64 of a gzip stream of a zip archive.
package yres

import (
	"archive/zip"
	"bytes"
	"compress/gzip"
	"encoding/base64"
	"io"
)

var files = map[string][]byte{}

// Add files every entry of the pack under its name.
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
		files[f.Name] = data
	}
	return nil
}

// Files are the files added so far, by name.
func Files() map[string][]byte { return files }
