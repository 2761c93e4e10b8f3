#ifndef BENCH_RAW_ECHO_H_
#define BENCH_RAW_ECHO_H_

#include <benchmark/benchmark.h>

#include <cstddef>

namespace bench {

// The baseline of the round-trip benches: size-prefixed frames echoed by a
// forked child over one end of a socket pair.

// Echoes every frame read from `fd` until it closes, then exits.
[[noreturn]] void RunRawEcho(int fd);

// `batch` round trips of `size` bytes per iteration over `fd`.
void RawRoundTrips(benchmark::State& state, int fd, size_t size, int batch);

}  // namespace bench

#endif  // BENCH_RAW_ECHO_H_
