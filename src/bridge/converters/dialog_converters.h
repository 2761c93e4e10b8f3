#ifndef SRC_BRIDGE_CONVERTERS_DIALOG_CONVERTERS_H_
#define SRC_BRIDGE_CONVERTERS_DIALOG_CONVERTERS_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-value.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/gfx/image.h"
#include "platform/ui/gfx/image_skia.h"
#include "src/bridge/script_dictionary.h"
#include "src/browser/login_item_options.h"
#include "src/ui/file_dialog_settings.h"
#include "src/win/message_box_request.h"

// Converters of images, dialog options, start-at-login settings and lists
// of UTF-16 texts. In the options readers every key is optional: a key that
// does not read leaves its field as the caller prepared it, and the result
// only says whether the value was an object. All run on the isolate's
// thread in its current context.

namespace vireo {

class HostWindow;

// Null and undefined leave `out` as it was; a path loads its image file
// (false when nothing loads); a native image is copied; else false.
bool ConvertV8ToImage(v8::Isolate* isolate,
                      v8::Local<v8::Value> value,
                      gfx::Image* out);
// A new native-image object.
v8::Local<v8::Value> ConvertImageToV8(v8::Isolate* isolate,
                                      const gfx::Image& image);
// As `ConvertV8ToImage` from an empty image.
bool ConvertV8ToImageSkia(v8::Isolate* isolate,
                          v8::Local<v8::Value> value,
                          gfx::ImageSkia* out);

bool ConvertV8ToFileDialogSettings(v8::Isolate* isolate,
                                   v8::Local<v8::Value> value,
                                   FileDialogSettings* out);
// Plain read: null and undefined set no parent; a window object gives its
// host window; anything else fails.
bool ReadParentWindowProperty(const ScriptDictionary& dictionary,
                              std::string_view key,
                              HostWindow** out);
bool ConvertV8ToFileFilterList(v8::Isolate* isolate,
                               v8::Local<v8::Value> value,
                               std::vector<FileFilter>* out);
bool ConvertV8ToFileFilter(v8::Isolate* isolate,
                           v8::Local<v8::Value> value,
                           FileFilter* out);
// `[{name, extensions}]`; empty when an element cannot be made.
v8::Local<v8::Value> ConvertFileFilterListToV8(
    v8::Isolate* isolate,
    const std::vector<FileFilter>& filters);

// The type is set in every case (0 when absent or invalid).
bool ConvertV8ToMessageBoxSettings(v8::Isolate* isolate,
                                   v8::Local<v8::Value> value,
                                   MessageBoxRequest* out);

bool ConvertV8ToLoginItemOptions(v8::Isolate* isolate,
                                 v8::Local<v8::Value> value,
                                 LoginItemOptions* out);
v8::Local<v8::Value> ConvertLoginItemOptionsToV8(v8::Isolate* isolate,
                                                 LoginItemOptions options);
// Empty when an entry cannot be made.
v8::Local<v8::Value> ConvertLoginLaunchEntryListToV8(
    v8::Isolate* isolate,
    const std::vector<LoginLaunchEntry>& entries);
v8::Local<v8::Value> ConvertLoginLaunchEntryToV8(v8::Isolate* isolate,
                                                 LoginLaunchEntry entry);

// An array of strings only; the output is replaced only on success.
bool ConvertV8ToU16StringList(v8::Isolate* isolate,
                              v8::Local<v8::Value> value,
                              std::vector<std::u16string>* out);

}  // namespace vireo

#endif  // SRC_BRIDGE_CONVERTERS_DIALOG_CONVERTERS_H_
