#ifndef PLATFORM_BLINK_RENDERER_SUBTLE_CRYPTO_H_
#define PLATFORM_BLINK_RENDERER_SUBTLE_CRYPTO_H_

#include <v8-context.h>
#include <v8-local-handle.h>

namespace blink {

// Puts `crypto.subtle` (a `SubtleCrypto`) and `CryptoKey` on the global of
// `context`, a world of a page, when the world is a secure context and its
// `crypto` lacks them (a Node-enabled world keeps Node's own). Every world
// has its own classes. A key's material lives in native memory behind its
// `CryptoKey`: script reaches it only through `exportKey` of an
// extractable key.
void InstallSubtleCrypto(v8::Local<v8::Context> context);

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_SUBTLE_CRYPTO_H_
