#ifndef PLATFORM_BLINK_RENDERER_SERVICE_WORKER_GLOBAL_SCOPE_H_
#define PLATFORM_BLINK_RENDERER_SERVICE_WORKER_GLOBAL_SCOPE_H_

#include <v8-context.h>
#include <v8-function.h>
#include <v8-local-handle.h>

namespace blink {

// A service worker's own members on its global scope: `skipWaiting()`,
// `oninstall`/`onactivate`, and the events the browser dispatches, whose
// `waitUntil` extends them. `dispatch(type, data, ports, event)` is the
// scope's dispatcher, `finished(id, ok)` the native end of an event.
// Gives `fire(id, type, data, ports, clientId, clientUrl, frameType)`,
// which dispatches one event and calls `finished` once every promise given
// to its `waitUntil` settled (`ok` false when one rejected); empty when
// anything failed. Needs the context entered.
v8::MaybeLocal<v8::Function> InstallServiceWorkerGlobals(
    v8::Local<v8::Context> context,
    v8::Local<v8::Function> dispatch,
    v8::Local<v8::Function> finished);

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_SERVICE_WORKER_GLOBAL_SCOPE_H_
