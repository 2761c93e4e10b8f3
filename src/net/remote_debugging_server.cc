/*
 * Starts the engine's remote-debugging server on a loopback address, with the port taken from the
 * process's command line. The start function hands the engine a socket factory holding address and
 * port, and the listening socket is made when the factory is asked for it. A bad port value turns
 * into 0 instead of stopping the start.
 */
#include "src/net/remote_debugging_server.h"

#include <utility>

#include "platform/base/command_line.h"
#include "platform/base/files/file_path.h"
#include "platform/base/path_service.h"
#include "platform/base/strings/string_number_conversions.h"
#include "platform/content/public/browser/devtools_agent_host.h"
#include "platform/content/public/common/content_switches.h"
#include "platform/network/net/base/ip_address.h"
#include "platform/network/net/base/ip_endpoint.h"
#include "platform/network/net/base/net_errors.h"
#include "src/browser/browser_names.h"

namespace vireo {
namespace {

constexpr int kBacklog = 10;

}  // namespace

std::unique_ptr<net::TCPServerSocket>
LoopbackServerSocketFactory::CreateWebServerSocket() {
  net::IPEndPoint endpoint;
  // The address must be an IP literal; a host name does not parse and gives null.
  if (!endpoint.address.AssignFromIPLiteral(address_)) {
    return nullptr;
  }
  endpoint.port = port_;
  auto socket = std::make_unique<net::TCPServerSocket>();
  if (socket->Listen(endpoint, kBacklog) != net::OK) {
    return nullptr;
  }
  return socket;
}

uint16_t ParseRemoteDebuggingPort(const std::string& value) {
  int port = 0;
  // The cast turns a negative number into a huge one, so one comparison rejects both ends: -1
  // becomes 4294967295 and is refused, as is 65535, while 65534 passes.
  if (!base::StringToInt(value, &port) ||
      static_cast<unsigned>(port) >= 65535) {
    return 0;
  }
  return static_cast<uint16_t>(port);
}

void StartRemoteDebuggingServer() {
  base::FilePath output_directory;
  if (!base::PathService::Get(kSessionDataDirPathKey, &output_directory)) {
    output_directory = base::FilePath();
  }
  const base::CommandLine& command_line =
      *base::CommandLine::ForCurrentProcess();
  // Without the switch the server still starts, on port 0.
  uint16_t port = 0;
  if (command_line.HasSwitch(::switches::kRemoteDebuggingPort)) {
    port = ParseRemoteDebuggingPort(
        command_line.GetSwitchValueASCII(::switches::kRemoteDebuggingPort));
  }
  content::DevToolsAgentHost::StartRemoteDebuggingServer(
      std::make_unique<LoopbackServerSocketFactory>("127.0.0.1", port),
      output_directory, base::FilePath());
}

}  // namespace vireo
