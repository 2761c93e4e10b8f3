#ifndef SRC_RENDERER_PRELOAD_REALM_H_
#define SRC_RENDERER_PRELOAD_REALM_H_

#include <v8-context.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>

namespace vireo {

class RealmMessageService;

// A service worker's preload realm: a second context in the worker's
// isolate where the service-worker preload bundle runs with the binding
// object of sandboxed pages. Both contexts keep the realm's record in their
// embedder-data slot 5, so each finds the other. Service worker's thread.

// Makes the realm of the service worker's `context` and runs the preload
// bundle in it; nothing when the engine has no realm template.
// `service` outlives the realm.
void CreatePreloadRealm(v8::Isolate* isolate,
                        v8::Local<v8::Context> context,
                        RealmMessageService* service);
// The realm of a service worker's context; empty when it has none.
v8::Local<v8::Context> FindPreloadRealmOf(v8::Local<v8::Context> context);
// The service worker's context of a realm's context; empty for any other.
v8::Local<v8::Context> GetServiceWorkerContextOfRealm(
    v8::Local<v8::Context> context);
// The message service of either context's realm, or null.
RealmMessageService* GetRealmMessageService(v8::Local<v8::Context> context);

}  // namespace vireo

#endif  // SRC_RENDERER_PRELOAD_REALM_H_
