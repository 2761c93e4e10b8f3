#ifndef SRC_BRIDGE_NODE_BUFFER_POOL_H_
#define SRC_BRIDGE_NODE_BUFFER_POOL_H_

#include <v8-array-buffer.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-persistent-handle.h>

#include <cstddef>
#include <cstdint>
#include <span>

namespace vireo {

// Small Node buffers cut from a shared block, as Node itself serves small
// buffers: one allocation serves many, so a buffer per call stays cheap.
// A buffer's bytes are never written again once handed out. Lives on its
// isolate's thread; `Reset` before the isolate goes.
class NodeBufferPool {
 public:
  explicit NodeBufferPool(size_t block_size = 8192);
  NodeBufferPool(const NodeBufferPool&) = delete;
  NodeBufferPool& operator=(const NodeBufferPool&) = delete;
  ~NodeBufferPool();

  // A new buffer with a copy of `bytes`; empty when none can be made.
  v8::MaybeLocal<v8::Object> Copy(v8::Isolate* isolate,
                                  std::span<const uint8_t> bytes);
  // Copies `bytes` (at most a quarter block) into the shared block and
  // gives the block with their `offset`, for script to cut its buffers
  // from; empty when no block can be made.
  v8::MaybeLocal<v8::ArrayBuffer> CopyToBlock(v8::Isolate* isolate,
                                              std::span<const uint8_t> bytes,
                                              size_t* offset);
  void Reset();

 private:
  const size_t block_size_;
  v8::Global<v8::ArrayBuffer> block_;
  size_t used_ = 0;
};

}  // namespace vireo

#endif  // SRC_BRIDGE_NODE_BUFFER_POOL_H_
