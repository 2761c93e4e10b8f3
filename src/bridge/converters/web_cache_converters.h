#ifndef SRC_BRIDGE_CONVERTERS_WEB_CACHE_CONVERTERS_H_
#define SRC_BRIDGE_CONVERTERS_WEB_CACHE_CONVERTERS_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-value.h>

#include "platform/blink/public/platform/web_cache.h"

namespace vireo {

// A renderer's memory-cache statistics: six kinds, each `{count, size,
// liveSize}`.
v8::Local<v8::Value> ConvertResourceStatToV8(
    v8::Isolate* isolate,
    const blink::WebCacheResourceTypeStat& stat);
v8::Local<v8::Value> ConvertWebFrameRecordToV8(
    v8::Isolate* isolate,
    const blink::WebCacheResourceTypeStats& stats);

}  // namespace vireo

#endif  // SRC_BRIDGE_CONVERTERS_WEB_CACHE_CONVERTERS_H_
