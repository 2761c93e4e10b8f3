#ifndef SRC_BRIDGE_BLOB_PIPE_NAMES_H_
#define SRC_BRIDGE_BLOB_PIPE_NAMES_H_

#include <cstdint>
#include <string_view>

namespace vireo::blob_pipe_names {

// The class name of the holders' script objects.
inline constexpr char kTypeName[] = "DataPipeHolder";
static_assert(std::string_view(kTypeName).size() == 14);

// Properties a converted request-body element gets for a data pipe.
inline constexpr char kBlobUuid[] = "blobUUID";
inline constexpr char kDataPipe[] = "dataPipe";

// Every failure to read a body.
inline constexpr char kReadError[] = "Could not read the body";
static_assert(std::string_view(kReadError).size() == 23);

// The largest body read into memory; a getter reporting more is refused.
inline constexpr uint64_t kMaxBodyBytes = uint64_t{1} << 30;

}  // namespace vireo::blob_pipe_names

#endif  // SRC_BRIDGE_BLOB_PIPE_NAMES_H_
