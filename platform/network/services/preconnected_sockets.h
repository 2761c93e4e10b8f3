#ifndef PLATFORM_NETWORK_SERVICES_PRECONNECTED_SOCKETS_H_
#define PLATFORM_NETWORK_SERVICES_PRECONNECTED_SOCKETS_H_

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/base/memory/weak_ptr.h"
#include "platform/network/net/base/ip_endpoint.h"

namespace network {

// TCP connections opened ahead of the transfers of one network context,
// by the host and port of the URLs they are for, kept until a transfer to
// that host and port starts or the connections are closed. Network thread
// only.
class PreconnectedSockets {
 public:
  PreconnectedSockets();
  PreconnectedSockets(const PreconnectedSockets&) = delete;
  PreconnectedSockets& operator=(const PreconnectedSockets&) = delete;
  // Closes what no transfer took.
  ~PreconnectedSockets();

  // Opens `count` connections to `endpoint` for `host_and_port`, off the
  // network thread; they are kept as they open.
  void Open(const std::string& host_and_port,
            const net::IPEndPoint& endpoint,
            int count);
  // An open connection for `host_and_port`, now the caller's; -1 for none.
  int Take(const std::string& host_and_port);
  // Closes every connection kept, and those still opening.
  void CloseAll();

 private:
  void Keep(const std::string& host_and_port,
            uint64_t generation,
            std::vector<int> sockets);

  std::map<std::string, std::deque<int>> sockets_;
  // Raised by `CloseAll`: connections of an earlier one are not kept.
  uint64_t generation_ = 0;
  base::WeakPtrFactory<PreconnectedSockets> weak_factory_{this};
};

}  // namespace network

#endif  // PLATFORM_NETWORK_SERVICES_PRECONNECTED_SOCKETS_H_
