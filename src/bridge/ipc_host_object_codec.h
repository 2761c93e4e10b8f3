#ifndef SRC_BRIDGE_IPC_HOST_OBJECT_CODEC_H_
#define SRC_BRIDGE_IPC_HOST_OBJECT_CODEC_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-value-serializer.h>

#include <cstddef>
#include <cstdint>

namespace vireo {

// The value stream a host object writes its body into.
class IpcHostObjectWriter {
 public:
  explicit IpcHostObjectWriter(v8::ValueSerializer* serializer)
      : serializer_(serializer) {}
  void WriteVarint(uint32_t value) { serializer_->WriteUint32(value); }
  void WriteDouble(double value) { serializer_->WriteDouble(value); }
  void WriteRawBytes(const void* data, size_t size) {
    serializer_->WriteRawBytes(data, size);
  }

 private:
  v8::ValueSerializer* const serializer_;  // Outlives this.
};

// The value stream a host object reads its body from; every read fails at
// the end of the bytes.
class IpcHostObjectReader {
 public:
  explicit IpcHostObjectReader(v8::ValueDeserializer* deserializer)
      : deserializer_(deserializer) {}
  bool ReadVarint(uint32_t* value) { return deserializer_->ReadUint32(value); }
  bool ReadDouble(double* value) { return deserializer_->ReadDouble(value); }
  bool ReadRawBytes(size_t size, const void** data) {
    return deserializer_->ReadRawBytes(size, data);
  }

 private:
  v8::ValueDeserializer* const deserializer_;  // Outlives this.
};

// Writes and reads the body of the envelope's one host-object kind, the
// native image (kind byte 'i'): the representation count, then per
// representation its scale, byte length and encoded bitmap. The native
// image module provides it; without one no host object travels.
class IpcHostObjectCodec {
 public:
  virtual ~IpcHostObjectCodec() = default;

  // Whether `object` is a native image.
  virtual bool IsNativeImage(v8::Isolate* isolate,
                             v8::Local<v8::Object> object) = 0;
  // Writes the body after the kind byte; false stops the write.
  virtual bool Write(v8::Isolate* isolate,
                     v8::Local<v8::Object> object,
                     IpcHostObjectWriter* writer) = 0;
  // A new native image from the body, or empty when it does not read
  // (nothing partial is made).
  virtual v8::MaybeLocal<v8::Object> Read(v8::Isolate* isolate,
                                          IpcHostObjectReader* reader) = 0;
};

// Sets the process's codec (not owned; it outlives every envelope call), or
// clears it with null. Set before scripts run.
void SetIpcHostObjectCodec(IpcHostObjectCodec* codec);
IpcHostObjectCodec* GetIpcHostObjectCodec();

}  // namespace vireo

#endif  // SRC_BRIDGE_IPC_HOST_OBJECT_CODEC_H_
