// Messages to other processes of the framework on this machine: the
// receiver's port is read from its pid-to-port file, and the message goes
// as one package of JSON text over the loopback address, answered by one.
#include <unistd.h>

#include <mutex>

#include "errors/yerror/yerror.h"
#include "internal/intlog/intlog.h"
#include "internal/json/json.h"
#include "net/ytcp/ytcp.h"
#include "os/yproc/message.h"
#include "os/yproc/port_files.h"
#include "os/yproc/yproc.h"

namespace yproc {
namespace {

// The choice of the mapping folder, made once; a failed choice stays.
const rt::Result<std::string>& MappingFolderChoice() {
  static const auto* choice = [] {
    auto* out = new rt::Result<std::string>(detail::ChooseMappingFolder(detail::MappingFolderCandidates()));
    if (out->err) intlog::Errorf(rt::Background(), "%+v", out->err);
    return out;
  }();
  return *choice;
}

}  // namespace

rt::Result<std::string> PortMappingFolder() { return MappingFolderChoice(); }

rt::error Send(rt::Int pid, const rt::Bytes& data, std::string_view group) {
  MsgRequest request{};
  request.SenderPid = static_cast<std::int64_t>(::getpid());
  request.ReceiverPid = pid;
  request.Group = std::string(group);
  request.Data = data;
  auto [body, err] = json::Marshal(request);
  if (err) return err;

  const auto& [folder, folder_err] = MappingFolderChoice();
  const std::optional<rt::Int> port = folder_err ? std::nullopt : detail::ReadPortFile(folder, pid);
  if (!port) return yerror::Newf("could not find port for pid \"%d\"", pid);

  auto [conn, dial_err] = ytcp::NewPoolConn(rt::Sprintf("127.0.0.1:%d", *port));
  if (dial_err) return dial_err;
  ytcp::PkgOption option;
  option.Retry.Count = 3;
  auto [reply, send_err] = conn->SendRecvPkg(rt::View(body), option);
  rt::error close_err = conn->Close();
  if (reply.Empty()) return send_err ? send_err : close_err;
  MsgResponse response{};
  if (rt::error e = json::UnmarshalUseNumber(reply, &response)) return e;
  if (response.Code != 1) return yerror::New(response.Message);
  return nullptr;
}

rt::error Process::Send(const rt::Bytes& data) {
  if (Pid() == 0) return yerror::NewCode(ycode::CodeInvalidParameter, "invalid process");
  return yproc::Send(Pid(), data);
}

void Manager::Send(const rt::Bytes& data) {
  for (const ProcessPtr& p : Processes()) {
    [[maybe_unused]] const rt::error ignored = p->Send(data);
  }
}

rt::error Manager::SendTo(rt::Int pid, const rt::Bytes& data) { return yproc::Send(pid, data); }

}  // namespace yproc
