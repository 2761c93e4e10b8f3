#ifndef SRC_BRIDGE_IPC_VALUE_ENVELOPE_H_
#define SRC_BRIDGE_IPC_VALUE_ENVELOPE_H_

#include <v8-array-buffer.h>
#include <v8-exception.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-value-serializer.h>
#include <v8-value.h>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/blink/public/common/messaging/cloneable_message.h"
#include "platform/blink/renderer/host_objects.h"
#include "platform/mojo/core/message.h"

namespace vireo {

// The envelope's tags and the version this writer writes.
inline constexpr uint8_t kIpcEnvelopeTag = 0xFF;
inline constexpr uint32_t kIpcEnvelopeVersion = 19;
inline constexpr uint32_t kIpcEnvelopeTrailerVersion = 21;
inline constexpr uint8_t kIpcEnvelopeTrailerTag = 0xFE;
inline constexpr size_t kIpcEnvelopeTrailerSize = 12;
inline constexpr uint8_t kIpcNativeImageTag = 'i';
// A page's platform object (a key, bitmap, blob or file), in a page port's
// messages only.
inline constexpr uint8_t kIpcPageHostTag = 'h';

// The most bytes one cloned value may take; a message carries it with room
// to spare for its channel and headers.
inline constexpr size_t kMaxIpcValueBytes = size_t{256} << 20;
static_assert(kMaxIpcValueBytes + (size_t{1} << 20) <=
              mojo::kMaxMessagePayloadBytes);

// Writes a value as a cloneable message: the envelope, then V8's value
// stream. One per call, on the stack, on the isolate's thread.
class IpcValueSerializer : public v8::ValueSerializer::Delegate {
 public:
  explicit IpcValueSerializer(v8::Isolate* isolate);
  IpcValueSerializer(const IpcValueSerializer&) = delete;
  IpcValueSerializer& operator=(const IpcValueSerializer&) = delete;
  ~IpcValueSerializer() override;

  // Also writes the page's keys, bitmaps, blobs and files (as the page's
  // structured clone does), for a page's message port.
  void set_page_host_objects(bool allowed) { page_host_objects_ = allowed; }

  // False with a script exception pending, and `message` untouched, when
  // the value cannot be cloned: an Error for what has no clone, a
  // RangeError for a value nested too deeply or larger than
  // `kMaxIpcValueBytes`, and what a getter of the value threw as it was.
  bool Serialize(v8::Local<v8::Value> value, blink::CloneableMessage* message);

 private:
  // v8::ValueSerializer::Delegate:
  void ThrowDataCloneError(v8::Local<v8::String> message) override;
  v8::Maybe<bool> WriteHostObject(v8::Isolate* isolate,
                                  v8::Local<v8::Object> object) override;
  v8::Maybe<uint32_t> GetSharedArrayBufferId(
      v8::Isolate* isolate,
      v8::Local<v8::SharedArrayBuffer> shared_array_buffer) override;
  void* ReallocateBufferMemory(void* old_buffer,
                               size_t size,
                               size_t* actual_size) override;
  void FreeBufferMemory(void* buffer) override;

  // What a failed write throws: what it threw itself (a getter's error, a
  // termination) or one of the runtime's errors.
  enum class Failure { kRethrow, kNotCloneable, kTooDeep, kTooLarge };
  // `caught` holds what the write threw, if anything.
  Failure ClassifyFailure(v8::TryCatch& caught);
  // Throws the runtime's error for `failure`; nothing for `kRethrow`.
  void ThrowFailure(Failure failure);

  v8::Isolate* const isolate_;
  std::vector<uint8_t> buffer_;
  // Whether V8 found a value it cannot clone, and whether the clone
  // outgrew `kMaxIpcValueBytes`.
  bool data_clone_error_ = false;
  bool too_large_ = false;
  bool page_host_objects_ = false;
  v8::ValueSerializer serializer_;
};

// Reads a cloneable message back into a value. The message's bytes are not
// copied and must outlive the call.
class IpcValueDeserializer : public v8::ValueDeserializer::Delegate {
 public:
  IpcValueDeserializer(v8::Isolate* isolate,
                       const blink::CloneableMessage& message);
  IpcValueDeserializer(const IpcValueDeserializer&) = delete;
  IpcValueDeserializer& operator=(const IpcValueDeserializer&) = delete;
  ~IpcValueDeserializer() override;

  // Null for anything that does not read; never empty.
  v8::Local<v8::Value> Deserialize();
  bool ReadEnvelope(uint32_t* version);

  // Also reads the page's platform objects into the current context (see
  // IpcValueSerializer::set_page_host_objects); one that does not read
  // there makes the whole value null.
  void set_page_host_objects(bool allowed) { page_host_objects_ = allowed; }
  // Whether the value held a page's platform object that has no form
  // here (see DeserializeFromIpc).
  bool unrepresentable() const { return unrepresentable_; }

 private:
  // v8::ValueDeserializer::Delegate:
  v8::MaybeLocal<v8::Object> ReadHostObject(v8::Isolate* isolate) override;

  v8::Isolate* const isolate_;
  bool page_host_objects_ = false;
  bool unrepresentable_ = false;
  std::vector<blink::PendingHostObject> pending_;
  v8::ValueDeserializer deserializer_;
};

bool SerializeForIpc(v8::Isolate* isolate,
                     v8::Local<v8::Value> value,
                     blink::CloneableMessage* message);
// Whether `value` is the Error `SerializeForIpc` throws for a value that
// has no clone (rather than a getter's error or a RangeError of depth or
// size). Runs no script.
bool IsCouldNotCloneError(v8::Isolate* isolate, v8::Local<v8::Value> value);
v8::Local<v8::Value> DeserializeFromIpc(v8::Isolate* isolate,
                                        const blink::CloneableMessage& message);
// The same for a page's message port, whose messages carry the page's
// platform objects too.
bool SerializeForPagePort(v8::Isolate* isolate,
                          v8::Local<v8::Value> value,
                          blink::CloneableMessage* message);
v8::Local<v8::Value> DeserializeFromPagePort(
    v8::Isolate* isolate,
    const blink::CloneableMessage& message);

// The bytes a typed array or data view covers.
std::pair<const uint8_t*, size_t> GetArrayBufferViewBytes(
    v8::Local<v8::ArrayBufferView> view);

}  // namespace vireo

#endif  // SRC_BRIDGE_IPC_VALUE_ENVELOPE_H_
