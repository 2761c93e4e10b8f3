#ifndef PLATFORM_NETWORK_NET_BASE_FILENAME_UTIL_H_
#define PLATFORM_NETWORK_NET_BASE_FILENAME_UTIL_H_

#include "platform/base/files/file_path.h"
#include "platform/network/url/gurl.h"

namespace net {

// The absolute path a "file" URL names: its path percent-decoded, with "."
// and ".." components resolved (never above the root). False for another
// scheme, a host other than "localhost", or a path that decodes to a NUL
// or a separator inside a component, or with no path at all.
bool FileURLToFilePath(const GURL& url, base::FilePath* file_path);

// The "file" URL of an absolute path, its bytes percent-encoded where a
// URL path may not hold them.
GURL FilePathToFileURL(const base::FilePath& path);

}  // namespace net

#endif  // PLATFORM_NETWORK_NET_BASE_FILENAME_UTIL_H_
