/*
 * Sends frames, a four-byte size in the machine's own byte order followed by that many bytes, and
 * reads them back. RawRoundTrips waits for the echo of one frame before writing the next, so
 * RunRawEcho must be serving the other end or the read blocks.
 */
#include "bench/raw_echo.h"

#include <sys/uio.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

namespace bench {
namespace {

bool WriteAll(int fd, const uint8_t* data, size_t length) {
  while (length > 0) {
    ssize_t done = write(fd, data, length);
    if (done <= 0) {
      return false;
    }
    data += done;
    length -= static_cast<size_t>(done);
  }
  return true;
}

bool ReadAll(int fd, uint8_t* data, size_t length) {
  while (length > 0) {
    ssize_t done = read(fd, data, length);
    // Zero means the other end closed, which is how the echo loop comes to its end.
    if (done <= 0) {
      return false;
    }
    data += done;
    length -= static_cast<size_t>(done);
  }
  return true;
}

// A frame: its size word, then the bytes.
bool WriteFrame(int fd, const std::vector<uint8_t>& bytes) {
  uint32_t size = static_cast<uint32_t>(bytes.size());
  iovec pieces[2] = {{&size, sizeof(size)},
                     {const_cast<uint8_t*>(bytes.data()), bytes.size()}};
  // One call carries size and bytes together but may accept only part of them.
  ssize_t done = writev(fd, pieces, 2);
  if (done < 0) {
    return false;
  }
  size_t sent = static_cast<size_t>(done);
  if (sent < sizeof(size)) {
    return WriteAll(fd, reinterpret_cast<uint8_t*>(&size) + sent,
                    sizeof(size) - sent) &&
           WriteAll(fd, bytes.data(), bytes.size());
  }
  // Past the size word, the rest counts as payload: if 10 bytes of a 4 + 100 byte frame went out,
  // 6 were payload and 94 remain.
  sent -= sizeof(size);
  return WriteAll(fd, bytes.data() + sent, bytes.size() - sent);
}

bool ReadFrame(int fd, std::vector<uint8_t>* bytes) {
  uint32_t size = 0;
  if (!ReadAll(fd, reinterpret_cast<uint8_t*>(&size), sizeof(size))) {
    return false;
  }
  bytes->resize(size);
  return ReadAll(fd, bytes->data(), size);
}

}  // namespace

void RunRawEcho(int fd) {
  std::vector<uint8_t> bytes;
  while (ReadFrame(fd, &bytes) && WriteFrame(fd, bytes)) {
  }
  // _exit skips the exit handlers and stdio buffers that a forked child inherits from its parent.
  _exit(0);
}

void RawRoundTrips(benchmark::State& state, int fd, size_t size, int batch) {
  std::vector<uint8_t> out(size, 7);
  std::vector<uint8_t> in;
  for (auto _ : state) {
    for (int i = 0; i < batch; ++i) {
      if (!WriteFrame(fd, out) || !ReadFrame(fd, &in)) {
        state.SkipWithError("raw echo failed");
        return;
      }
    }
  }
  // The 2 counts both directions: 10 iterations of 4 trips with 1024 bytes make 81920. Size words
  // are left out.
  state.SetBytesProcessed(state.iterations() * batch * 2 * size);
}

}  // namespace bench
