/*
 * Keeps in one place the strings by which the native menu and its script object know each other:
 * event names, native method names, the script methods that answer the model, and error texts. The
 * constants can be renamed freely within the native code, but changing a string changes what
 * scripts must use. Some lengths are checked while compiling.
 */
#ifndef SRC_API_MENU_MENU_NAMES_H_
#define SRC_API_MENU_MENU_NAMES_H_

#include <string_view>

namespace vireo::menu_names {

// Taking a string_view drops the closing NUL from the count, and constexpr lets the static_asserts
// below call it: "Menu" gives 4, not 5.
constexpr size_t Length(std::string_view text) {
  return text.size();
}

inline constexpr char kModuleName[] = "menu";
inline constexpr char kClassName[] = "Menu";
static_assert(Length(kClassName) == 4);

// Events.
inline constexpr char kOpeningEvent[] = "menu-will-show";
// The constant says closed but the event's text says "will-close"; listeners have to use the text.
inline constexpr char kClosedEvent[] = "menu-will-close";
static_assert(Length(kOpeningEvent) == 14 && Length(kClosedEvent) == 15);

// The native methods, in binding order.
inline constexpr char kInsertItem[] = "insertItem";
// The three kinds of item insertion have separate method names, so the kind is chosen by the
// method called.
inline constexpr char kInsertCheckItem[] = "insertCheckItem";
inline constexpr char kInsertRadioItem[] = "insertRadioItem";
inline constexpr char kInsertSeparator[] = "insertSeparator";
inline constexpr char kInsertSubMenu[] = "insertSubMenu";
inline constexpr char kSetIcon[] = "setIcon";
inline constexpr char kSetSecondaryLabel[] = "setSecondaryLabel";
inline constexpr char kSetToolTip[] = "setToolTip";
inline constexpr char kSetAuxiliaryTextA[] = "setAuxiliaryTextA";
inline constexpr char kSetAuxiliaryTextB[] = "setAuxiliaryTextB";
inline constexpr char kClear[] = "clear";
inline constexpr char kGetIndexOfCommandId[] = "getIndexOfCommandId";
inline constexpr char kGetItemCount[] = "getItemCount";
inline constexpr char kGetCommandIdAt[] = "getCommandIdAt";
inline constexpr char kGetLabelAt[] = "getLabelAt";
inline constexpr char kGetSecondaryLabelAt[] = "getSecondaryLabelAt";
inline constexpr char kGetToolTipAt[] = "getToolTipAt";
inline constexpr char kIsItemCheckedAt[] = "isItemCheckedAt";
inline constexpr char kIsEnabledAt[] = "isEnabledAt";
// Close to "_isCommandFlagSet" below, but a different method: this one is native, that one belongs
// to the script object.
inline constexpr char kIsCommandFlagSetAt[] = "isCommandFlagSetAt";
inline constexpr char kIsVisibleAt[] = "isVisibleAt";
inline constexpr char kPopupAt[] = "popupAt";
inline constexpr char kClosePopupAt[] = "closePopupAt";
inline constexpr char kGetAcceleratorTextAt[] = "getAcceleratorTextAt";

// The script object's answers to the model.
inline constexpr char kIsCommandIdChecked[] = "_isCommandIdChecked";
// The leading underscore, shared by this whole group, sets these script methods apart from the
// native names above.
inline constexpr char kIsCommandIdEnabled[] = "_isCommandIdEnabled";
inline constexpr char kIsCommandIdVisible[] = "_isCommandIdVisible";
// The text is longer than the constant's name, so search for the full string when tracing it into
// script.
inline constexpr char kShouldRegisterAccelerator[] =
    "_shouldRegisterAcceleratorForCommandId";
inline constexpr char kIsCommandFlagSet[] = "_isCommandFlagSet";
inline constexpr char kGetAcceleratorForCommandId[] =
    "_getAcceleratorForCommandId";
inline constexpr char kExecuteCommand[] = "_executeCommand";
// A method name, not to be confused with the "menu-will-show" event, which is spelled with dashes.
inline constexpr char kMenuWillShow[] = "_menuWillShow";

// Errors.
// The pop-up's source type is its sixth argument, counted from 0 as the
// binding's argument errors count.
inline constexpr char kBadSourceTypeError[] =
    "Argument 5 could not be converted: a menu source type was expected.";
inline constexpr char kBadIndexError[] = "Menu index out of range";
// One text for two cases: a menu put into itself, and a menu put into one that already lies
// beneath it.
inline constexpr char kSubmenuCycleError[] =
    "A menu cannot be its own submenu, nor a submenu of its submenus";

}  // namespace vireo::menu_names

#endif  // SRC_API_MENU_MENU_NAMES_H_
