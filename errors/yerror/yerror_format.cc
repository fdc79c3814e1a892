/*
 * Renders an ErrorObject for the %s and %v verbs and as a JSON string.
 */
#include <string>
#include <string_view>

#include "errors/yerror/yerror.h"
#include "internal/rt/json_string.h"

namespace yerror {

void ErrorObject::Format(rt::FmtState& state, char32_t verb) const {
  if (verb != 's' && verb != 'v') return;
  // The '-' flag is tested first, so it wins when '+' is set as well.
  if (state.Flag('-')) {
    state.Write(OwnText());
  } else if (state.Flag('+')) {
    state.Write(verb == 's' ? Stack() : Error() + "\n" + Stack());
  } else {
    state.Write(Error());
  }
}

rt::Result<rt::Bytes> ErrorObject::MarshalJSON() const {
  std::string out;
  rt::AppendJSONString(out, Error(), true);
  return {rt::BytesOf(out), nullptr};
}

}  // namespace yerror
