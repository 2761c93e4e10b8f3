#ifndef SRC_COMMON_NET_NET_NAMES_H_
#define SRC_COMMON_NET_NET_NAMES_H_

#include <string_view>

namespace vireo::net_names {

// The net module and its functions.
inline constexpr char kNetModule[] = "net";
inline constexpr char kIsOnline[] = "isOnline";
inline constexpr char kIsValidHeaderName[] = "isValidHeaderName";
inline constexpr char kIsValidHeaderValue[] = "isValidHeaderValue";
inline constexpr char kFileUrlToFilePath[] = "fileURLToFilePath";
inline constexpr char kResolveHost[] = "resolveHost";
static_assert(std::string_view(kIsOnline).size() == 8);
static_assert(std::string_view(kIsValidHeaderName).size() == 17);
static_assert(std::string_view(kIsValidHeaderValue).size() == 18);
static_assert(std::string_view(kFileUrlToFilePath).size() == 17);
static_assert(std::string_view(kResolveHost).size() == 11);

inline constexpr char kFileUrlConversionFailed[] =
    "Failed to convert URL to file path";
static_assert(std::string_view(kFileUrlConversionFailed).size() == 34);

// A host resolution's answer: {endpoints: [{address, family}]}.
inline constexpr char kEndpoints[] = "endpoints";
static_assert(std::string_view(kEndpoints).size() == 9);
inline constexpr char kAddress[] = "address";
inline constexpr char kFamily[] = "family";
inline constexpr char kFamilyIPv4[] = "ipv4";
inline constexpr char kFamilyIPv6[] = "ipv6";

}  // namespace vireo::net_names

#endif  // SRC_COMMON_NET_NET_NAMES_H_
