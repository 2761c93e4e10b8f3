#ifndef PLATFORM_CONTENT_COMMON_FORK_SERVER_WIRE_H_
#define PLATFORM_CONTENT_COMMON_FORK_SERVER_WIRE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace content {

// One launch the browser asks of its fork server. The descriptors travel
// beside it: the child's channel end first, then its standard output and
// error when `has_stdout` / `has_stderr` say so.
struct ForkRequest {
  std::vector<std::string> argv;
  // "NAME=value" texts: the child's whole environment.
  std::vector<std::string> environment;
  // Empty: the server's own.
  std::string current_directory;
  bool has_stdout = false;
  bool has_stderr = false;

  size_t DescriptorCount() const {
    return 1 + (has_stdout ? 1 : 0) + (has_stderr ? 1 : 0);
  }
};

// A request's bytes follow a header of its byte size and descriptor count.
struct ForkRequestHeader {
  uint32_t payload_bytes = 0;
  uint32_t descriptors = 0;
};

// The server reads no more than this for one request.
inline constexpr uint32_t kMaxForkRequestBytes = 8u << 20;
inline constexpr uint32_t kMaxForkDescriptors = 3;

std::string EncodeForkRequest(const ForkRequest& request);
// Null for bytes that are not a whole well-formed request.
std::optional<ForkRequest> DecodeForkRequest(const std::string& bytes);

}  // namespace content

#endif  // PLATFORM_CONTENT_COMMON_FORK_SERVER_WIRE_H_
