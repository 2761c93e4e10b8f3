#ifndef PLATFORM_MOJO_CORE_DATA_PIPE_H_
#define PLATFORM_MOJO_CORE_DATA_PIPE_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/mojo/core/handle.h"

namespace mojo {

enum MojoResult : int {
  MOJO_RESULT_OK = 0,
  MOJO_RESULT_CANCELLED = 1,
  MOJO_RESULT_UNKNOWN = 2,
  MOJO_RESULT_INVALID_ARGUMENT = 3,
  MOJO_RESULT_NOT_FOUND = 5,
  MOJO_RESULT_PERMISSION_DENIED = 7,
  MOJO_RESULT_RESOURCE_EXHAUSTED = 8,
  MOJO_RESULT_FAILED_PRECONDITION = 9,
  MOJO_RESULT_ABORTED = 10,
  MOJO_RESULT_OUT_OF_RANGE = 11,
  MOJO_RESULT_SHOULD_WAIT = 17,
};

using MojoHandleSignals = uint32_t;
inline constexpr MojoHandleSignals MOJO_HANDLE_SIGNAL_READABLE = 1;
// A data pipe's producer may write: its consumer holds less than the
// pipe's capacity unread.
inline constexpr MojoHandleSignals MOJO_HANDLE_SIGNAL_WRITABLE = 2;
inline constexpr MojoHandleSignals MOJO_HANDLE_SIGNAL_PEER_CLOSED = 4;

using MojoWriteDataFlags = uint32_t;
inline constexpr MojoWriteDataFlags MOJO_WRITE_DATA_FLAG_NONE = 0;
// Writes everything or nothing (OUT_OF_RANGE when it does not fit now).
inline constexpr MojoWriteDataFlags MOJO_WRITE_DATA_FLAG_ALL_OR_NONE = 1;

using MojoReadDataFlags = uint32_t;
inline constexpr MojoReadDataFlags MOJO_READ_DATA_FLAG_NONE = 0;
// Reads nothing: sets the count to the bytes there are to read.
inline constexpr MojoReadDataFlags MOJO_READ_DATA_FLAG_QUERY = 4;

// Bytes a data pipe holds unread when its options name no capacity.
inline constexpr uint32_t kDefaultDataPipeCapacity = 256 * 1024;

struct MojoCreateDataPipeOptions {
  uint32_t struct_size = sizeof(MojoCreateDataPipeOptions);
  uint32_t flags = 0;
  uint32_t element_num_bytes = 1;
  uint32_t capacity_num_bytes = 0;
};

// The writing end of a byte stream over a pipe: each write is one chunk.
// At most the pipe's capacity waits unread; a full pipe takes no more until
// its consumer reads (the WRITABLE signal says when).
class ScopedDataPipeProducerHandle {
 public:
  ScopedDataPipeProducerHandle() = default;
  explicit ScopedDataPipeProducerHandle(ScopedMessagePipeHandle pipe)
      : pipe_(std::move(pipe)) {}

  bool is_valid() const { return pipe_.is_valid(); }
  void reset() { pipe_.reset(); }
  // Writes what fits of `*num_bytes`, setting it to what was written;
  // SHOULD_WAIT when nothing fits, FAILED_PRECONDITION once the consumer
  // is gone.
  MojoResult WriteData(const void* data,
                       size_t* num_bytes,
                       MojoWriteDataFlags flags = MOJO_WRITE_DATA_FLAG_NONE);
  // Writes `bytes` whole as one chunk, taking them over without a copy;
  // OUT_OF_RANGE when they do not fit now (`WritableBytes` says what does),
  // FAILED_PRECONDITION once the consumer is gone.
  MojoResult WriteChunk(std::vector<uint8_t> bytes);
  // Bytes a write would take now.
  size_t WritableBytes() const;
  const ScopedMessagePipeHandle& pipe() const { return pipe_; }
  ScopedMessagePipeHandle PassPipe() { return std::move(pipe_); }

 private:
  ScopedMessagePipeHandle pipe_;
};

// The reading end: SHOULD_WAIT while nothing is there, FAILED_PRECONDITION
// once the producer is gone and everything was read.
class ScopedDataPipeConsumerHandle {
 public:
  ScopedDataPipeConsumerHandle() = default;
  explicit ScopedDataPipeConsumerHandle(ScopedMessagePipeHandle pipe)
      : pipe_(std::move(pipe)) {}

  bool is_valid() const { return pipe_.is_valid(); }
  void reset() { pipe_.reset(); }
  // Reads up to `*num_bytes`, setting it to what was read.
  MojoResult ReadData(void* buffer,
                      size_t* num_bytes,
                      MojoReadDataFlags flags = MOJO_READ_DATA_FLAG_NONE);
  // Takes the next chunk whole, as it was written, without a copy; the
  // results are ReadData's.
  MojoResult ReadChunk(std::vector<uint8_t>* bytes);
  const ScopedMessagePipeHandle& pipe() const { return pipe_; }
  ScopedMessagePipeHandle PassPipe() { return std::move(pipe_); }

 private:
  ScopedMessagePipeHandle pipe_;
};

// `options` may be null.
MojoResult CreateDataPipe(const MojoCreateDataPipeOptions* options,
                          ScopedDataPipeProducerHandle& producer,
                          ScopedDataPipeConsumerHandle& consumer);

#if defined(VIREO_TESTING)
// The next creations fail with RESOURCE_EXHAUSTED while set.
void SetDataPipeCreationFailsForTesting(bool fails);
#endif

}  // namespace mojo

#endif  // PLATFORM_MOJO_CORE_DATA_PIPE_H_
