#ifndef PLATFORM_NETWORK_NET_BASE_MIME_UTIL_H_
#define PLATFORM_NETWORK_NET_BASE_MIME_UTIL_H_

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/files/file_path.h"

namespace net {

// The MIME type of a file extension (without its dot, any letter case)
// from the built-in table; false for an extension the table lacks.
bool GetMimeTypeFromExtension(std::string_view extension, std::string* type);
// The same for the extension of `path`.
bool GetMimeTypeFromFile(const base::FilePath& path, std::string* type);

// Appends the extensions (without dots) the built-in table knows for
// `mime_type`, in table order and each once; "type/*" matches every subtype.
// Types compare without regard to letter case.
void GetExtensionsForMimeType(std::string_view mime_type,
                              std::vector<std::string>* extensions);

// The type the first bytes of a body look like: HTML, PNG, GIF, JPEG, PDF,
// plain text, or "application/octet-stream" for other binary bytes. Never
// fails; an empty body is plain text.
std::string SniffMimeType(std::string_view content);

// Whether the bytes have to be looked at: no type, or the generic ones.
bool ShouldSniffMimeType(std::string_view mime_type);

}  // namespace net

#endif  // PLATFORM_NETWORK_NET_BASE_MIME_UTIL_H_
