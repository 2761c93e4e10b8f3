#include "platform/network/net/base/net_errors.h"

namespace net {

std::string ErrorToString(int error) {
  switch (error) {
    case OK:
      return "net::OK";
    case ERR_IO_PENDING:
      return "net::ERR_IO_PENDING";
    case ERR_FAILED:
      return "net::ERR_FAILED";
    case ERR_ABORTED:
      return "net::ERR_ABORTED";
    case ERR_FILE_NOT_FOUND:
      return "net::ERR_FILE_NOT_FOUND";
    case ERR_ACCESS_DENIED:
      return "net::ERR_ACCESS_DENIED";
    case ERR_INSUFFICIENT_RESOURCES:
      return "net::ERR_INSUFFICIENT_RESOURCES";
    case ERR_CONNECTION_REFUSED:
      return "net::ERR_CONNECTION_REFUSED";
    case ERR_NAME_NOT_RESOLVED:
      return "net::ERR_NAME_NOT_RESOLVED";
    case ERR_INVALID_URL:
      return "net::ERR_INVALID_URL";
    case ERR_UNKNOWN_URL_SCHEME:
      return "net::ERR_UNKNOWN_URL_SCHEME";
    case ERR_REQUEST_RANGE_NOT_SATISFIABLE:
      return "net::ERR_REQUEST_RANGE_NOT_SATISFIABLE";
    default:
      return "net::" + std::to_string(error);
  }
}

std::string ErrorToShortString(int error) {
  return ErrorToString(error).substr(5);
}

}  // namespace net
