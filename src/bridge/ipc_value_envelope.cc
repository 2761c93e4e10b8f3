/*
 * Turns script values into the bytes of a cloneable message and back, as a small envelope around
 * V8's own value stream. The writer is also V8's delegate: V8 calls back into it for buffer
 * growth, host objects and clone errors, and those callbacks leave flags from which Serialize
 * later picks the error the script sees. The reader takes the parts in the order they were written
 * and revives a page's host objects only once the whole value is read. Native images pass through
 * one process-wide codec. The free functions near the end use a fresh serializer or deserializer
 * for each call.
 */
#include "src/bridge/ipc_value_envelope.h"

#include <v8-context.h>
#include <v8-exception.h>
#include <v8-microtask-queue.h>
#include <v8-primitive.h>

#include <optional>

#include "platform/gin/converter.h"
#include "src/bridge/ipc_host_object_codec.h"
#include "src/bridge/ipc_names.h"

namespace vireo {
namespace {

IpcHostObjectCodec* g_codec = nullptr;

// The error text names the limit in bytes.
static_assert(kMaxIpcValueBytes == 268435456);

// Whether `value` is a native error of `constructor_name` with `text` as
// its message, read without running script.
bool IsErrorWithText(v8::Isolate* isolate,
                     v8::Local<v8::Value> value,
                     const char* constructor_name,
                     const char* text) {
  // Rules out plain objects dressed up as errors, and makes the cast to an object below valid.
  if (!value->IsNativeError()) {
    return false;
  }
  v8::Local<v8::Object> error = value.As<v8::Object>();
  if (!error->GetConstructorName()->StringEquals(
          v8::String::NewFromUtf8(isolate, constructor_name)
              .ToLocalChecked())) {
    return false;
  }
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Value> descriptor;
  // Script may have redefined `message` as an accessor, so a plain Get could run its getter. The
  // descriptor only describes the property.
  if (!error
           ->GetOwnPropertyDescriptor(
               context, v8::String::NewFromUtf8Literal(isolate, "message"))
           .ToLocal(&descriptor) ||
      !descriptor->IsObject()) {
    return false;
  }
  // An own data property of V8's plain object: reading it runs nothing.
  v8::Local<v8::Object> fields = descriptor.As<v8::Object>();
  v8::Local<v8::String> value_key =
      v8::String::NewFromUtf8Literal(isolate, "value");
  v8::Local<v8::Value> message;
  // An accessor's descriptor has `get` and `set` but no `value`, so it fails the first test and
  // counts as no match.
  return fields->HasRealNamedProperty(context, value_key).FromMaybe(false) &&
         fields->GetRealNamedProperty(context, value_key).ToLocal(&message) &&
         message->IsString() &&
         message.As<v8::String>()->StringEquals(
             v8::String::NewFromUtf8(isolate, text).ToLocalChecked());
}

}  // namespace

void SetIpcHostObjectCodec(IpcHostObjectCodec* codec) {
  g_codec = codec;
}

IpcHostObjectCodec* GetIpcHostObjectCodec() {
  return g_codec;
}

IpcValueSerializer::IpcValueSerializer(v8::Isolate* isolate)
    : isolate_(isolate), serializer_(isolate, this) {}

// `serializer_` is declared last and so destroyed first: a buffer it still holds after a failed
// write goes to FreeBufferMemory while `buffer_` is still alive. Keep that member order.
IpcValueSerializer::~IpcValueSerializer() = default;

bool IpcValueSerializer::Serialize(v8::Local<v8::Value> value,
                                   blink::CloneableMessage* message) {
  v8::Local<v8::Context> context = isolate_->GetCurrentContext();
  // Getters of the value may run script during the write; leaving this scope does not run the
  // microtasks they queue.
  v8::MicrotasksScope microtasks(isolate_,
                                 v8::MicrotasksScope::kDoNotRunMicrotasks);
  // ReadEnvelope and Deserialize expect exactly this order: tag, version, V8's header, value.
  // Version 19 is below the trailer version 21, so no trailer is written, and the envelope is the
  // two bytes FF 13 in hex.
  serializer_.WriteRawBytes(&kIpcEnvelopeTag, 1);
  serializer_.WriteUint32(kIpcEnvelopeVersion);
  serializer_.WriteHeader();
  std::optional<Failure> failure;
  {
    // The inner block ends before ThrowFailure runs. Thrown inside it, the runtime's error would
    // be caught by `caught` and lost with it.
    v8::TryCatch caught(isolate_);
    // A host object's own error may be caught here while the write goes
    // on as if nothing happened.
    if (serializer_.WriteValue(context, value).IsNothing() ||
        caught.HasCaught() || too_large_) {
      failure = ClassifyFailure(caught);
      if (*failure == Failure::kRethrow) {
        caught.ReThrow();
      }
    }
  }
  if (failure) {
    ThrowFailure(*failure);
    return false;
  }
  // The released pointer is `buffer_`'s own storage, handed out by ReallocateBufferMemory, so only
  // the size matters here. The resize below cuts off the spare capacity V8 did not fill.
  std::pair<uint8_t*, size_t> released = serializer_.Release();
  // The exact limit is enforced here, because ReallocateBufferMemory lets some buffers grow past
  // it.
  if (released.second > kMaxIpcValueBytes) {
    buffer_.clear();
    ThrowFailure(Failure::kTooLarge);
    return false;
  }
  buffer_.resize(released.second);
  // The encoded bytes are set from the owned ones only after the move, when `buffer_` no longer
  // holds them.
  message->owned_encoded_message = std::move(buffer_);
  message->encoded_message = message->owned_encoded_message;
  message->sender_token = blink::GetEmbedderMessageSenderToken();
  return true;
}

IpcValueSerializer::Failure IpcValueSerializer::ClassifyFailure(
    v8::TryCatch& caught) {
  // The order of the tests matters. A termination comes first, as no ordinary error may replace
  // it. Size comes before the clone flag, because V8 reports a refused buffer as a data-clone
  // error too, which sets `data_clone_error_`.
  if (caught.HasTerminated()) {
    return Failure::kRethrow;
  }
  if (too_large_) {
    return Failure::kTooLarge;
  }
  v8::Local<v8::Value> exception = caught.Exception();
  if (data_clone_error_ || exception.IsEmpty()) {
    // V8's own text gives way to the runtime's.
    return Failure::kNotCloneable;
  }
  // The match is on class and text alone, so a getter that itself ran out of stack is also
  // reported as too deep.
  if (IsErrorWithText(isolate_, exception, "RangeError",
                      kStackExhaustedMessage)) {
    return Failure::kTooDeep;
  }
  // A getter's own exception.
  return Failure::kRethrow;
}

void IpcValueSerializer::ThrowFailure(Failure failure) {
  switch (failure) {
    case Failure::kRethrow:
      // Serialize has already rethrown the caught exception, so a second throw would replace it.
      return;
    case Failure::kNotCloneable:
      isolate_->ThrowException(v8::Exception::Error(
          v8::String::NewFromUtf8Literal(isolate_, kCouldNotCloneMessage)));
      return;
    case Failure::kTooDeep:
      isolate_->ThrowException(v8::Exception::RangeError(
          v8::String::NewFromUtf8Literal(isolate_, kTooDeepToCloneMessage)));
      return;
    case Failure::kTooLarge:
      isolate_->ThrowException(v8::Exception::RangeError(
          v8::String::NewFromUtf8Literal(isolate_, kMessageTooLargeMessage)));
      return;
  }
}

// The error thrown here only stops the write; ClassifyFailure sees the flag and has the runtime's
// text thrown instead. Without the flag it would look like a getter's own exception and be
// rethrown.
void IpcValueSerializer::ThrowDataCloneError(v8::Local<v8::String> message) {
  data_clone_error_ = true;
  isolate_->ThrowException(v8::Exception::Error(message));
}

v8::Maybe<bool> IpcValueSerializer::WriteHostObject(
    v8::Isolate* isolate,
    v8::Local<v8::Object> object) {
  if (page_host_objects_) {
    v8::Local<v8::Context> context = isolate->GetCurrentContext();
    const blink::HostKind kind = blink::HostKindOf(context, object);
    if (kind != blink::HostKind::kNone) {
      // ReadHostObject takes a kind number straight after this tag, so the record has to begin
      // with it.
      serializer_.WriteRawBytes(&kIpcPageHostTag, 1);
      // Its own DataCloneError, when it does not clone, goes as it is.
      return blink::WriteHostRecord(context, object, kind,
                                    /*persistent=*/false, &serializer_)
                 ? v8::Just(true)
                 : v8::Nothing<bool>();
    }
  }
  IpcHostObjectCodec* codec = GetIpcHostObjectCodec();
  // The base class throws its error itself rather than through ThrowDataCloneError, so the flag
  // has to be set by hand here.
  if (!codec || !codec->IsNativeImage(isolate, object)) {
    // V8's own answer: its data-clone error.
    data_clone_error_ = true;
    return v8::ValueSerializer::Delegate::WriteHostObject(isolate, object);
  }
  serializer_.WriteRawBytes(&kIpcNativeImageTag, 1);
  IpcHostObjectWriter writer(&serializer_);
  // If the codec fails without throwing, ClassifyFailure finds no exception and reports the value
  // as not cloneable.
  if (!codec->Write(isolate, object, &writer)) {
    return v8::Nothing<bool>();
  }
  return v8::Just(true);
}

v8::Maybe<uint32_t> IpcValueSerializer::GetSharedArrayBufferId(
    v8::Isolate* isolate,
    v8::Local<v8::SharedArrayBuffer> shared_array_buffer) {
  // V8's own answer, its data-clone error, noted as one.
  data_clone_error_ = true;
  return v8::ValueSerializer::Delegate::GetSharedArrayBufferId(
      isolate, shared_array_buffer);
}

void* IpcValueSerializer::ReallocateBufferMemory(void* /*old_buffer*/,
                                                 size_t size,
                                                 size_t* actual_size) {
  // V8 asks for the larger of what it needs and twice what it has, and a
  // little more: refused (V8 then fails the write) only where what it
  // needs is surely over the limit, so that a clone past the limit never
  // takes that much memory first.
  constexpr size_t kSlack = 64;
  const size_t had = buffer_.size();
  // With 200 MiB held, V8's doubling asks for 400 MiB and 64 bytes; that is not above twice the
  // held size plus slack, so it is granted, as the real need may still fit. With 100 MiB held, a
  // request for 300 MiB and 64 bytes exceeds both bounds and is refused. Once more than the limit
  // is held, any further growth is refused.
  if (had > kMaxIpcValueBytes ||
      (size > kMaxIpcValueBytes + kSlack && size > 2 * had + kSlack)) {
    too_large_ = true;
    return nullptr;
  }
  // V8 may use all it is told of; only the vector's size may be written,
  // so the size is made the whole capacity.
  buffer_.resize(size);
  // This second resize stays within capacity and so moves nothing. The first one may move the
  // storage but carries the old bytes along, which is why the old pointer is ignored.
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
  // Version 19 ends the envelope here after two bytes. From version 21 on, the tag FE and 12 more
  // bytes follow, 15 in all; those 12 are stepped over without being looked at.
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
  // No TryCatch covers these reads, so an error thrown in them, such as ReadHostObject's for an
  // unrepresentable object, is not cleared here although null is returned.
  if (!ReadEnvelope(&version) ||
      !deserializer_.ReadHeader(context).FromMaybe(false) ||
      !deserializer_.ReadValue(context).ToLocal(&value)) {
    // Null is a constant of the isolate, not a handle of this scope, so it needs no Escape.
    return v8::Null(isolate_);
  }
  if (!pending_.empty()) {
    v8::TryCatch try_catch(isolate_);
    if (!blink::ReviveHostObjects(context, pending_)) {
      // Other exceptions from the revival are dropped and the result is just null, but a
      // termination has to go on unwinding the script.
      if (try_catch.HasTerminated()) {
        try_catch.ReThrow();
      }
      return v8::Null(isolate_);
    }
  }
  return scope.Escape(value);
}

v8::MaybeLocal<v8::Object> IpcValueDeserializer::ReadHostObject(
    v8::Isolate* isolate) {
  const void* tag = nullptr;
  if (!deserializer_.ReadRawBytes(1, &tag)) {
    return v8::ValueDeserializer::Delegate::ReadHostObject(isolate);
  }
  uint32_t kind = 0;
  // The kind is consumed only after a page tag. If it cannot be read, control falls through to the
  // codec test, which this tag fails, and ends in V8's own error.
  if (*static_cast<const uint8_t*>(tag) == kIpcPageHostTag &&
      deserializer_.ReadUint32(&kind)) {
    if (page_host_objects_) {
      return blink::ReadHostRecord(isolate->GetCurrentContext(),
                                   static_cast<blink::HostKind>(kind),
                                   &deserializer_, &pending_);
    }
    // Here (the main process) a page's blob or file arrives as its bytes
    // and facts; its other platform objects have nothing to stand for them.
    const auto host_kind = static_cast<blink::HostKind>(kind);
    if (host_kind == blink::HostKind::kBlob ||
        host_kind == blink::HostKind::kFile) {
      return blink::ReadBlobRecordAsPlainObject(isolate->GetCurrentContext(),
                                                host_kind, &deserializer_);
    }
    // Any kind other than blob or file ends here, unknown numbers included. The flag lets the
    // caller tell this case from a malformed message.
    unrepresentable_ = true;
    isolate->ThrowException(v8::Exception::Error(gin::StringToV8(
        isolate,
        "A page's CryptoKey, ImageBitmap or file handle cannot be received "
        "here.")));
    return {};
  }
  IpcHostObjectCodec* codec = GetIpcHostObjectCodec();
  if (codec && *static_cast<const uint8_t*>(tag) == kIpcNativeImageTag) {
    IpcHostObjectReader reader(&deserializer_);
    v8::Local<v8::Object> image;
    if (codec->Read(isolate, &reader).ToLocal(&image)) {
      return image;
    }
  }
  return v8::ValueDeserializer::Delegate::ReadHostObject(isolate);
}

// Works because ThrowFailure throws the same constant as a plain Error; changing the class or text
// there alone would break this test.
bool IsCouldNotCloneError(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  return IsErrorWithText(isolate, value, "Error", kCouldNotCloneMessage);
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

bool SerializeForPagePort(v8::Isolate* isolate,
                          v8::Local<v8::Value> value,
                          blink::CloneableMessage* message) {
  IpcValueSerializer serializer(isolate);
  // Must be set before Serialize, since WriteHostObject consults it during the write.
  serializer.set_page_host_objects(true);
  return serializer.Serialize(value, message);
}

v8::Local<v8::Value> DeserializeFromPagePort(
    v8::Isolate* isolate,
    const blink::CloneableMessage& message) {
  IpcValueDeserializer deserializer(isolate, message);
  deserializer.set_page_host_objects(true);
  return deserializer.Deserialize();
}

std::pair<const uint8_t*, size_t> GetArrayBufferViewBytes(
    v8::Local<v8::ArrayBufferView> view) {
  // Data() is the start of the whole buffer, not of the view. For a view at offset 8 with length
  // 16, the result starts at byte 8 and covers bytes 8 to 23. The bytes stay the buffer's, so the
  // pointer must not outlive it.
  const uint8_t* data =
      static_cast<const uint8_t*>(view->Buffer()->Data()) + view->ByteOffset();
  return {data, view->ByteLength()};
}

}  // namespace vireo
