#ifndef SRC_CONTENTS_PRINT_SETTINGS_BUILDER_H_
#define SRC_CONTENTS_PRINT_SETTINGS_BUILDER_H_

#include <v8-forward.h>

#include <string>

#include "platform/base/values.h"

namespace vireo {

// The engine's print settings of a script's print options (own
// properties; a member of another type reads as its default), and the
// requested device name ("" for the default printer).
base::Value::Dict BuildPrintSettings(v8::Isolate* isolate,
                                     v8::Local<v8::Object> options,
                                     std::u16string* device_name);

}  // namespace vireo

#endif  // SRC_CONTENTS_PRINT_SETTINGS_BUILDER_H_
