/*
 * Builds the user agent text around what uname reports, asking again on each call since nothing is
 * cached.
 */
#include "platform/content/public/common/user_agent.h"

#include <sys/utsname.h>

namespace embedder_support {

std::string GetOsCpuDescription() {
  struct utsname name = {};
  // When uname fails, the text names no processor.
  if (uname(&name) != 0) {
    return "X11; Linux";
  }
  return std::string("X11; ") + name.sysname + " " + name.machine;
}

std::string BuildUserAgentFromProduct(std::string_view product) {
  std::string agent = "Mozilla/5.0 (";
  agent += GetOsCpuDescription();
  agent += ") ";
  agent += product;
  return agent;
}

}  // namespace embedder_support
