/*
 * Fixes at compile time the text that scripts meet in the global shortcut module: its module,
 * export, class and method names, and the error for use too early.
 */
#ifndef SRC_API_GLOBAL_SHORTCUT_GLOBAL_SHORTCUT_NAMES_H_
#define SRC_API_GLOBAL_SHORTCUT_GLOBAL_SHORTCUT_NAMES_H_

#include <string_view>

namespace vireo::global_shortcut_names {

inline constexpr char kModuleName[] = "global_shortcut";
inline constexpr char kExportName[] = "globalShortcut";
inline constexpr char kClassName[] = "GlobalShortcut";
inline constexpr char kRegisterAll[] = "registerAll";
inline constexpr char kRegister[] = "register";
inline constexpr char kIsRegistered[] = "isRegistered";
inline constexpr char kUnregister[] = "unregister";
inline constexpr char kUnregisterAll[] = "unregisterAll";
// Thrown by every method but the query before the application is ready.
inline constexpr char kNotReadyError[] =
    "globalShortcut can be used only once the app is ready";
// The view's size leaves out the closing NUL: 6 for "global" plus 8 for "Shortcut" gives 14. A
// changed text stops the build until its number follows.
static_assert(std::string_view(kExportName).size() == 14);
static_assert(std::string_view(kNotReadyError).size() == 53);

}  // namespace vireo::global_shortcut_names

#endif  // SRC_API_GLOBAL_SHORTCUT_GLOBAL_SHORTCUT_NAMES_H_
