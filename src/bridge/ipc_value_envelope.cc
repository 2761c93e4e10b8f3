#include "src/bridge/ipc_value_envelope.h"

#include <v8-context.h>
#include <v8-exception.h>
#include <v8-microtask-queue.h>
#include <v8-primitive.h>

#include "src/bridge/ipc_host_object_codec.h"
#include "src/bridge/ipc_names.h"

namespace vireo {
namespace {

IpcHostObjectCodec* g_codec = nullptr;

}  // namespace

void SetIpcHostObjectCodec(IpcHostObjectCodec* codec) {
  g_codec = codec;
}

IpcHostObjectCodec* GetIpcHostObjectCodec() {
  return g_codec;
}

IpcValueSerializer::IpcValueSerializer(v8::Isolate* isolate)
    : isolate_(isolate), serializer_(isolate, this) {}

IpcValueSerializer::~IpcValueSerializer() = default;

bool IpcValueSerializer::Serialize(v8::Local<v8::Value> value,
                                   blink::CloneableMessage* message) {
  v8::Local<v8::Context> context = isolate_->GetCurrentContext();
  v8::MicrotasksScope microtasks(isolate_,
                                 v8::MicrotasksScope::kDoNotRunMicrotasks);
  serializer_.WriteRawBytes(&kIpcEnvelopeTag, 1);
  serializer_.WriteUint32(kIpcEnvelopeVersion);
  serializer_.WriteHeader();
  if (serializer_.WriteValue(context, value).IsNothing()) {
    isolate_->ThrowException(v8::Exception::Error(
        v8::String::NewFromUtf8Literal(isolate_, kCouldNotCloneMessage)));
    return false;
  }
  std::pair<uint8_t*, size_t> released = serializer_.Release();
  buffer_.resize(released.second);
  message->owned_encoded_message = std::move(buffer_);
  message->encoded_message = message->owned_encoded_message;
  message->sender_token = blink::GetEmbedderMessageSenderToken();
  return true;
}

void IpcValueSerializer::ThrowDataCloneError(v8::Local<v8::String> message) {
  isolate_->ThrowException(v8::Exception::Error(message));
}

v8::Maybe<bool> IpcValueSerializer::WriteHostObject(
    v8::Isolate* isolate,
    v8::Local<v8::Object> object) {
  IpcHostObjectCodec* codec = GetIpcHostObjectCodec();
  if (!codec || !codec->IsNativeImage(isolate, object)) {
    // V8's own answer: its data-clone error.
    return v8::ValueSerializer::Delegate::WriteHostObject(isolate, object);
  }
  serializer_.WriteRawBytes(&kIpcNativeImageTag, 1);
  IpcHostObjectWriter writer(&serializer_);
  if (!codec->Write(isolate, object, &writer)) {
    return v8::Nothing<bool>();
  }
  return v8::Just(true);
}

void* IpcValueSerializer::ReallocateBufferMemory(void* /*old_buffer*/,
                                                 size_t size,
                                                 size_t* actual_size) {
  // V8 may use all it is told of; only the vector's size may be written,
  // so the size is made the whole capacity.
  buffer_.resize(size);
  buffer_.resize(buffer_.capacity());
  *actual_size = buffer_.size();
  return buffer_.data();
}

void IpcValueSerializer::FreeBufferMemory(void* /*buffer*/) {
  buffer_.clear();
  buffer_.shrink_to_fit();
}

IpcValueDeserializer::IpcValueDeserializer(
    v8::Isolate* isolate,
    const blink::CloneableMessage& message)
    : isolate_(isolate),
      deserializer_(isolate,
                    message.encoded_message.data(),
                    message.encoded_message.size(),
                    this) {}

IpcValueDeserializer::~IpcValueDeserializer() = default;

bool IpcValueDeserializer::ReadEnvelope(uint32_t* version) {
  const void* tag = nullptr;
  if (!deserializer_.ReadRawBytes(1, &tag) ||
      *static_cast<const uint8_t*>(tag) != kIpcEnvelopeTag) {
    return false;
  }
  if (!deserializer_.ReadUint32(version)) {
    return false;
  }
  if (*version < kIpcEnvelopeTrailerVersion) {
    return true;
  }
  const void* trailer = nullptr;
  return deserializer_.ReadRawBytes(1, &tag) &&
         *static_cast<const uint8_t*>(tag) == kIpcEnvelopeTrailerTag &&
         deserializer_.ReadRawBytes(kIpcEnvelopeTrailerSize, &trailer);
}

v8::Local<v8::Value> IpcValueDeserializer::Deserialize() {
  v8::EscapableHandleScope scope(isolate_);
  v8::Local<v8::Context> context = isolate_->GetCurrentContext();
  uint32_t version = 0;
  v8::Local<v8::Value> value;
  if (!ReadEnvelope(&version) ||
      !deserializer_.ReadHeader(context).FromMaybe(false) ||
      !deserializer_.ReadValue(context).ToLocal(&value)) {
    return v8::Null(isolate_);
  }
  return scope.Escape(value);
}

v8::MaybeLocal<v8::Object> IpcValueDeserializer::ReadHostObject(
    v8::Isolate* isolate) {
  const void* tag = nullptr;
  IpcHostObjectCodec* codec = GetIpcHostObjectCodec();
  if (codec && deserializer_.ReadRawBytes(1, &tag) &&
      *static_cast<const uint8_t*>(tag) == kIpcNativeImageTag) {
    IpcHostObjectReader reader(&deserializer_);
    v8::Local<v8::Object> image;
    if (codec->Read(isolate, &reader).ToLocal(&image)) {
      return image;
    }
  }
  return v8::ValueDeserializer::Delegate::ReadHostObject(isolate);
}

bool SerializeForIpc(v8::Isolate* isolate,
                     v8::Local<v8::Value> value,
                     blink::CloneableMessage* message) {
  IpcValueSerializer serializer(isolate);
  return serializer.Serialize(value, message);
}

v8::Local<v8::Value> DeserializeFromIpc(
    v8::Isolate* isolate,
    const blink::CloneableMessage& message) {
  IpcValueDeserializer deserializer(isolate, message);
  return deserializer.Deserialize();
}

std::pair<const uint8_t*, size_t> GetArrayBufferViewBytes(
    v8::Local<v8::ArrayBufferView> view) {
  const uint8_t* data =
      static_cast<const uint8_t*>(view->Buffer()->Data()) + view->ByteOffset();
  return {data, view->ByteLength()};
}

}  // namespace vireo
