/*
 * Carries a byte stream over a message pipe by sending each write as the payload of one message,
 * so the pipe core's queue is the buffer. The producer asks the core how much room the consumer's
 * queue has left and then queues a chunk; the consumer takes chunks off that queue and puts back
 * what it could not use. Neither end keeps state beyond its pipe handle, so byte-wise and
 * chunk-wise calls can be mixed on one pipe.
 */
#include "platform/mojo/core/data_pipe.h"

#include <atomic>
#include <cstring>
#include <optional>

#include "platform/mojo/core/pipe_core.h"

namespace mojo {
namespace {

// Stays false unless the setter built under VIREO_TESTING changes it.
std::atomic<bool> g_creation_fails{false};

}  // namespace

MojoResult ScopedDataPipeProducerHandle::WriteData(const void* data,
                                                   size_t* num_bytes,
                                                   MojoWriteDataFlags flags) {
  if (!pipe_.is_valid() || !num_bytes) {
    return MOJO_RESULT_INVALID_ARGUMENT;
  }
  if (pipe_.core()->IsPeerClosed(pipe_.side())) {
    return MOJO_RESULT_FAILED_PRECONDITION;
  }
  // Checked after the peer, so an empty write still reports a consumer that is gone. It queues
  // nothing, which keeps empty chunks out of the stream.
  if (*num_bytes == 0) {
    return MOJO_RESULT_OK;
  }
  // Only this end writes, so the room cannot shrink before the write.
  const size_t room = WritableBytes();
  // With room for 100 bytes and 300 offered, a plain write queues 100 and sets the count to 100,
  // while ALL_OR_NONE queues nothing and leaves the count at 300.
  if (room < *num_bytes) {
    if (flags & MOJO_WRITE_DATA_FLAG_ALL_OR_NONE) {
      return MOJO_RESULT_OUT_OF_RANGE;
    }
    if (room == 0) {
      return MOJO_RESULT_SHOULD_WAIT;
    }
    *num_bytes = room;
  }
  Message chunk;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  chunk.payload().assign(bytes, bytes + *num_bytes);
  // The consumer can close after the check above; the core then drops the chunk and returns false.
  if (!pipe_.core()->Write(pipe_.side(), std::move(chunk))) {
    return MOJO_RESULT_FAILED_PRECONDITION;
  }
  return MOJO_RESULT_OK;
}

MojoResult ScopedDataPipeProducerHandle::WriteChunk(
    std::vector<uint8_t> bytes) {
  if (!pipe_.is_valid()) {
    return MOJO_RESULT_INVALID_ARGUMENT;
  }
  if (pipe_.core()->IsPeerClosed(pipe_.side())) {
    return MOJO_RESULT_FAILED_PRECONDITION;
  }
  if (bytes.empty()) {
    return MOJO_RESULT_OK;
  }
  // Only this end writes, so the room cannot shrink before the write.
  if (WritableBytes() < bytes.size()) {
    return MOJO_RESULT_OUT_OF_RANGE;
  }
  Message chunk;
  chunk.payload() = std::move(bytes);
  if (!pipe_.core()->Write(pipe_.side(), std::move(chunk))) {
    return MOJO_RESULT_FAILED_PRECONDITION;
  }
  return MOJO_RESULT_OK;
}

size_t ScopedDataPipeProducerHandle::WritableBytes() const {
  if (!pipe_.is_valid()) {
    return 0;
  }
  return pipe_.core()->WritableBytes(pipe_.side());
}

MojoResult ScopedDataPipeConsumerHandle::ReadData(void* buffer,
                                                  size_t* num_bytes,
                                                  MojoReadDataFlags flags) {
  if (!pipe_.is_valid() || !num_bytes) {
    return MOJO_RESULT_INVALID_ARGUMENT;
  }
  core::PipeCore* core = pipe_.core();
  // Answers OK even when nothing is queued or the producer is gone, and never touches the buffer.
  if (flags & MOJO_READ_DATA_FLAG_QUERY) {
    *num_bytes = core->QueuedBytes(pipe_.side());
    return MOJO_RESULT_OK;
  }
  size_t wanted = *num_bytes;
  size_t read = 0;
  uint8_t* out = static_cast<uint8_t*>(buffer);
  // One read may span several chunks. With 10 bytes wanted and chunks of 6 and 8 queued, it takes
  // 6, then 4.
  while (read < wanted) {
    std::optional<Message> chunk = core->Read(pipe_.side());
    if (!chunk) {
      break;
    }
    std::vector<uint8_t>& bytes = chunk->payload();
    size_t take = std::min(bytes.size(), wanted - read);
    std::memcpy(out + read, bytes.data(), take);
    read += take;
    if (take < bytes.size()) {
      bytes.erase(bytes.begin(), bytes.begin() + static_cast<long>(take));
      // The unread tail returns to the front of the queue, so the next read continues in order. A
      // chunk is split only once the request is full, so the loop ends here.
      core->Unread(pipe_.side(), std::move(*chunk));
    }
  }
  *num_bytes = read;
  if (read > 0) {
    return MOJO_RESULT_OK;
  }
  return core->IsPeerClosed(pipe_.side()) ? MOJO_RESULT_FAILED_PRECONDITION
                                          : MOJO_RESULT_SHOULD_WAIT;
}

// After a ReadData that stopped inside a chunk, this returns just the remainder of that chunk.
MojoResult ScopedDataPipeConsumerHandle::ReadChunk(
    std::vector<uint8_t>* bytes) {
  if (!pipe_.is_valid() || !bytes) {
    return MOJO_RESULT_INVALID_ARGUMENT;
  }
  core::PipeCore* core = pipe_.core();
  std::optional<Message> chunk = core->Read(pipe_.side());
  if (!chunk) {
    // A chunk written just before the close is still read first.
    return core->IsDrainedAndPeerClosed(pipe_.side())
               ? MOJO_RESULT_FAILED_PRECONDITION
               : MOJO_RESULT_SHOULD_WAIT;
  }
  *bytes = std::move(chunk->payload());
  return MOJO_RESULT_OK;
}

MojoResult CreateDataPipe(const MojoCreateDataPipeOptions* options,
                          ScopedDataPipeProducerHandle& producer,
                          ScopedDataPipeConsumerHandle& consumer) {
  if (options && options->element_num_bytes != 1) {
    return MOJO_RESULT_INVALID_ARGUMENT;
  }
  const uint32_t capacity = options && options->capacity_num_bytes > 0
                                ? options->capacity_num_bytes
                                : kDefaultDataPipeCapacity;
  // Both failure returns come before the handles are assigned, so the caller's producer and
  // consumer keep what they held.
  if (g_creation_fails.load()) {
    return MOJO_RESULT_RESOURCE_EXHAUSTED;
  }
  MessagePipe pipe;
  // The limit belongs to the consumer's end, whose queue holds the unread bytes. It is set before
  // either handle is given out because a pipe without a capacity counts as unbounded.
  pipe.handle1.core()->SetCapacity(pipe.handle1.side(), capacity);
  producer = ScopedDataPipeProducerHandle(std::move(pipe.handle0));
  consumer = ScopedDataPipeConsumerHandle(std::move(pipe.handle1));
  return MOJO_RESULT_OK;
}

#if defined(VIREO_TESTING)
void SetDataPipeCreationFailsForTesting(bool fails) {
  g_creation_fails.store(fails);
}
#endif

}  // namespace mojo
