#!/bin/sh
# The floor of `yx gen pb`: the same protoc command lines, one per proto
# file below the proto folder, and nothing else.
#   gen_pb_bench_floor.sh <proto folder> <api folder>
set -eu
proto=$1
api=$2
cd "$proto"
find "$proto" -name '*.proto' | sort | while read -r file; do
  protoc "--proto_path=$proto" "--go_out=paths=source_relative:$api" \
    "--go-grpc_out=paths=source_relative:$api" "$file"
done
