#ifndef SRC_BRIDGE_UPLOAD_BODY_READER_NAMES_H_
#define SRC_BRIDGE_UPLOAD_BODY_READER_NAMES_H_

namespace vireo::upload_body_reader_names {

inline constexpr char kTypeName[] = "UploadBody";
inline constexpr char kRead[] = "read";
// Rejects a read made while another one waits.
inline constexpr char kReadPendingError[] =
    "A read of this upload body is already waiting";

}  // namespace vireo::upload_body_reader_names

#endif  // SRC_BRIDGE_UPLOAD_BODY_READER_NAMES_H_
