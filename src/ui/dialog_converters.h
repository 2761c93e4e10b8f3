#ifndef SRC_UI_DIALOG_CONVERTERS_H_
#define SRC_UI_DIALOG_CONVERTERS_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-value.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/gin/converter.h"
#include "platform/win/windows_types.h"
#include "src/bridge/script_dictionary.h"
#include "src/win/file_dialog_settings.h"
#include "src/win/message_box_request.h"

// Converters of dialog options and lists of UTF-16 texts. In the options
// readers every key is optional: a key that does not read leaves its field as
// the caller prepared it, and the result only says whether the value was an
// object. All run on the isolate's thread in its current context.

namespace vireo {

bool ConvertV8ToFileDialogSettings(v8::Isolate* isolate,
                                   v8::Local<v8::Value> value,
                                   FileDialogSettings* out);
// Plain read: null and undefined set no parent; a window object gives its
// native window's handle; anything else fails.
bool ReadParentWindowProperty(const ScriptDictionary& dictionary,
                              std::string_view key,
                              HWND* out);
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

// An array of strings only; the output is replaced only on success.
bool ConvertV8ToU16StringList(v8::Isolate* isolate,
                              v8::Local<v8::Value> value,
                              std::vector<std::u16string>* out);

}  // namespace vireo

namespace gin {

template <>
struct Converter<vireo::FileDialogSettings> {
  static bool FromV8(v8::Isolate* isolate,
                     v8::Local<v8::Value> val,
                     vireo::FileDialogSettings* out);
};

template <>
struct Converter<vireo::MessageBoxRequest> {
  static bool FromV8(v8::Isolate* isolate,
                     v8::Local<v8::Value> val,
                     vireo::MessageBoxRequest* out);
};

}  // namespace gin

#endif  // SRC_UI_DIALOG_CONVERTERS_H_
