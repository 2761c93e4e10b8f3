#ifndef PLATFORM_NETWORK_NET_BASE_NET_ERRORS_H_
#define PLATFORM_NETWORK_NET_BASE_NET_ERRORS_H_

#include <string>

namespace net {

inline constexpr int OK = 0;
#define NET_ERROR(name, code) inline constexpr int ERR_##name = code;
#include "platform/network/net/base/net_error_list.h"
#undef NET_ERROR

// "net::" and the error's name ("net::ERR_FAILED"); "net::<code>" for codes
// this build does not name.
std::string ErrorToString(int error);
// The error's name without the "net::" prefix ("ERR_FAILED").
std::string ErrorToShortString(int error);

}  // namespace net

#endif  // PLATFORM_NETWORK_NET_BASE_NET_ERRORS_H_
