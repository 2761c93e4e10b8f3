#ifndef SRC_API_COMMAND_LINE_COMMAND_LINE_NAMES_H_
#define SRC_API_COMMAND_LINE_COMMAND_LINE_NAMES_H_

#include <string_view>

// Script-visible names of the command-line module, which every process has. The
// runtime's script bundles use the same texts.
namespace vireo::command_line_names {

// Linked-binding name.
inline constexpr char kCommandLineModule[] = "command_line";

// Command-line module.
inline constexpr char kHasSwitch[] = "hasSwitch";
inline constexpr char kGetSwitchValue[] = "getSwitchValue";
inline constexpr char kAppendSwitch[] = "appendSwitch";
inline constexpr char kRemoveSwitch[] = "removeSwitch";
inline constexpr char kAppendArgument[] = "appendArgument";
static_assert(std::string_view(kHasSwitch).size() == 9);
static_assert(std::string_view(kGetSwitchValue).size() == 14);
static_assert(std::string_view(kAppendSwitch).size() == 12);
static_assert(std::string_view(kRemoveSwitch).size() == 12);
static_assert(std::string_view(kAppendArgument).size() == 14);
// Switches whose names end so take a file path as their value.
inline constexpr char kPathSwitchSuffix[] = "-path";
static_assert(std::string_view(kPathSwitchSuffix).size() == 5);
// The engine's switch whose value the network service reads as a path.
inline constexpr char kNetLogSwitch[] = "log-net-log";

}  // namespace vireo::command_line_names

#endif  // SRC_API_COMMAND_LINE_COMMAND_LINE_NAMES_H_
