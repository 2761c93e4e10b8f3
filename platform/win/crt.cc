/*
 * Reads an environment variable through `getenv`, counting the terminator in the size: the value
 * `ab` needs 3, so a buffer of 2 is left as an empty string while `*required_size` says 3.
 */
#include "platform/win/crt.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

int getenv_s(size_t* required_size,
             char* buffer,
             size_t buffer_size,
             const char* name) {
  if (!required_size) {
    return EINVAL;
  }
  *required_size = 0;
  if (!name || (!buffer && buffer_size > 0)) {
    return EINVAL;
  }
  if (buffer && buffer_size > 0) {
    buffer[0] = '\0';
  }
  const char* value = getenv(name);
  if (!value) {
    return 0;
  }
  size_t needed = strlen(value) + 1;
  *required_size = needed;
  if (!buffer) {
    return 0;
  }
  if (buffer_size < needed) {
    return ERANGE;
  }
  memcpy(buffer, value, needed);
  return 0;
}
