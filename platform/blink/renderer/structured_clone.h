#ifndef PLATFORM_BLINK_RENDERER_STRUCTURED_CLONE_H_
#define PLATFORM_BLINK_RENDERER_STRUCTURED_CLONE_H_

#include <v8-array-buffer.h>
#include <v8-context.h>
#include <v8-function-callback.h>
#include <v8-local-handle.h>
#include <v8-object.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/blink/public/common/messaging/cloneable_message.h"

namespace blink {

class MessagePort;

// What a transfer list names: array buffers to move and, where the caller
// takes them, message ports.
struct TransferList {
  TransferList();
  TransferList(const TransferList&) = delete;
  TransferList& operator=(const TransferList&) = delete;
  ~TransferList();

  std::vector<v8::Local<v8::ArrayBuffer>> buffers;
  std::vector<v8::Local<v8::Object>> ports;
  // Image bitmaps: written as copies, emptied once written.
  std::vector<v8::Local<v8::Object>> hosts;
};

// Reads `value` (undefined or null: nothing) as a transfer list, with
// `what` ("Failed to execute 'x' on 'Y': ") before each error's message.
// Returns false with the error thrown: a TypeError for what is not an
// array of objects, a DataCloneError for an object that cannot move (a
// shared buffer, another platform object, a port when `take_ports` is
// false or one not entangled), one named twice or a buffer already
// detached.
bool ReadTransferList(v8::Local<v8::Context> context,
                      v8::Local<v8::Value> value,
                      bool take_ports,
                      const std::string& what,
                      TransferList* list);

// Throws the world's DOMException named DataCloneError.
void ThrowDataCloneError(v8::Local<v8::Context> context,
                         const std::string& message);

// Detaches the list's buffers and empties its bitmaps, once the message
// that carries them was written.
void DetachTransferred(const TransferList& list);

// How a value's keys and bitmaps are written: as records naming shared
// natives (the bytes stay in this process), as records without them
// (stored bytes: a key then does not clone), as shared records of all
// but bitmaps (history state: a file-system handle's record is the
// browser's token, which opens only for its origin in its session), or
// not at all.
enum class HostRecords { kShared, kStored, kHistory, kRefused };

// `value` written without ports, its host objects as `records` says.
// False with a DataCloneError thrown.
bool SerializeValue(v8::Local<v8::Context> context,
                    v8::Local<v8::Value> value,
                    const std::string& what,
                    HostRecords records,
                    std::vector<uint8_t>* bytes);
// Reads such bytes; empty with an exception when they do not read.
v8::MaybeLocal<v8::Value> DeserializeValue(v8::Local<v8::Context> context,
                                           const uint8_t* data,
                                           size_t size);
// The same with the host objects made in `host_context` (a world of the
// document whose realm reads the value).
v8::MaybeLocal<v8::Value> DeserializeValue(v8::Local<v8::Context> context,
                                           v8::Local<v8::Context> host_context,
                                           const uint8_t* data,
                                           size_t size);

// A message for another thread of this renderer (a worker's or its
// page's): `value` written with the list's ports by their place in it,
// their channels taken into `ports` (the ports closed for good); the
// list's buffers are written as copies. False with a DataCloneError
// (`what` before its message) thrown when the value does not clone.
bool SerializeWithPorts(v8::Local<v8::Context> context,
                        v8::Local<v8::Value> value,
                        const TransferList& list,
                        const std::string& what,
                        std::vector<uint8_t>* bytes,
                        std::vector<MessagePortChannel>* ports);
// Reads such a message in `context`, each channel a new port of it (put
// in `port_objects`, in order); empty with an exception when it does not
// read.
v8::MaybeLocal<v8::Value> DeserializeWithPorts(
    v8::Local<v8::Context> context,
    const std::vector<uint8_t>& bytes,
    std::vector<MessagePortChannel> ports,
    std::vector<v8::Local<v8::Object>>* port_objects);

// The world's `structuredClone(value, { transfer })`: buffers in the
// list move into the copy (the originals detached), ports arrive as new
// ports of the same channel (the originals closed for good).
void StructuredClone(const v8::FunctionCallbackInfo<v8::Value>& info);

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_STRUCTURED_CLONE_H_
