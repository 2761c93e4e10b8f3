#ifndef PLATFORM_BLINK_RENDERER_SUBTLE_CRYPTO_NATIVES_H_
#define PLATFORM_BLINK_RENDERER_SUBTLE_CRYPTO_NATIVES_H_

#include <vector>

#include "platform/blink/renderer/page_script_class.h"

namespace blink {

// The native functions the page's SubtleCrypto script calls: digests,
// key handles and the operations over them (subtle_crypto_natives.cc
// says what each takes). Only that script holds them.
std::vector<NativeMethod> SubtleCryptoNatives();

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_SUBTLE_CRYPTO_NATIVES_H_
