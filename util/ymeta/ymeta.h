// Record meta data: the tag of a record's marker field Meta.
//
//   struct CreateUser {
//     YX_RECORD(CreateUser, "example.com/app/api");
//     YX_EMBED(Meta, R"(path:"/user" method:"post")", ::ymeta::Meta);
//     YX_FIELD(Name, "", std::string);
//   };
//   ymeta::Get(CreateUser{}, "method")->String();   // "post"
//   ymeta::Get(CreateUser{}, "tags").IsNil();        // true: no such key
//
// The field is found by name as Go's reflection finds one, through embedded
// records too: the shallowest field named Meta counts, two at the same depth
// count as none; it carries meta data when its type is Meta.
#pragma once

#include <string>
#include <string_view>

#include "container/yvar/yvar.h"
#include "internal/rt/map.h"
#include "internal/rt/ptr.h"
#include "internal/rt/record.h"
#include "os/ystructs/ystructs.h"

namespace ymeta {

// The marker: an empty record whose field tag holds the meta data.
struct Meta {
  YX_RECORD(Meta, "github.com/yondo/yx/util/ymeta");
};

// The meta data as key and text: nil when the value is no record (nor a
// pointer to or list of records); empty when the record has no Meta field;
// else ystructs::ParseTag of the field's tag.
rt::Map<std::string, std::string> Data(const ystructs::Object& object);

// A Var holding the meta text of key; nil when the key is not in the meta
// data.
rt::Ptr<yvar::Var> Get(const ystructs::Object& object, std::string_view key);

}  // namespace ymeta
