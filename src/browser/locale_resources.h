#ifndef SRC_BROWSER_LOCALE_RESOURCES_H_
#define SRC_BROWSER_LOCALE_RESOURCES_H_

#include <string>

namespace vireo {

// The runtime's resource pack, in the executable's data directory.
inline constexpr char kResourcePackFileName[] = "resources.pak";

// Sets up the shared resource bundle for `locale` with the runtime's resource
// pack, and returns the locale it loaded. Used by the main delegate at start
// and by the browser main parts once the application locale is known.
std::string LoadLocaleResources(const std::string& locale);

}  // namespace vireo

#endif  // SRC_BROWSER_LOCALE_RESOURCES_H_
