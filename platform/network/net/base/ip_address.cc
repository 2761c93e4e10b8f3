/*
 * Parses, classifies, compares and prints IP addresses held as raw bytes in network order. The
 * byte count alone says what an address is: 4 for IPv4, 16 for IPv6, none for invalid. Text enters
 * through the literal parser, which the CIDR parser also uses, and the prefix test then works on
 * the bytes. IPv4-mapped IPv6 addresses are reduced to their IPv4 form wherever the two families
 * have to meet.
 */
#include "platform/network/net/base/ip_address.h"

#include <arpa/inet.h>

#include <cstring>

#include "platform/base/strings/string_number_conversions.h"

namespace net {

namespace {

constexpr uint8_t kIPv4MappedPrefix[12] = {0, 0, 0, 0, 0,    0,
                                           0, 0, 0, 0, 0xff, 0xff};

}  // namespace

IPAddress IPAddress::FromBytes(const uint8_t* data, size_t size) {
  IPAddress address;
  if (size == 4 || size == 16)
    address.bytes_.assign(data, data + size);
  return address;
}

IPAddress IPAddress::IPv4Localhost() {
  IPAddress address;
  address.bytes_ = {127, 0, 0, 1};
  return address;
}

IPAddress IPAddress::IPv6Localhost() {
  IPAddress address;
  address.bytes_.assign(16, 0);
  address.bytes_[15] = 1;
  return address;
}

bool IPAddress::AssignFromIPLiteral(std::string_view literal) {
  // Cleared first, so a failed parse leaves an invalid address rather than the previous one.
  bytes_.clear();
  if (literal.size() >= 2 && literal.front() == '[' && literal.back() == ']')
    literal = literal.substr(1, literal.size() - 2);
  // inet_pton wants a terminated string and rejects what is not a literal.
  std::string text(literal);
  if (text.find(':') != std::string::npos) {
    in6_addr v6;
    if (inet_pton(AF_INET6, text.c_str(), &v6) != 1)
      return false;
    bytes_.assign(v6.s6_addr, v6.s6_addr + 16);
    return true;
  }
  in_addr v4;
  if (inet_pton(AF_INET, text.c_str(), &v4) != 1)
    return false;
  // s_addr is already in network byte order, so a plain copy puts the first octet at index 0,
  // where IsLoopback looks for it.
  const auto* raw = reinterpret_cast<const uint8_t*>(&v4.s_addr);
  bytes_.assign(raw, raw + 4);
  return true;
}

bool IPAddress::IsIPv4MappedIPv6() const {
  // The size test comes first because memcmp reads 12 bytes.
  return IsIPv6() && std::memcmp(bytes_.data(), kIPv4MappedPrefix,
                                 sizeof kIPv4MappedPrefix) == 0;
}

IPAddress IPAddress::ToIPv4IfMapped() const {
  if (!IsIPv4MappedIPv6())
    return *this;
  IPAddress v4;
  v4.bytes_.assign(bytes_.begin() + 12, bytes_.end());
  return v4;
}

bool IPAddress::IsLoopback() const {
  IPAddress address = ToIPv4IfMapped();
  if (address.IsIPv4())
    return address.bytes_[0] == 127;
  return address == IPv6Localhost();
}

std::string IPAddress::ToString() const {
  // Zeroed, so an invalid address prints as an empty string.
  char text[INET6_ADDRSTRLEN] = {};
  if (IsIPv4())
    inet_ntop(AF_INET, bytes_.data(), text, sizeof text);
  else if (IsIPv6())
    inet_ntop(AF_INET6, bytes_.data(), text, sizeof text);
  return text;
}

bool IPAddressMatchesPrefix(const IPAddress& address,
                            const IPAddress& prefix,
                            size_t prefix_length) {
  if (!address.IsValid() || !prefix.IsValid())
    return false;
  IPAddress a = address;
  IPAddress p = prefix;
  if (a.size() != p.size()) {
    // Compare across families only through the mapped form.
    if (p.IsIPv4MappedIPv6() && prefix_length >= 96) {
      p = p.ToIPv4IfMapped();
      prefix_length -= 96;
    } else {
      a = a.ToIPv4IfMapped();
    }
    if (a.size() != p.size())
      return false;
  }
  // Checked after any conversion, as it keeps the byte indexing below in range; /33 never matches
  // an IPv4 address.
  if (prefix_length > a.size() * 8)
    return false;
  for (size_t bit = 0; bit < prefix_length; ++bit) {
    // Bits count from the top of each byte: bit 9 is mask 0x40 in byte 1.
    const uint8_t mask = static_cast<uint8_t>(0x80 >> (bit % 8));
    if ((a.bytes()[bit / 8] & mask) != (p.bytes()[bit / 8] & mask))
      return false;
  }
  return true;
}

bool ParseCIDRBlock(std::string_view cidr,
                    IPAddress* prefix,
                    size_t* prefix_length) {
  const size_t slash = cidr.find('/');
  if (slash == std::string_view::npos)
    return false;
  if (!prefix->AssignFromIPLiteral(cidr.substr(0, slash)))
    return false;
  unsigned bits = 0;
  // The limit depends on the family just parsed, 32 or 128. On this failure `*prefix` has already
  // been overwritten, while `*prefix_length` has not.
  if (!base::StringToUint(cidr.substr(slash + 1), &bits) ||
      bits > prefix->size() * 8) {
    return false;
  }
  *prefix_length = bits;
  return true;
}

}  // namespace net
