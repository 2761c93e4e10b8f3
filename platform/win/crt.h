#ifndef PLATFORM_WIN_CRT_H_
#define PLATFORM_WIN_CRT_H_

#include <cstddef>

// Reads the environment variable `name` into `buffer`. `*required_size`
// receives the value's length plus one, or 0 when the variable is not set.
// With a null buffer and size 0 only the size is stored; that returns 0.
// Returns 0 on success, EINVAL for a null `required_size` or `name` (or a
// null buffer with a size), ERANGE when the value does not fit.
int getenv_s(size_t* required_size,
             char* buffer,
             size_t buffer_size,
             const char* name);

#endif  // PLATFORM_WIN_CRT_H_
