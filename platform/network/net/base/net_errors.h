#ifndef PLATFORM_NETWORK_NET_BASE_NET_ERRORS_H_
#define PLATFORM_NETWORK_NET_BASE_NET_ERRORS_H_

#include <string>

namespace net {

inline constexpr int OK = 0;
inline constexpr int ERR_IO_PENDING = -1;
inline constexpr int ERR_FAILED = -2;
inline constexpr int ERR_ABORTED = -3;
inline constexpr int ERR_FILE_NOT_FOUND = -6;
inline constexpr int ERR_ACCESS_DENIED = -10;
inline constexpr int ERR_INSUFFICIENT_RESOURCES = -12;
inline constexpr int ERR_CONNECTION_REFUSED = -102;
inline constexpr int ERR_NAME_NOT_RESOLVED = -105;
inline constexpr int ERR_INVALID_URL = -300;
inline constexpr int ERR_UNKNOWN_URL_SCHEME = -302;
inline constexpr int ERR_REQUEST_RANGE_NOT_SATISFIABLE = -328;

// "net::" and the error's name ("net::ERR_FAILED"); "net::<code>" for codes
// this build does not name.
std::string ErrorToString(int error);
// The error's name without the "net::" prefix ("ERR_FAILED").
std::string ErrorToShortString(int error);

}  // namespace net

#endif  // PLATFORM_NETWORK_NET_BASE_NET_ERRORS_H_
