#ifndef PLATFORM_BLINK_RENDERER_REALM_HOST_DATA_H_
#define PLATFORM_BLINK_RENDERER_REALM_HOST_DATA_H_

namespace blink {

class DocumentRealm;

// Native data behind functions handed to a realm's library. Each piece is
// freed by its function's weak callback, which calls ForgetRealmHostData
// first; what no collection reached is freed with the realm, since the
// isolate ends without running those callbacks.
void KeepRealmHostData(const DocumentRealm* realm,
                       void* data,
                       void (*free)(void*));
void ForgetRealmHostData(void* data);
void FreeRealmHostData(const DocumentRealm* realm);

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_REALM_HOST_DATA_H_
