/*
 * Converts file dialog settings back into a script object and gives download items both directions
 * of that conversion. The reader comes from the shared dialog converters and the writer is defined
 * here, so the two have to agree on the key names.
 */
#include "src/ui/dialog/download_dialog_settings.h"

#include "platform/gin/converter.h"
#include "src/bridge/converters/basic_converters.h"
#include "src/bridge/script_dictionary.h"
#include "src/session/download_item_wrapper.h"
#include "src/ui/dialog_converter_names.h"
#include "src/ui/dialog_converters.h"

namespace vireo {

namespace names = dialog_converter_names;

v8::Local<v8::Value> ConvertFileDialogSettingsToV8(
    v8::Isolate* isolate,
    const FileDialogSettings& settings) {
  ScriptDictionary dictionary = ScriptDictionary::CreateEmpty(isolate);
  v8::Local<v8::Value> filters =
      ConvertFileFilterListToV8(isolate, settings.filters);
  // The chain stops at the first key that cannot be set, and the caller then gets an empty handle
  // rather than a partly filled object. Callers must check for it.
  if (filters.IsEmpty() || !dictionary.Set(names::kTitle, settings.title) ||
      !dictionary.Set(names::kMessage, settings.message) ||
      !dictionary.Set(names::kButtonLabel, settings.button_label) ||
      !dictionary.Set(names::kNameFieldLabel, settings.name_field_label) ||
      !dictionary.Set(names::kDefaultPath, settings.default_path) ||
      !dictionary.SetValue(names::kFilters, filters) ||
      !dictionary.Set(names::kProperties, settings.properties) ||
      !dictionary.Set(names::kShowsTagField, settings.shows_tag_field) ||
      !dictionary.Set(names::kSecurityScopedBookmarks,
                      settings.security_scoped_bookmarks)) {
    return {};
  }
  return dictionary.GetHandle();
}

void InstallDownloadDialogSettings() {
  // The order matters: the reader from script comes first, then the writer to script.
  DownloadItemWrapper::SetDialogSettingsConverters(
      &ConvertV8ToFileDialogSettings, &ConvertFileDialogSettingsToV8);
}

}  // namespace vireo
