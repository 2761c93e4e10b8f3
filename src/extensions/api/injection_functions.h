#ifndef SRC_EXTENSIONS_API_INJECTION_FUNCTIONS_H_
#define SRC_EXTENSIONS_API_INJECTION_FUNCTIONS_H_

#include <string>
#include <string_view>
#include <vector>

namespace base {
class FilePath;
}  // namespace base

namespace vireo {

// Registers the functions that run an extension's scripts and add or
// remove its style sheets in a tab's frames: tabs.executeScript,
// insertCSS and removeCSS, and the scripting namespace's three.
void RegisterInjectionFunctions();

// The texts of `files` (as the extension names them, "/"-separated) from
// the extension's folder `root`; false with `*error` naming the first one
// that is absolute, climbs with "..", leaves the folder through a link or
// cannot be read. Blocking.
bool ReadExtensionFiles(const base::FilePath& root,
                        const std::vector<std::string>& files,
                        std::vector<std::string>* texts,
                        std::string* error);

// Names a style sheet an extension inserts: removing a sheet with the same
// key takes it away.
std::string StyleInjectionKey(std::string_view extension_id,
                              std::string_view url,
                              std::string_view text);

}  // namespace vireo

#endif  // SRC_EXTENSIONS_API_INJECTION_FUNCTIONS_H_
