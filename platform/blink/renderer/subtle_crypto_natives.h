#ifndef PLATFORM_BLINK_RENDERER_SUBTLE_CRYPTO_NATIVES_H_
#define PLATFORM_BLINK_RENDERER_SUBTLE_CRYPTO_NATIVES_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-value.h>

#include <memory>
#include <vector>

#include "platform/blink/renderer/page_script_class.h"

namespace blink {

// The native functions the page's SubtleCrypto script calls: digests,
// key handles and the operations over them (subtle_crypto_natives.cc
// says what each takes). Only that script holds them.
std::vector<NativeMethod> SubtleCryptoNatives();

// The native key a handle holds, to share with a clone (of this or another
// thread); null for anything else.
std::shared_ptr<const void> SharedCryptoKeyOf(v8::Local<v8::Value> handle);
// A new handle of this isolate over a key SharedCryptoKeyOf answered.
v8::Local<v8::Value> CryptoKeyHandleFor(v8::Isolate* isolate,
                                        std::shared_ptr<const void> shared);

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_SUBTLE_CRYPTO_NATIVES_H_
