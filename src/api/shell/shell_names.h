/*
 * Holds the texts that the shell module shares with scripts or puts into messages: function names,
 * option and property keys, operation names and error texts. Names and keys are character arrays,
 * while the message texts are string views. The assertions pin lengths, so an edit that adds or
 * drops a character stops the build, but a swapped letter does not.
 */
#ifndef SRC_API_SHELL_SHELL_NAMES_H_
#define SRC_API_SHELL_SHELL_NAMES_H_

#include <string_view>

namespace vireo::shell_names {

inline constexpr char kModuleName[] = "shell";

// Module functions, in the order they are set.
inline constexpr char kShowItemInFolder[] = "showItemInFolder";
inline constexpr char kOpenPath[] = "openPath";
inline constexpr char kOpenExternal[] = "openExternal";
inline constexpr char kTrashItem[] = "trashItem";
inline constexpr char kBeep[] = "beep";
inline constexpr char kWriteShortcutLink[] = "writeShortcutLink";
inline constexpr char kReadShortcutLink[] = "readShortcutLink";
// The view stops at the terminator, which is not counted: show, Item, In and Folder give 4 + 4 + 2
// + 6 = 16.
static_assert(std::string_view(kShowItemInFolder).size() == 16);
static_assert(std::string_view(kOpenPath).size() == 8);
static_assert(std::string_view(kOpenExternal).size() == 12);
static_assert(std::string_view(kTrashItem).size() == 9);
static_assert(std::string_view(kBeep).size() == 4);
static_assert(std::string_view(kWriteShortcutLink).size() == 17);
static_assert(std::string_view(kReadShortcutLink).size() == 16);

// Options of opening a URL.
inline constexpr char kActivateKey[] = "activate";
// An empty directory counts as none, and the shell then gets a null pointer.
inline constexpr char kWorkingDirectoryKey[] = "workingDirectory";
inline constexpr char kLogUsageKey[] = "logUsage";
static_assert(std::string_view(kActivateKey).size() == 8);
static_assert(std::string_view(kWorkingDirectoryKey).size() == 16);
static_assert(std::string_view(kLogUsageKey).size() == 8);

// Shortcut operations.
inline constexpr char kCreateOperation[] = "create";
// Operation names are compared exactly, so "Replace" is not accepted.
inline constexpr char kReplaceOperation[] = "replace";
inline constexpr char kUpdateOperation[] = "update";
static_assert(std::string_view(kReplaceOperation).size() == 7);

// Shortcut properties, in the order they are read and written.
inline constexpr char kTargetKey[] = "target";
inline constexpr char kCwdKey[] = "cwd";
inline constexpr char kArgsKey[] = "args";
inline constexpr char kDescriptionKey[] = "description";
inline constexpr char kIconKey[] = "icon";
// Goes with the icon: when writing, the icon is taken only if this index can be read as well.
inline constexpr char kIconIndexKey[] = "iconIndex";
inline constexpr char kAppUserModelIdKey[] = "appUserModelId";
// When reading a shortcut, this key is set only if the shortcut has the property; the other keys
// are set on each successful read.
inline constexpr char kToastActivatorClsidKey[] = "toastActivatorClsid";
static_assert(std::string_view(kCwdKey).size() == 3);
static_assert(std::string_view(kDescriptionKey).size() == 11);
static_assert(std::string_view(kIconIndexKey).size() == 9);
static_assert(std::string_view(kToastActivatorClsidKey).size() == 19);

// Texts of failures.
inline constexpr std::string_view kOpenPathFailed = "Failed to open path";
// The trailing space is part of the text and of its 16 characters, as the system's message is
// appended directly.
inline constexpr std::string_view kOpenExternalPrefix = "Failed to open: ";
inline constexpr std::string_view kReadShortcutFailed =
    "Failed to read shortcut link";
static_assert(kOpenPathFailed.size() == 19);
static_assert(kOpenExternalPrefix.size() == 16);
static_assert(kReadShortcutFailed.size() == 28);
// Log line of a folder window that did not open: text, path, separator,
// system text.
inline constexpr std::string_view kShowItemFailed =
    "Could not show the item in its folder: ";
inline constexpr std::string_view kShowItemFailedSeparator = ": ";

// The shell's verb that opens a URL.
inline constexpr char16_t kOpenVerb[] = u"open";
// Counts UTF-16 units, not bytes: the wide shell call takes this text as it is.
static_assert(std::u16string_view(kOpenVerb).size() == 4);

}  // namespace vireo::shell_names

#endif  // SRC_API_SHELL_SHELL_NAMES_H_
