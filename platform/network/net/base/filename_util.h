#ifndef PLATFORM_NETWORK_NET_BASE_FILENAME_UTIL_H_
#define PLATFORM_NETWORK_NET_BASE_FILENAME_UTIL_H_

#include <string>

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

// The name a download is saved under: the Content-Disposition's
// filename* (RFC 5987, UTF-8) or filename, else `suggested_name`, else the
// URL's last path component (percent-decoded), else its host, else
// `default_name`. Only the last component of a given name is kept;
// characters no file name may hold become "_", and leading and trailing
// dots and spaces go. `referrer_charset` and `mime_type` are accepted for
// callers' sake; names are read as UTF-8.
base::FilePath GenerateFileName(const GURL& url,
                                const std::string& content_disposition,
                                const std::string& referrer_charset,
                                const std::string& suggested_name,
                                const std::string& mime_type,
                                const std::string& default_name);

}  // namespace net

#endif  // PLATFORM_NETWORK_NET_BASE_FILENAME_UTIL_H_
