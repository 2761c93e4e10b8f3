/*
 * Maps libcurl's result for a finished transfer to one of the network error codes. Control is a
 * single switch with no state. Results that alone say too little, such as a failed connect, send
 * or receive, are narrowed by the system error number. The rest ignore that number.
 */
#include "platform/network/net/base/curl_net_errors.h"

#include <curl/curl.h>

#include <cerrno>

#include "platform/network/net/base/net_errors.h"

namespace net {

namespace {

// What a failed connect means, from the socket's own error.
int ConnectError(int os_errno) {
  // With os_errno 0, when no system error was recorded, the default below answers with the general
  // connect failure.
  switch (os_errno) {
    case ECONNREFUSED:
      return ERR_CONNECTION_REFUSED;
    case ENETUNREACH:
    case EHOSTUNREACH:
      return ERR_ADDRESS_UNREACHABLE;
    case ETIMEDOUT:
      return ERR_CONNECTION_TIMED_OUT;
    case ECONNRESET:
      return ERR_CONNECTION_RESET;
    case EADDRNOTAVAIL:
      return ERR_ADDRESS_INVALID;
    default:
      return ERR_CONNECTION_FAILED;
  }
}

}  // namespace

// Several libcurl results share one error, so the mapping cannot be reversed. A caller that needs
// the exact cause must keep the original code.
int NetErrorFromCurlResult(int curl_code, int os_errno) {
  switch (static_cast<CURLcode>(curl_code)) {
    case CURLE_OK:
      return OK;
    case CURLE_UNSUPPORTED_PROTOCOL:
      return ERR_UNKNOWN_URL_SCHEME;
    case CURLE_URL_MALFORMAT:
      return ERR_INVALID_URL;
    case CURLE_COULDNT_RESOLVE_HOST:
      return ERR_NAME_NOT_RESOLVED;
    case CURLE_COULDNT_RESOLVE_PROXY:
      return ERR_PROXY_CONNECTION_FAILED;
    case CURLE_COULDNT_CONNECT:
      return ConnectError(os_errno);
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_UNKNOWN_OPTION:
      return ERR_INVALID_RESPONSE;
    case CURLE_PARTIAL_FILE:
      return ERR_CONTENT_LENGTH_MISMATCH;
    case CURLE_OUT_OF_MEMORY:
      return ERR_OUT_OF_MEMORY;
    case CURLE_OPERATION_TIMEDOUT:
      return ERR_TIMED_OUT;
    case CURLE_RANGE_ERROR:
      return ERR_REQUEST_RANGE_NOT_SATISFIABLE;
    // libcurl gives these when a callback ends the transfer, for instance a write callback that
    // takes fewer bytes than it was handed.
    case CURLE_ABORTED_BY_CALLBACK:
    case CURLE_WRITE_ERROR:
    case CURLE_READ_ERROR:
      return ERR_ABORTED;
    case CURLE_TOO_MANY_REDIRECTS:
      return ERR_TOO_MANY_REDIRECTS;
    case CURLE_GOT_NOTHING:
      return ERR_EMPTY_RESPONSE;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
      // EPIPE comes from writing to a socket that can no longer send, so it counts as a reset like
      // ECONNRESET. Any other number, 0 included, becomes a plain close.
      return os_errno == ECONNRESET || os_errno == EPIPE
                 ? ERR_CONNECTION_RESET
                 : ERR_CONNECTION_CLOSED;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_CIPHER:
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
      return ERR_SSL_PROTOCOL_ERROR;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
      return ERR_CERT_AUTHORITY_INVALID;
    // This concerns the client's own certificate, not the server's.
    case CURLE_SSL_CERTPROBLEM:
      return ERR_SSL_CLIENT_AUTH_CERT_NEEDED;
    case CURLE_SSL_CRL_BADFILE:
      return ERR_CERT_REVOKED;
    case CURLE_BAD_CONTENT_ENCODING:
      return ERR_CONTENT_DECODING_FAILED;
    case CURLE_LOGIN_DENIED:
    case CURLE_AUTH_ERROR:
      return ERR_INVALID_AUTH_CREDENTIALS;
    case CURLE_FILESIZE_EXCEEDED:
      return ERR_FILE_TOO_BIG;
    case CURLE_SEND_FAIL_REWIND:
      return ERR_UPLOAD_FILE_CHANGED;
    case CURLE_NOT_BUILT_IN:
    case CURLE_FUNCTION_NOT_FOUND:
      return ERR_NOT_IMPLEMENTED;
    case CURLE_BAD_FUNCTION_ARGUMENT:
      return ERR_INVALID_ARGUMENT;
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
      return ERR_INVALID_RESPONSE;
    default:
      return ERR_FAILED;
  }
}

}  // namespace net
