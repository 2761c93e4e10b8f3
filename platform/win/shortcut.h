#ifndef PLATFORM_WIN_SHORTCUT_H_
#define PLATFORM_WIN_SHORTCUT_H_

#include <cstdint>
#include <string>

#include "platform/base/files/file_path.h"
#include "platform/win/rpc.h"

// The shortcut helpers of the base library on Windows, over the shell's
// link object (shell_link.h). Paths are Windows paths held as UTF-8.

namespace base::win {

// The properties of a shortcut; `options` says which fields are given.
struct ShortcutProperties {
  enum IndividualProperties : uint32_t {
    PROPERTIES_TARGET = 1U << 0,
    PROPERTIES_WORKING_DIR = 1U << 1,
    PROPERTIES_ARGUMENTS = 1U << 2,
    PROPERTIES_DESCRIPTION = 1U << 3,
    PROPERTIES_ICON = 1U << 4,
    PROPERTIES_APP_ID = 1U << 5,
    PROPERTIES_TOAST_ACTIVATOR_CLSID = 1U << 6,
    PROPERTIES_ALL = 0x7F,
  };

  void set_description(const std::u16string& text) {
    description = text;
    options |= PROPERTIES_DESCRIPTION;
  }

  FilePath target;
  FilePath working_dir;
  std::u16string arguments;
  std::u16string description;
  FilePath icon;
  int icon_index = -1;
  std::u16string app_id;
  GUID toast_activator_clsid = GUID_NULL;
  uint32_t options = 0;
};

enum class ShortcutOperation : int32_t {
  // Writes a new shortcut, replacing any file at the path.
  kCreateAlways = 0,
  // Rewrites an existing shortcut (fails when there is none); its arguments
  // stay when the new properties give none.
  kReplaceExisting = 1,
  // Changes only the given properties of an existing shortcut (fails when
  // there is none).
  kUpdateExisting = 2,
};

// Both need the calling thread to have joined a COM apartment; false on any
// failure.
bool CreateOrUpdateShortcutLink(const FilePath& shortcut_path,
                                const ShortcutProperties& properties,
                                ShortcutOperation operation);
// Fills the fields that `options` asks for and sets their bits. A link
// with a property store reports the user-model id and the class id even
// when none is stored (empty text, all-zero id); one without reports
// neither.
bool ResolveShortcutProperties(const FilePath& shortcut_path,
                               uint32_t options,
                               ShortcutProperties* properties);

}  // namespace base::win

#endif  // PLATFORM_WIN_SHORTCUT_H_
