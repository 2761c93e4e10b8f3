#ifndef SRC_EXTENSIONS_API_TABS_API_H_
#define SRC_EXTENSIONS_API_TABS_API_H_

#include <cstdint>

namespace vireo {

// Registers the tabs functions: query, get, update and reload, and the
// zoom functions. A tab is a web contents of the caller's own session,
// named by its wrapper's id.
void RegisterTabsFunctions();

// A contents' last-active time (microseconds since 1601) as the
// milliseconds since 1970 a tab record carries: 0 stays 0, the extreme
// times are the infinities.
double TabLastAccessedMilliseconds(int64_t microseconds_since_1601);

}  // namespace vireo

#endif  // SRC_EXTENSIONS_API_TABS_API_H_
