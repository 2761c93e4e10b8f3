#ifndef SRC_CONTENTS_TEXTURE_CONVERTERS_H_
#define SRC_CONTENTS_TEXTURE_CONVERTERS_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>

#include "src/contents/offscreen_texture_frame.h"

namespace vireo {

// `{textureInfo, release}` for one offscreen frame, which must carry its
// release holder and a known pixel format and widget type. `release()`
// gives the texture back (later calls do nothing). A texture collected
// unreleased is given back from a posted task, which also warns the
// process (once per process). On the UI thread, in the current context.
v8::Local<v8::Object> ConvertOffscreenSharedTextureToV8(
    v8::Isolate* isolate,
    OffscreenTextureFrame frame);

}  // namespace vireo

#endif  // SRC_CONTENTS_TEXTURE_CONVERTERS_H_
