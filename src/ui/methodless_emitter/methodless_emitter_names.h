#ifndef SRC_UI_METHODLESS_EMITTER_METHODLESS_EMITTER_NAMES_H_
#define SRC_UI_METHODLESS_EMITTER_METHODLESS_EMITTER_NAMES_H_

#include <string_view>

namespace vireo::methodless_emitter_names {

// The linked-binding name; the exports' key, which is also the object's
// name on require('vireo'); the class name of its template.
inline constexpr char kModuleName[] = "application_events";
inline constexpr char kExportKey[] = "applicationEvents";
inline constexpr char kTypeName[] = "ApplicationEvents";
static_assert(std::string_view(kExportKey).size() == 17);
static_assert(std::string_view(kExportKey).back() == 's');
static_assert(std::string_view(kTypeName).size() == 17);

}  // namespace vireo::methodless_emitter_names

#endif  // SRC_UI_METHODLESS_EMITTER_METHODLESS_EMITTER_NAMES_H_
