#ifndef SRC_BROWSER_REGISTERED_ENTRIES_H_
#define SRC_BROWSER_REGISTERED_ENTRIES_H_

#include <string>
#include <utility>
#include <vector>

namespace content {
class BrowserContext;
}  // namespace content

namespace vireo {

// (MIME type, extension id) of every type the allow-listed MIME-handler
// extensions enabled in `context` declare: the list's order, then each
// manifest's. Empty when the list is.
std::vector<std::pair<std::string, std::string>> CollectRegisteredEntries(
    content::BrowserContext* context);

// The extension id registered for `name` (compared byte-wise), or "" when
// none is. Several extensions' entries come unsorted, so a stably sorted
// copy is searched: the first declared of equal names wins.
std::string FindRegisteredEntryValue(content::BrowserContext* context,
                                     const std::string& name);

}  // namespace vireo

#endif  // SRC_BROWSER_REGISTERED_ENTRIES_H_
