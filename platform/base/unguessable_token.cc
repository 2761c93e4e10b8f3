#include "platform/base/unguessable_token.h"

#include <openssl/rand.h>

#include <cinttypes>
#include <cstdio>

#include "platform/base/check.h"

namespace base {

void RandBytes(void* output, size_t size) {
  CHECK_EQ(
      RAND_bytes(static_cast<unsigned char*>(output), static_cast<int>(size)),
      1);
}

// static
UnguessableToken UnguessableToken::Create() {
  UnguessableToken token;
  do {
    RandBytes(&token.high_, sizeof(token.high_));
    RandBytes(&token.low_, sizeof(token.low_));
  } while (token.is_empty());
  return token;
}

std::string UnguessableToken::ToString() const {
  char text[33];
  std::snprintf(text, sizeof(text), "%016" PRIX64 "%016" PRIX64, high_, low_);
  return text;
}

}  // namespace base
