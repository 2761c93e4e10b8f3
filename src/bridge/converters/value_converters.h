#ifndef SRC_BRIDGE_CONVERTERS_VALUE_CONVERTERS_H_
#define SRC_BRIDGE_CONVERTERS_VALUE_CONVERTERS_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-value.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/time/time.h"
#include "platform/base/values.h"
#include "platform/network/public/cpp/resource_request_body.h"
#include "platform/network/public/mojom/host_resolver.h"
#include "platform/ui/events/keycodes/keyboard_codes.h"
#include "platform/ui/gfx/geometry/rect.h"

// Converters of request bodies, host-resolution options, service-worker
// states, times, engine value trees and key names. Script-to-native ones
// return false for a value of the wrong shape (the binding raises the
// argument error); they may leave their output partly written. All run on
// the isolate's thread in its current context.

namespace vireo {

// An array of element objects: `{type: "file", filePath, offset?, length?,
// modificationTime?}` (seconds since the Unix epoch; 0 means none) and
// `{type: "rawData", bytes}`; other types are skipped. The output gets a
// new body; elements appended before a failing item stay in it.
bool ConvertV8ToRequestBody(v8::Isolate* isolate,
                            v8::Local<v8::Value> value,
                            scoped_refptr<network::ResourceRequestBody>* out);

// An object; names that no table knows leave their field at its default.
bool ConvertV8ToResolveHostOptions(
    v8::Isolate* isolate,
    v8::Local<v8::Value> value,
    std::optional<network::mojom::ResolveHostParameters>* out);

// Sets `key` of `object` to a rectangle or size object.
void ConvertRectPartToV8(v8::Local<v8::Object> object,
                         std::string_view key,
                         const gfx::Rect& rect);
void ConvertSizePartToV8(v8::Local<v8::Object> object,
                         std::string_view key,
                         const gfx::Size& size);

// The engine's service-worker running states 0 to 3; any other value stops
// the process (the engine has no other).
v8::Local<v8::Value> ConvertServiceWorkerStatusToV8(v8::Isolate* isolate,
                                                    int32_t status);

// A `Date`; the null time is the Unix epoch, the maximum and minimum times
// are the infinite dates. Null when V8 cannot make the date.
v8::Local<v8::Value> ConvertTimeToJsDate(v8::Isolate* isolate, base::Time time);

// The value tree of a script value (see `content::V8ValueConverter`).
bool ConvertV8ToBaseValueInto(v8::Isolate* isolate,
                              v8::Local<v8::Value> value,
                              base::Value* out);
// As above, for values whose tree is a dictionary.
bool ConvertV8ToDictionaryValue(v8::Isolate* isolate,
                                v8::Local<v8::Value> value,
                                base::Value::Dict* out);
// Empty when V8 cannot make the value.
v8::Local<v8::Value> ConvertBaseValueToV8(v8::Isolate* isolate,
                                          const base::Value& value);

// The key a name stands for: a single character (letters in either case,
// digits, punctuation, the control characters of backspace, tab, return,
// escape, space and delete) or a named key, in any letter case.
// `shifted_character` is set to the character when the name stands for a
// shifted key of the US layout, and cleared otherwise. An unknown name logs
// a warning and gives `VKEY_UNKNOWN`.
ui::KeyboardCode KeyCodeForKeyName(std::string_view name,
                                   std::optional<char16_t>* shifted_character);

}  // namespace vireo

#endif  // SRC_BRIDGE_CONVERTERS_VALUE_CONVERTERS_H_
