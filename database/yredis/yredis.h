// The key-value store client is present only with its start-up: its
// configuration and instance maps, empty, and the message it gives when no
// adapter is set. Nothing in the framework or the tool uses it further.
//
//   yredis::Init();                        // at start-up, once
//   yredis::Configs().IsEmpty();           // true
//   yredis::MissingAdapterMessage();       // the text for a missing adapter
#pragma once

#include <string_view>

#include "container/ymap/ymap.h"

namespace yredis {

// Makes the package's state; later calls change nothing.
void Init();

// Configuration group name to its configuration, concurrency-safe.
ymap::StrAnyMap& Configs();
// Instance name to its client, concurrency-safe.
ymap::StrAnyMap& Instances();
// The text of the error a client gives when it has no adapter.
std::string_view MissingAdapterMessage();

}  // namespace yredis
