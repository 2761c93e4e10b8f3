/*
 * Pairs an address with a port, compares such pairs by both parts and prints them as host:port
 * text.
 */
#ifndef PLATFORM_NETWORK_NET_BASE_IP_ENDPOINT_H_
#define PLATFORM_NETWORK_NET_BASE_IP_ENDPOINT_H_

#include <cstdint>
#include <string>

#include "platform/network/net/base/ip_address.h"

namespace net {

// An address and a port.
struct IPEndPoint {
  IPAddress address;
  uint16_t port = 0;

  // "1.2.3.4:80", "[::1]:80".
  std::string ToString() const {
    // Without brackets the colon before the port could not be told from those inside an IPv6
    // address.
    const std::string host =
        address.IsIPv6() ? "[" + address.ToString() + "]" : address.ToString();
    return host + ":" + std::to_string(port);
  }

  friend bool operator==(const IPEndPoint& a, const IPEndPoint& b) {
    return a.address == b.address && a.port == b.port;
  }
};

}  // namespace net

#endif  // PLATFORM_NETWORK_NET_BASE_IP_ENDPOINT_H_
