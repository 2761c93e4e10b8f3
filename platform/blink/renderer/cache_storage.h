#ifndef PLATFORM_BLINK_RENDERER_CACHE_STORAGE_H_
#define PLATFORM_BLINK_RENDERER_CACHE_STORAGE_H_

#include <v8-context.h>
#include <v8-function-callback.h>
#include <v8-local-handle.h>

#include <functional>
#include <string>

#include "platform/blink/public/common/cache_storage/cache_storage_ipc.h"
#include "platform/blink/renderer/first_read_globals.h"

namespace blink {

class WebLocalFrame;

// `caches`, `CacheStorage` and `Cache` in a world of a frame: the request
// caches the browser keeps for the frame's committed origin.
void InstallCacheStorage(v8::Local<v8::Context> context, InstallTime time);

// A blocking request to the caches; false when none may be kept or the
// browser did not answer.
using CacheStorageCall = std::function<bool(mojom::CacheStorageOp op,
                                            const std::string& cache,
                                            const std::string& text,
                                            const std::string& body,
                                            mojom::CacheStorageReply* reply)>;
// The same classes in a worker, whose `call` native (with `self` as its
// data) answers through `AnswerCacheStorageCall`.
void InstallWorkerCacheStorage(v8::Local<v8::Context> context,
                               void* self,
                               v8::FunctionCallback call);
// Reads the script's arguments of a `call`, asks `call`, and gives the
// script its answer.
void AnswerCacheStorageCall(const v8::FunctionCallbackInfo<v8::Value>& info,
                            const CacheStorageCall& call);
// The frame document's interface to its origin's caches; null for an
// opaque origin or a frame that cannot ask.
mojom::CacheStorage* CacheStorageServiceOf(WebLocalFrame* frame);

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_CACHE_STORAGE_H_
