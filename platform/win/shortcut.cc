/*
 * Writes and reads shortcut files by translating between ShortcutProperties, whose option bits say
 * which fields count, and the ShellLinkData that is loaded and saved as a whole. Writing builds a
 * complete link in memory, starting from an empty one or from the existing file as the operation
 * demands, lays the given fields over it and saves the result. Reading loads the link and copies
 * out the fields asked for. Nothing is kept between calls.
 */
#include "platform/win/shortcut.h"

#include "platform/win/shell_link.h"

namespace base::win {
namespace {

using Properties = ShortcutProperties;

// Writes the given fields of `properties` over `link`.
void ApplyProperties(const ShortcutProperties& properties,
                     ::win::ShellLinkData* link) {
  const uint32_t options = properties.options;
  if (options & Properties::PROPERTIES_TARGET) {
    link->path = properties.target.AsUTF16Unsafe();
  }
  if (options & Properties::PROPERTIES_WORKING_DIR) {
    link->working_directory = properties.working_dir.AsUTF16Unsafe();
  }
  if (options & Properties::PROPERTIES_ARGUMENTS) {
    link->arguments = properties.arguments;
  }
  if (options & Properties::PROPERTIES_DESCRIPTION) {
    link->description = properties.description;
  }
  if (options & Properties::PROPERTIES_ICON) {
    link->icon_location = properties.icon.AsUTF16Unsafe();
    link->icon_index = properties.icon_index;
  }
  // The ids live in the property store, so giving one to a link that was loaded without a store
  // also gives the link a store.
  if (options & Properties::PROPERTIES_APP_ID) {
    link->has_property_store = true;
    link->app_user_model_id = properties.app_id;
  }
  if (options & Properties::PROPERTIES_TOAST_ACTIVATOR_CLSID) {
    link->has_property_store = true;
    link->toast_activator_clsid = properties.toast_activator_clsid;
  }
}

}  // namespace

bool CreateOrUpdateShortcutLink(const FilePath& shortcut_path,
                                const ShortcutProperties& properties,
                                ShortcutOperation operation) {
  const std::u16string path = shortcut_path.AsUTF16Unsafe();
  ::win::ShellLinkData existing;
  // The short circuit skips the load for kCreateAlways, so a missing or unreadable old file does
  // not stop it. The other operations end here before anything is written.
  if (operation != ShortcutOperation::kCreateAlways &&
      FAILED(::win::LoadShellLink(path.c_str(), &existing))) {
    return false;
  }
  ::win::ShellLinkData link;
  if (operation == ShortcutOperation::kUpdateExisting) {
    // Starting from the loaded link keeps each field whose bit is unset: with just PROPERTIES_ICON
    // given, the old target is saved back as it was.
    link = existing;
  } else if (operation == ShortcutOperation::kReplaceExisting &&
             !(properties.options & Properties::PROPERTIES_ARGUMENTS)) {
    // The rest of the old link is dropped, so a description that is not given again ends up empty.
    link.arguments = existing.arguments;
  }
  ApplyProperties(properties, &link);
  return SUCCEEDED(::win::SaveShellLink(path.c_str(), link));
}

bool ResolveShortcutProperties(const FilePath& shortcut_path,
                               uint32_t options,
                               ShortcutProperties* properties) {
  ::win::ShellLinkData link;
  if (!properties || FAILED(::win::LoadShellLink(
                         shortcut_path.AsUTF16Unsafe().c_str(), &link))) {
    return false;
  }
  if (options & Properties::PROPERTIES_TARGET) {
    properties->target = FilePath::FromUTF16Unsafe(link.path);
  }
  if (options & Properties::PROPERTIES_WORKING_DIR) {
    properties->working_dir = FilePath::FromUTF16Unsafe(link.working_directory);
  }
  if (options & Properties::PROPERTIES_ARGUMENTS) {
    properties->arguments = link.arguments;
  }
  if (options & Properties::PROPERTIES_DESCRIPTION) {
    properties->description = link.description;
  }
  if (options & Properties::PROPERTIES_ICON) {
    properties->icon = FilePath::FromUTF16Unsafe(link.icon_location);
    properties->icon_index = link.icon_index;
  }
  // Asking for target and app id (0x21) gives 0x01 here, and 0x21 once a property store is found
  // below.
  uint32_t found =
      options &
      (Properties::PROPERTIES_TARGET | Properties::PROPERTIES_WORKING_DIR |
       Properties::PROPERTIES_ARGUMENTS | Properties::PROPERTIES_DESCRIPTION |
       Properties::PROPERTIES_ICON);
  if (link.has_property_store) {
    if (options & Properties::PROPERTIES_APP_ID) {
      properties->app_id = link.app_user_model_id;
    }
    if (options & Properties::PROPERTIES_TOAST_ACTIVATOR_CLSID) {
      properties->toast_activator_clsid = link.toast_activator_clsid;
    }
    found |= options & (Properties::PROPERTIES_APP_ID |
                        Properties::PROPERTIES_TOAST_ACTIVATOR_CLSID);
  }
  // Bits the caller had set before the call stay set. The call succeeds even when requested ids
  // were not found, so their bits tell.
  properties->options |= found;
  return true;
}

}  // namespace base::win
