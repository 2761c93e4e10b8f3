/*
 * Supplies the property names that dialog_converters.cc looks up on script objects, with
 * compile-time length checks on many of them. File dialog and message box options draw on the same
 * set: both read the window, title and message keys. The spellings are the contract with scripts,
 * since a changed literal makes the converter look for a different property.
 */
#ifndef SRC_UI_DIALOG_CONVERTER_NAMES_H_
#define SRC_UI_DIALOG_CONVERTER_NAMES_H_

#include <cstddef>
#include <string_view>

// Keys that the dialog converters read from scripts.
namespace vireo::dialog_converter_names {

// Counts characters up to the terminating NUL, which is left out: "window" gives 6 although its
// array holds 7 chars. Being constexpr, it can be used in the assertions below.
constexpr size_t Length(std::string_view text) {
  return text.size();
}

// Dialog options.
inline constexpr char kId[] = "id";
inline constexpr char kWindow[] = "window";
inline constexpr char kTitle[] = "title";
inline constexpr char kMessage[] = "message";
inline constexpr char kButtonLabel[] = "buttonLabel";
inline constexpr char kNameFieldLabel[] = "nameFieldLabel";
inline constexpr char kDefaultPath[] = "defaultPath";
inline constexpr char kFilters[] = "filters";
inline constexpr char kProperties[] = "properties";
inline constexpr char kShowsTagField[] = "showsTagField";
inline constexpr char kSecurityScopedBookmarks[] = "securityScopedBookmarks";
// This and the extensions key belong to one filter entry, not to the options object, and are used
// for both reading and writing filters.
inline constexpr char kName[] = "name";
inline constexpr char kExtensions[] = "extensions";
inline constexpr char kMessageBoxType[] = "messageBoxType";
inline constexpr char kButtons[] = "buttons";
inline constexpr char kDefaultId[] = "defaultId";
inline constexpr char kCancelId[] = "cancelId";
inline constexpr char kNoLink[] = "noLink";
inline constexpr char kDetail[] = "detail";
inline constexpr char kCheckboxLabel[] = "checkboxLabel";
inline constexpr char kCheckboxChecked[] = "checkboxChecked";
inline constexpr char kIcon[] = "icon";
inline constexpr char kTextWidth[] = "textWidth";
// Catches a dropped or doubled letter at build time; a swap of letters keeps the length and
// passes.
static_assert(Length(kWindow) == 6 && Length(kTitle) == 5 &&
              Length(kMessage) == 7 && Length(kSecurityScopedBookmarks) == 23 &&
              Length(kExtensions) == 10);
static_assert(Length(kMessageBoxType) == 14 && Length(kButtons) == 7 &&
              Length(kDefaultId) == 9 && Length(kCancelId) == 8 &&
              Length(kNoLink) == 6 && Length(kDetail) == 6 &&
              Length(kCheckboxLabel) == 13 && Length(kCheckboxChecked) == 15 &&
              Length(kTextWidth) == 9);

}  // namespace vireo::dialog_converter_names

#endif  // SRC_UI_DIALOG_CONVERTER_NAMES_H_
