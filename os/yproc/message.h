// The messages exchanged with other processes of the framework: one
// request package of JSON text, answered by one response package.
#pragma once

#include <string>

#include "internal/rt/record.h"
#include "internal/rt/scalar.h"
#include "internal/rt/slice.h"

namespace yproc {

struct MsgRequest {
  YX_RECORD(MsgRequest, "github.com/yondo/yx/os/yproc");
  YX_FIELD(SenderPid, "", rt::Int);
  YX_FIELD(ReceiverPid, "", rt::Int);
  YX_FIELD(Group, "", std::string);
  YX_FIELD(Data, "", rt::Bytes);  // base64 in JSON; null when nil
};

struct MsgResponse {
  YX_RECORD(MsgResponse, "github.com/yondo/yx/os/yproc");
  YX_FIELD(Code, "", rt::Int);  // 1: accepted
  YX_FIELD(Message, "", std::string);
  YX_FIELD(Data, "", rt::Bytes);
};

}  // namespace yproc
