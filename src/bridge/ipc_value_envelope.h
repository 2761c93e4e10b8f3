#ifndef SRC_BRIDGE_IPC_VALUE_ENVELOPE_H_
#define SRC_BRIDGE_IPC_VALUE_ENVELOPE_H_

#include <v8-array-buffer.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-value-serializer.h>
#include <v8-value.h>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/blink/public/common/messaging/cloneable_message.h"

namespace vireo {

// The envelope's tags and the version this writer writes.
inline constexpr uint8_t kIpcEnvelopeTag = 0xFF;
inline constexpr uint32_t kIpcEnvelopeVersion = 19;
inline constexpr uint32_t kIpcEnvelopeTrailerVersion = 21;
inline constexpr uint8_t kIpcEnvelopeTrailerTag = 0xFE;
inline constexpr size_t kIpcEnvelopeTrailerSize = 12;
inline constexpr uint8_t kIpcNativeImageTag = 'i';

// Writes a value as a cloneable message: the envelope, then V8's value
// stream. One per call, on the stack, on the isolate's thread.
class IpcValueSerializer : public v8::ValueSerializer::Delegate {
 public:
  explicit IpcValueSerializer(v8::Isolate* isolate);
  IpcValueSerializer(const IpcValueSerializer&) = delete;
  IpcValueSerializer& operator=(const IpcValueSerializer&) = delete;
  ~IpcValueSerializer() override;

  // False with a script Error pending, and `message` untouched, when the
  // value cannot be cloned.
  bool Serialize(v8::Local<v8::Value> value, blink::CloneableMessage* message);

 private:
  // v8::ValueSerializer::Delegate:
  void ThrowDataCloneError(v8::Local<v8::String> message) override;
  v8::Maybe<bool> WriteHostObject(v8::Isolate* isolate,
                                  v8::Local<v8::Object> object) override;
  void* ReallocateBufferMemory(void* old_buffer,
                               size_t size,
                               size_t* actual_size) override;
  void FreeBufferMemory(void* buffer) override;

  v8::Isolate* const isolate_;
  std::vector<uint8_t> buffer_;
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

 private:
  // v8::ValueDeserializer::Delegate:
  v8::MaybeLocal<v8::Object> ReadHostObject(v8::Isolate* isolate) override;

  v8::Isolate* const isolate_;
  v8::ValueDeserializer deserializer_;
};

bool SerializeForIpc(v8::Isolate* isolate,
                     v8::Local<v8::Value> value,
                     blink::CloneableMessage* message);
v8::Local<v8::Value> DeserializeFromIpc(v8::Isolate* isolate,
                                        const blink::CloneableMessage& message);

// The bytes a typed array or data view covers.
std::pair<const uint8_t*, size_t> GetArrayBufferViewBytes(
    v8::Local<v8::ArrayBufferView> view);

}  // namespace vireo

#endif  // SRC_BRIDGE_IPC_VALUE_ENVELOPE_H_
