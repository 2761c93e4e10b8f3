#ifndef PLATFORM_BLINK_RENDERER_HOST_OBJECTS_H_
#define PLATFORM_BLINK_RENDERER_HOST_OBJECTS_H_

#include <v8-context.h>
#include <v8-function-callback.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-persistent-handle.h>
#include <v8-value-serializer.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace blink {

// Platform objects a world's script makes that structured clone carries.
// Each is an API object (so the serializer hands it to its delegate) whose
// world registered how to write and read it.
enum class HostKind : uint32_t {
  kNone = 0,  // also the record tag of a transferred message port
  kCryptoKey = 1,
  kImageBitmap = 2,
  kBlob = 3,
  kFile = 4,
  // File-system handles: facts hold the browser's sealed token, which only
  // the browser opens, for the origin it sealed it for.
  kFileHandle = 5,
  kDirectoryHandle = 6,
};

// Natives for a world's script:
// hostObject(kind, prototype): a new host object of that kind.
// registerHost(kind, prototype, write, revive, detach): write(object)
//   answers [facts, shared native or undefined], facts a plain cloneable
//   value; revive(object, facts, native) makes a fresh host object of the
//   kind that object again, or throws; detach(object) (optional) empties a
//   transferred one.
void NewHostObjectNative(const v8::FunctionCallbackInfo<v8::Value>& info);
void RegisterHostNative(const v8::FunctionCallbackInfo<v8::Value>& info);

// The kind `value` was made as; kNone for anything else.
HostKind HostKindOf(v8::Local<v8::Context> context, v8::Local<v8::Value> value);

// Writes `object` (HostKindOf not kNone) as a record: its kind, its facts
// and, for a shared native, a random token naming the native in this
// process (never the native's contents). `persistent` records outlive the
// process, so natives refuse them. False with an exception thrown.
bool WriteHostRecord(v8::Local<v8::Context> context,
                     v8::Local<v8::Object> object,
                     HostKind kind,
                     bool persistent,
                     v8::ValueSerializer* serializer);
// A host object read but not yet made whole: script may not run while
// the deserializer reads (and what its delegate makes outlives no scope
// of the deserializer's, hence globals).
struct PendingHostObject {
  HostKind kind;
  v8::Global<v8::Object> object;
  v8::Global<v8::Value> facts;
  v8::Global<v8::Value> native;
};

// Reads a record after its kind as a fresh host object of the world's
// prototype, to revive once the whole value is read; empty with a
// DataCloneError thrown when the record is short, forged, names an
// unknown native or the world does not have such objects.
v8::MaybeLocal<v8::Object> ReadHostRecord(
    v8::Local<v8::Context> context,
    HostKind kind,
    v8::ValueDeserializer* deserializer,
    std::vector<PendingHostObject>* pending);
// Reads a blob's or a file's record after its kind as a plain object of
// `context` (no page world needed): `{ type, size, bytes }` with a file's
// `name` and `lastModified`; empty with an error thrown for a short or
// forged record or one of another kind.
v8::MaybeLocal<v8::Object> ReadBlobRecordAsPlainObject(
    v8::Local<v8::Context> context,
    HostKind kind,
    v8::ValueDeserializer* deserializer);
// Revives what was read; false with a DataCloneError thrown when the
// world refuses a record's facts.
bool ReviveHostObjects(v8::Local<v8::Context> context,
                       const std::vector<PendingHostObject>& pending);

// Empties a transferred host object through its world's detach.
void DetachHostObject(v8::Local<v8::Context> context,
                      v8::Local<v8::Object> object);

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_HOST_OBJECTS_H_
