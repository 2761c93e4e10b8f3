#ifndef PLATFORM_NETWORK_NET_BASE_MIME_UTIL_H_
#define PLATFORM_NETWORK_NET_BASE_MIME_UTIL_H_

#include <string>

#include "platform/base/files/file_path.h"

namespace net {

// The MIME type of a file by its name's extension (in any letter case);
// false for an extension the table does not know.
bool GetMimeTypeFromFile(const base::FilePath& path, std::string* mime_type);

}  // namespace net

#endif  // PLATFORM_NETWORK_NET_BASE_MIME_UTIL_H_
