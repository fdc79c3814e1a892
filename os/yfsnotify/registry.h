// The callbacks of every watcher of the process by id, and their ids.
#pragma once

#include "os/yfsnotify/yfsnotify.h"

namespace yfsnotify::detail {

rt::Int NextCallbackId();
void StoreCallback(const CallbackPtr& callback);
// The callback stored under id, taken out; null when there is none.
CallbackPtr TakeCallback(rt::Int id);

}  // namespace yfsnotify::detail
