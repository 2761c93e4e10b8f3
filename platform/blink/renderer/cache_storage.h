#ifndef PLATFORM_BLINK_RENDERER_CACHE_STORAGE_H_
#define PLATFORM_BLINK_RENDERER_CACHE_STORAGE_H_

#include <v8-context.h>
#include <v8-local-handle.h>

namespace blink {

// `caches`, `CacheStorage` and `Cache` in a world of a frame: the request
// caches the browser keeps for the frame's committed origin.
void InstallCacheStorage(v8::Local<v8::Context> context);

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_CACHE_STORAGE_H_
