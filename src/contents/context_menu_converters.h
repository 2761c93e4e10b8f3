#ifndef SRC_CONTENTS_CONTEXT_MENU_CONVERTERS_H_
#define SRC_CONTENTS_CONTEXT_MENU_CONVERTERS_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-value.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/content/public/browser/context_menu_params.h"
#include "src/bridge/script_dictionary.h"

// Converters of context menus and of how a menu was asked for. All run on
// the UI thread in the isolate's current context.

namespace vireo {

// The argument of the context-menu event; its frame is computed when a
// script first reads it.
v8::Local<v8::Value> ConvertContextMenuParamsToV8(
    v8::Isolate* isolate,
    const content::ContextMenuParams& params);
v8::Local<v8::Value> ConvertContextMenuMediaTypeToV8(
    v8::Isolate* isolate,
    const content::ContextMenuParams& params);
// "none" when absent or unknown.
v8::Local<v8::Value> ConvertFormControlTypeToV8(
    v8::Isolate* isolate,
    const std::optional<int32_t>& type);
// The paste entry asks the clipboard whether it holds anything.
v8::Local<v8::Value> ConvertEditFlagsToV8(v8::Isolate* isolate, int32_t flags);
v8::Local<v8::Value> ConvertMediaFlagsToV8(v8::Isolate* isolate, int32_t flags);
// `kind` must be 0 to 10.
void SetMenuSourceTypeProperty(ScriptDictionary& dictionary,
                               std::string_view key,
                               const int32_t* kind);
// One of the source names, exactly (letter case counts).
bool ConvertV8ToMenuEnum(v8::Isolate* isolate,
                         v8::Local<v8::Value> value,
                         int32_t* out);

}  // namespace vireo

#endif  // SRC_CONTENTS_CONTEXT_MENU_CONVERTERS_H_
