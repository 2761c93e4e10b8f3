/*
 * Serves small byte copies from a shared block by advancing an offset, and gives larger ones a
 * buffer of their own. `Copy` takes its range from `CopyToBlock` and wraps it in a Node buffer. A
 * block without enough room is replaced, not rewound; buffers cut from the old one keep it alive.
 */
#include "src/bridge/node_buffer_pool.h"

#include <node_buffer.h>

#include <cstring>

#include "src/bridge/node_helpers.h"

namespace vireo {

NodeBufferPool::NodeBufferPool(size_t block_size) : block_size_(block_size) {}

NodeBufferPool::~NodeBufferPool() = default;

v8::MaybeLocal<v8::Object> NodeBufferPool::Copy(
    v8::Isolate* isolate,
    std::span<const uint8_t> bytes) {
  if (bytes.size() > block_size_ / 4) {
    return CopyToNodeBuffer(isolate, bytes);
  }
  size_t offset = 0;
  v8::Local<v8::ArrayBuffer> block;
  if (!CopyToBlock(isolate, bytes, &offset).ToLocal(&block)) {
    return {};
  }
  v8::MaybeLocal<v8::Uint8Array> buffer =
      node::Buffer::New(isolate, block, offset, bytes.size());
  v8::Local<v8::Uint8Array> out;
  if (!buffer.ToLocal(&out)) {
    return {};
  }
  return out;
}

v8::MaybeLocal<v8::ArrayBuffer> NodeBufferPool::CopyToBlock(
    v8::Isolate* isolate,
    std::span<const uint8_t> bytes,
    size_t* offset) {
  if (bytes.size() > block_size_ / 4) {
    return {};
  }
  // Views start on 8-byte boundaries, as typed arrays of any kind may.
  const size_t size = (bytes.size() + 7) & ~size_t{7};
  // By default blocks have 8192 bytes and copies at most 2048. A 13-byte copy takes 16, so after
  // it in a new block the next starts at 16.
  if (block_.IsEmpty() || used_ + size > block_size_) {
    block_.Reset(isolate, v8::ArrayBuffer::New(isolate, block_size_));
    used_ = 0;
  }
  v8::Local<v8::ArrayBuffer> block = block_.Get(isolate);
  auto* data = static_cast<uint8_t*>(block->Data());
  if (!data) {
    return {};
  }
  std::memcpy(data + used_, bytes.data(), bytes.size());
  *offset = used_;
  used_ += size;
  return block;
}

void NodeBufferPool::Reset() {
  block_.Reset();
  used_ = 0;
}

}  // namespace vireo
