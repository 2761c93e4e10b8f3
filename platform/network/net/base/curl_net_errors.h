#ifndef PLATFORM_NETWORK_NET_BASE_CURL_NET_ERRORS_H_
#define PLATFORM_NETWORK_NET_BASE_CURL_NET_ERRORS_H_

namespace net {

// The network error a finished transfer reports for libcurl's result code
// and the system error number it saw (CURLINFO_OS_ERRNO, 0 when none);
// OK for success, ERR_FAILED for results without a closer name.
int NetErrorFromCurlResult(int curl_code, int os_errno);

}  // namespace net

#endif  // PLATFORM_NETWORK_NET_BASE_CURL_NET_ERRORS_H_
