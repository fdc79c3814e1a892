// Renders arbitrary text through a view, the first byte choosing the
// escaping mode: errors are fine, crashes are not.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "os/yview/yview.h"

namespace {

rt::Ptr<yview::View> MakeView(bool auto_encode) {
  rt::Ptr<yview::View> view = yview::New("/");
  view->SetAutoEncode(auto_encode);
  view->Assigns(rt::AnyMap{{"s", "<x>&'\"<no value>"}, {"l", rt::AnyList{1, "b"}}, {"m", rt::AnyMap{{"k", 2}}}});
  return view;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("YX_YVIEW_ERRORPRINT", "false", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  // Templates calling each other twice per level render for two to the
  // number of levels: a few calls keep runs short.
  std::size_t calls = 0;
  for (std::size_t at = text.find("template"); at != std::string_view::npos; at = text.find("template", at + 1)) ++calls;
  if (calls > 4 || text.find("include") != std::string_view::npos) return 0;
  static const rt::Ptr<yview::View> text_view = MakeView(false);
  static const rt::Ptr<yview::View> html_view = MakeView(true);
  const rt::Ptr<yview::View>& view = (data[0] & 1) ? html_view : text_view;
  auto [out, err] = view->ParseContent(rt::Background(), text, rt::AnyMap{{"p", 1}});
  (void)out;
  (void)err;
  return 0;
}
