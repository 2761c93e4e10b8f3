#ifndef SRC_COMMON_ACCESSIBILITY_PAGE_H_
#define SRC_COMMON_ACCESSIBILITY_PAGE_H_

#include <string_view>

namespace vireo {

// The accessibility page's documents among the bundle's data resources:
// its HTML (the default of its host), script and style sheet.
inline constexpr int kAccessibilityPageHtmlResource = 18381;
inline constexpr int kAccessibilityPageScriptResource = 18382;
inline constexpr int kAccessibilityPageStyleResource = 18383;

std::string_view AccessibilityPageHtml();
std::string_view AccessibilityPageScript();
std::string_view AccessibilityPageStyle();

}  // namespace vireo

#endif  // SRC_COMMON_ACCESSIBILITY_PAGE_H_
