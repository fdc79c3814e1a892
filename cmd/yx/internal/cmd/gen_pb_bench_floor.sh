#!/bin/sh
# The floor of `yx gen pb`: the same protoc command lines, one per proto
# file below the proto folder, and nothing else.
#   gen_pb_bench_floor.sh <proto folder> <api folder>
set -eu
proto=$1
api=$2
cd "$proto"
files=$(find "$proto" -name '*.proto' | sort)
[ -n "$files" ] || { echo "no proto files below $proto" >&2; exit 1; }
for file in $files; do
  protoc "--proto_path=$proto" "--go_out=paths=source_relative:$api" \
    "--go-grpc_out=paths=source_relative:$api" "$file"
done
