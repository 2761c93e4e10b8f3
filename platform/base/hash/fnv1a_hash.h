#ifndef PLATFORM_BASE_HASH_FNV1A_HASH_H_
#define PLATFORM_BASE_HASH_FNV1A_HASH_H_

#include <cstdint>
#include <string_view>

namespace base {

// The 32-bit FNV-1a hash of `bytes`: the same on every run, build and
// machine, so that it may key what is stored.
uint32_t Fnv1aHash32(std::string_view bytes);

// The same over the UTF-16 code units of `text`, each as two bytes, low
// byte first.
uint32_t Fnv1aHash32OfUtf16(std::u16string_view text);

}  // namespace base

#endif  // PLATFORM_BASE_HASH_FNV1A_HASH_H_
