#ifndef PLATFORM_EXTENSIONS_COMMON_MIME_HANDLER_IDS_H_
#define PLATFORM_EXTENSIONS_COMMON_MIME_HANDLER_IDS_H_

#include <string>
#include <vector>

namespace extensions {

// The ids of the extensions allowed to handle MIME types, process-wide, in
// order. Empty unless a test control fills it.
const std::vector<std::string>& GetMimeHandlerExtensionIds();

// Test builds' control: replaces the list.
void SetMimeHandlerExtensionIdsForTesting(std::vector<std::string> ids);

}  // namespace extensions

#endif  // PLATFORM_EXTENSIONS_COMMON_MIME_HANDLER_IDS_H_
