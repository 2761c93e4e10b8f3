#ifndef PLATFORM_NETWORK_NET_BASE_FILENAME_UTIL_H_
#define PLATFORM_NETWORK_NET_BASE_FILENAME_UTIL_H_

#include "platform/base/files/file_path.h"
#include "platform/network/url/gurl.h"

namespace net {

// "file://" and the absolute path, with the bytes a URL path may not hold
// percent-encoded.
GURL FilePathToFileURL(const base::FilePath& path);
// The path of a "file" URL, percent-decoded; false for another URL or one
// without a path.
bool FileURLToFilePath(const GURL& url, base::FilePath* path);

}  // namespace net

#endif  // PLATFORM_NETWORK_NET_BASE_FILENAME_UTIL_H_
