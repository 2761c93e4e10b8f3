/*
 * Turns error codes into names, with one switch case generated per entry of the error list.
 */
#include "platform/network/net/base/net_errors.h"

namespace net {

std::string ErrorToString(int error) {
  switch (error) {
    case OK:
      return "net::OK";
// Two entries with the same code would not compile, as case labels must differ.
#define NET_ERROR(name, code) \
  case code:                  \
    return "net::ERR_" #name;
#include "platform/network/net/base/net_error_list.h"
#undef NET_ERROR
    default:
      return "net::" + std::to_string(error);
  }
}

std::string ErrorToShortString(int error) {
  // Skips the five characters of "net::", which every result above starts with.
  return ErrorToString(error).substr(5);
}

}  // namespace net
