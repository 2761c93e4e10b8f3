#ifndef SRC_UI_PRINTING_PRINTING_NAMES_H_
#define SRC_UI_PRINTING_PRINTING_NAMES_H_

#include <string_view>

namespace vireo::printing_names {

// The linked-binding name, also the module's name on require('vireo'), and
// its one function.
inline constexpr char kModuleName[] = "printing";
inline constexpr char kGetPrinterListAsync[] = "getPrinterListAsync";
static_assert(std::string_view(kGetPrinterListAsync).size() == 19);

// Keys of a printer object, in the order they are set.
inline constexpr char kName[] = "name";
inline constexpr char kDisplayName[] = "displayName";
inline constexpr char kDescription[] = "description";
inline constexpr char kOptions[] = "options";
static_assert(std::string_view(kName).size() == 4);
static_assert(std::string_view(kDisplayName).size() == 11);
static_assert(std::string_view(kDescription).size() == 11);
static_assert(std::string_view(kOptions).size() == 7);

// Info-level log line of a failed enumeration.
inline constexpr char kEnumerationFailed[] = "Failed to enumerate printers";
static_assert(std::string_view(kEnumerationFailed).size() == 28);

}  // namespace vireo::printing_names

#endif  // SRC_UI_PRINTING_PRINTING_NAMES_H_
