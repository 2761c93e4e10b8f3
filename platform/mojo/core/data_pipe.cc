#include "platform/mojo/core/data_pipe.h"

#include <atomic>
#include <cstring>
#include <optional>

#include "platform/mojo/core/pipe_core.h"

namespace mojo {
namespace {

std::atomic<bool> g_creation_fails{false};

}  // namespace

MojoResult ScopedDataPipeProducerHandle::WriteData(const void* data,
                                                   size_t* num_bytes) {
  if (!pipe_.is_valid() || !num_bytes) {
    return MOJO_RESULT_INVALID_ARGUMENT;
  }
  if (pipe_.core()->IsPeerClosed(pipe_.side())) {
    return MOJO_RESULT_FAILED_PRECONDITION;
  }
  if (*num_bytes == 0) {
    return MOJO_RESULT_OK;
  }
  Message chunk;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  chunk.payload().assign(bytes, bytes + *num_bytes);
  if (!pipe_.core()->Write(pipe_.side(), std::move(chunk))) {
    return MOJO_RESULT_FAILED_PRECONDITION;
  }
  return MOJO_RESULT_OK;
}

MojoResult ScopedDataPipeConsumerHandle::ReadData(void* buffer,
                                                  size_t* num_bytes) {
  if (!pipe_.is_valid() || !num_bytes) {
    return MOJO_RESULT_INVALID_ARGUMENT;
  }
  core::PipeCore* core = pipe_.core();
  size_t wanted = *num_bytes;
  size_t read = 0;
  uint8_t* out = static_cast<uint8_t*>(buffer);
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

MojoResult CreateDataPipe(const MojoCreateDataPipeOptions* options,
                          ScopedDataPipeProducerHandle& producer,
                          ScopedDataPipeConsumerHandle& consumer) {
  if (options && options->element_num_bytes != 1) {
    return MOJO_RESULT_INVALID_ARGUMENT;
  }
  if (g_creation_fails.load()) {
    return MOJO_RESULT_RESOURCE_EXHAUSTED;
  }
  MessagePipe pipe;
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
