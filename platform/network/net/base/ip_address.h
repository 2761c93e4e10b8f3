#ifndef PLATFORM_NETWORK_NET_BASE_IP_ADDRESS_H_
#define PLATFORM_NETWORK_NET_BASE_IP_ADDRESS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace net {

// An IPv4 (4 bytes) or IPv6 (16 bytes) address; empty when invalid.
class IPAddress {
 public:
  IPAddress() = default;

  // 4 or 16 bytes; any other size gives an invalid address.
  static IPAddress FromBytes(const uint8_t* data, size_t size);
  static IPAddress IPv4Localhost();
  static IPAddress IPv6Localhost();

  // Dotted IPv4 or IPv6 text; brackets around IPv6 are accepted.
  bool AssignFromIPLiteral(std::string_view literal);

  bool IsValid() const { return size() == 4 || size() == 16; }
  bool IsIPv4() const { return size() == 4; }
  bool IsIPv6() const { return size() == 16; }
  // 127.0.0.0/8, ::1 and IPv4-mapped loopback.
  bool IsLoopback() const;
  bool IsIPv4MappedIPv6() const;
  // IPv4-mapped addresses as their IPv4 address; others unchanged.
  IPAddress ToIPv4IfMapped() const;

  size_t size() const { return bytes_.size(); }
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  // Without brackets ("::1", "10.0.0.1").
  std::string ToString() const;

  friend bool operator==(const IPAddress& a, const IPAddress& b) {
    return a.bytes_ == b.bytes_;
  }

 private:
  std::vector<uint8_t> bytes_;
};

// Whether the first `prefix_length` bits of `address` are those of
// `prefix`; an IPv4 address and an IPv4-mapped IPv6 prefix compare by
// their IPv4 bits, and the other way round.
bool IPAddressMatchesPrefix(const IPAddress& address,
                            const IPAddress& prefix,
                            size_t prefix_length);

// "address/bits" as used by bypass lists; false for a bad address, a
// missing or oversized length.
bool ParseCIDRBlock(std::string_view cidr,
                    IPAddress* prefix,
                    size_t* prefix_length);

}  // namespace net

#endif  // PLATFORM_NETWORK_NET_BASE_IP_ADDRESS_H_
