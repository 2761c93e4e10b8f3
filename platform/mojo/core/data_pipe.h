#ifndef PLATFORM_MOJO_CORE_DATA_PIPE_H_
#define PLATFORM_MOJO_CORE_DATA_PIPE_H_

#include <cstddef>
#include <cstdint>

#include "platform/mojo/core/handle.h"

namespace mojo {

enum MojoResult : int {
  MOJO_RESULT_OK = 0,
  MOJO_RESULT_INVALID_ARGUMENT = 3,
  MOJO_RESULT_RESOURCE_EXHAUSTED = 8,
  MOJO_RESULT_FAILED_PRECONDITION = 9,
  MOJO_RESULT_SHOULD_WAIT = 17,
};

using MojoHandleSignals = uint32_t;
inline constexpr MojoHandleSignals MOJO_HANDLE_SIGNAL_READABLE = 1;
inline constexpr MojoHandleSignals MOJO_HANDLE_SIGNAL_PEER_CLOSED = 4;

struct MojoCreateDataPipeOptions {
  uint32_t struct_size = sizeof(MojoCreateDataPipeOptions);
  uint32_t flags = 0;
  uint32_t element_num_bytes = 1;
  uint32_t capacity_num_bytes = 0;
};

// The writing end of a byte stream over a pipe: each write is one chunk.
class ScopedDataPipeProducerHandle {
 public:
  ScopedDataPipeProducerHandle() = default;
  explicit ScopedDataPipeProducerHandle(ScopedMessagePipeHandle pipe)
      : pipe_(std::move(pipe)) {}

  bool is_valid() const { return pipe_.is_valid(); }
  void reset() { pipe_.reset(); }
  // Writes all `*num_bytes`; FAILED_PRECONDITION once the consumer is gone.
  MojoResult WriteData(const void* data, size_t* num_bytes);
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
  MojoResult ReadData(void* buffer, size_t* num_bytes);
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
