// The loader's side of preconnection. This libcurl connects every socket
// its open-socket hook gives it, also one already connected (which then
// fails), so a transfer cannot take a connection opened ahead: the first
// transfer to the host and port releases them and connects itself, with
// the host lookup the preconnection already made.

#include <sys/socket.h>
#include <unistd.h>

#include "platform/base/platform_journal.h"
#include "platform/base/strings/string_number_conversions.h"
#include "platform/network/services/curl_url_loader.h"

namespace network {

// static
curl_socket_t CurlURLLoader::OpenSocketCallback(void* self,
                                                curlsocktype purpose,
                                                curl_sockaddr* address) {
  auto* loader = static_cast<CurlURLLoader*>(self);
  if (purpose == CURLSOCKTYPE_IPCXN) {
    const std::string key =
        loader->host_ + ":" + base::NumberToString(loader->port_);
    PreconnectedSockets* preconnected =
        loader->context_->preconnected_sockets();
    bool released = false;
    for (int fd = preconnected->Take(key); fd >= 0;
         fd = preconnected->Take(key)) {
      close(fd);
      released = true;
    }
    if (released) {
      base::PlatformJournal::Record("network.preconnected-released(" + key +
                                    ")");
    }
  }
  return socket(address->family, address->socktype | SOCK_CLOEXEC,
                address->protocol);
}

}  // namespace network
