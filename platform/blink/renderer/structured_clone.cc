/*
 * Copies script values by way of V8's serializer: `Writer` turns a value into bytes and `Reader`
 * turns bytes back into a value. V8 handles plain data itself and calls these delegates for
 * platform objects, which become either a host record or, for a port, an index into the transfer
 * list. `StructuredClone` does both halves in one call, while the other functions give the halves
 * separately for values that are kept or sent elsewhere. Transfers take effect only after writing
 * succeeded, so a value that cannot be cloned leaves its sources usable.
 */
#include "platform/blink/renderer/structured_clone.h"

#include <v8-container.h>
#include <v8-exception.h>
#include <v8-function.h>
#include <v8-isolate.h>
#include <v8-primitive.h>
#include <v8-value-serializer.h>

#include <algorithm>
#include <utility>

#include "platform/blink/renderer/host_objects.h"
#include "platform/blink/renderer/message_port.h"
#include "platform/gin/converter.h"

namespace blink {
namespace {

// Ends with a colon and a space because messages are appended to it directly. It is also the
// default prefix of a `Writer`.
constexpr char kStructuredClone[] =
    "Failed to execute 'structuredClone' on 'Window': ";

// The world's own DOMException named `name`; an Error of that name where
// the world has no such class.
v8::Local<v8::Value> MakeDOMException(v8::Local<v8::Context> context,
                                      const std::string& message,
                                      const char* name) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Value> constructor;
  v8::Local<v8::Object> made;
  v8::Local<v8::Value> argv[] = {gin::StringToV8(isolate, message),
                                 gin::StringToV8(isolate, name)};
  // The lookup goes through the global object, so script may have replaced or removed
  // `DOMException`. Whatever that throws is swallowed here, and the plain error below is made
  // instead.
  v8::TryCatch try_catch(isolate);
  if (context->Global()
          ->Get(context, gin::StringToV8(isolate, "DOMException"))
          .ToLocal(&constructor) &&
      constructor->IsFunction() &&
      constructor.As<v8::Function>()
          ->NewInstance(context, 2, argv)
          .ToLocal(&made)) {
    return made;
  }
  v8::Local<v8::Value> error =
      v8::Exception::Error(gin::StringToV8(isolate, message));
  error.As<v8::Object>()
      ->Set(context, gin::StringToV8(isolate, "name"),
            gin::StringToV8(isolate, name))
      .FromMaybe(false);
  return error;
}

// Writes the value with the list's buffers moved and its ports by their
// place in the list; host objects as their records say; any other
// platform object does not clone.
class Writer : public v8::ValueSerializer::Delegate {
 public:
  // The list is kept by reference and must outlive the writer. The defaults are the ones
  // `StructuredClone` uses.
  Writer(v8::Local<v8::Context> context,
         const TransferList& list,
         const std::string& what = kStructuredClone,
         HostRecords records = HostRecords::kShared)
      : context_(context), list_(list), what_(what), records_(records) {}

  // The serializer takes its delegate when constructed, so the two can only be joined afterwards.
  // This has to happen before `WriteValue`, as `WriteHostObject` writes through the pointer.
  void set_serializer(v8::ValueSerializer* serializer) {
    serializer_ = serializer;
  }

  // V8 calls this for values it cannot clone itself, such as functions. The text is null when the
  // message does not convert, hence the fallback.
  void ThrowDataCloneError(v8::Local<v8::String> message) override {
    v8::String::Utf8Value text(context_->GetIsolate(), message);
    blink::ThrowDataCloneError(
        context_, what_ + std::string(*text ? *text : "could not be cloned."));
  }

  v8::Maybe<bool> WriteHostObject(v8::Isolate* /*isolate*/,
                                  v8::Local<v8::Object> object) override {
    // `kRefused` turns away every host kind and `kHistory` only an ImageBitmap. Objects of kind
    // `kNone` pass this test, so listed ports can still be written in either mode.
    const HostKind kind = HostKindOf(context_, object);
    if (kind != HostKind::kNone && (records_ == HostRecords::kRefused ||
                                    (records_ == HostRecords::kHistory &&
                                     kind == HostKind::kImageBitmap))) {
      blink::ThrowDataCloneError(
          context_, what_ + "A platform object could not be cloned.");
      return v8::Nothing<bool>();
    }
    if (kind != HostKind::kNone) {
      // `ReadHostObject` reads a kind before anything else, so the record has to begin with one.
      return WriteHostRecord(context_, object, kind,
                             records_ == HostRecords::kStored, serializer_)
                 ? v8::Just(true)
                 : v8::Nothing<bool>();
    }
    auto found = std::find_if(
        list_.ports.begin(), list_.ports.end(),
        [&](v8::Local<v8::Object> port) { return port->StrictEquals(object); });
    if (found == list_.ports.end()) {
      blink::ThrowDataCloneError(
          context_,
          what_ + (MessagePort::FromObject(object)
                       ? "A MessagePort could not be cloned because it was not "
                         "transferred."
                       : "A platform object could not be cloned."));
      return v8::Nothing<bool>();
    }
    // A port is two numbers, the `kNone` tag and its place among the listed ports. For a transfer
    // list of [buffer, portA, portB], portB is written as `kNone`, 1, because buffers are kept in
    // a list of their own.
    serializer_->WriteUint32(static_cast<uint32_t>(HostKind::kNone));
    serializer_->WriteUint32(
        static_cast<uint32_t>(found - list_.ports.begin()));
    return v8::Just(true);
  }

 private:
  v8::Local<v8::Context> context_;
  const TransferList& list_;
  const std::string what_;
  const HostRecords records_;
  v8::ValueSerializer* serializer_ = nullptr;
};

// Reads the copy, each port of the list as a new port of its channel and
// each host record as the world's object again.
class Reader : public v8::ValueDeserializer::Delegate {
 public:
  explicit Reader(v8::Local<v8::Context> context)
      : context_(context), host_context_(context) {}
  Reader(v8::Local<v8::Context> context, v8::Local<v8::Context> host_context)
      : context_(context), host_context_(host_context) {}

  void set_deserializer(v8::ValueDeserializer* deserializer) {
    deserializer_ = deserializer;
  }
  std::vector<v8::Local<v8::Object>>& ports() { return ports_; }

  // Reads the value and makes its host objects whole.
  // A value that does not read throws DataCloneError.
  v8::MaybeLocal<v8::Value> Read() {
    v8::Isolate* isolate = context_->GetIsolate();
    v8::Local<v8::Value> value;
    {
      // The scope ends before the DataCloneError is thrown, as this TryCatch would otherwise catch
      // that too. Errors from the header, the value or the revival are all swallowed here and
      // become the one error below.
      v8::TryCatch try_catch(isolate);
      // The order matters: the header sets the format for the value, and reading the value fills
      // `pending_`, which the revival then works through.
      if (!deserializer_->ReadHeader(context_).FromMaybe(false) ||
          !deserializer_->ReadValue(context_).ToLocal(&value) ||
          !ReviveHostObjects(host_context_, pending_)) {
        value.Clear();
      }
      // Termination is not a failed read: it is passed on so that the script stops, and no
      // DataCloneError is made.
      if (try_catch.HasTerminated()) {
        try_catch.ReThrow();
        return {};
      }
    }
    if (value.IsEmpty()) {
      blink::ThrowDataCloneError(context_,
                                 "Unable to deserialize cloned data.");
      return {};
    }
    return value;
  }

  v8::MaybeLocal<v8::Object> ReadHostObject(v8::Isolate* /*isolate*/) override {
    uint32_t tag = 0;
    uint32_t index = 0;
    if (!deserializer_->ReadUint32(&tag)) {
      return Unreadable();
    }
    // Any tag but `kNone` is handed on unchecked by this function, so it is for `ReadHostRecord`
    // to deal with a number that is no known kind.
    if (tag != static_cast<uint32_t>(HostKind::kNone)) {
      return ReadHostRecord(host_context_, static_cast<HostKind>(tag),
                            deserializer_, &pending_);
    }
    // The index comes from the bytes, so it is checked against the ports given. A reader with no
    // ports fails on any port record.
    if (!deserializer_->ReadUint32(&index) || index >= ports_.size()) {
      return Unreadable();
    }
    return ports_[index];
  }

  // No script runs while reading: a plain error, made a DataCloneError
  // once the read is over.
  v8::MaybeLocal<v8::Object> Unreadable() {
    v8::Isolate* isolate = context_->GetIsolate();
    isolate->ThrowException(v8::Exception::Error(
        gin::StringToV8(isolate, "Unable to deserialize cloned data.")));
    return {};
  }

 private:
  v8::Local<v8::Context> context_;
  // Where host objects are made and revived.
  v8::Local<v8::Context> host_context_;
  // Filled by the caller before `Read`, in the order of the transfer list, since records name
  // ports by their place.
  std::vector<v8::Local<v8::Object>> ports_;
  std::vector<PendingHostObject> pending_;
  v8::ValueDeserializer* deserializer_ = nullptr;
};

}  // namespace

// The exception is left pending in the isolate, so callers return failure right after this without
// running more script.
void ThrowDataCloneError(v8::Local<v8::Context> context,
                         const std::string& message) {
  context->GetIsolate()->ThrowException(
      MakeDOMException(context, message, "DataCloneError"));
}

TransferList::TransferList() = default;
TransferList::~TransferList() = default;

// Sorts the entries into buffers, ports and ImageBitmaps, each kept in the order given. On false
// an exception is pending and `list` may be partly filled. Nothing is detached here, so a rejected
// list costs the page none of its objects.
bool ReadTransferList(v8::Local<v8::Context> context,
                      v8::Local<v8::Value> value,
                      bool take_ports,
                      const std::string& what,
                      TransferList* list) {
  v8::Isolate* isolate = context->GetIsolate();
  // A missing list is an empty transfer and no error.
  if (value.IsEmpty() || value->IsNullOrUndefined()) {
    return true;
  }
  if (!value->IsArray()) {
    isolate->ThrowException(v8::Exception::TypeError(gin::StringToV8(
        isolate, what + "The provided value cannot be converted to a "
                        "sequence.")));
    return false;
  }
  v8::Local<v8::Array> array = value.As<v8::Array>();
  // Reading an element can run a getter, which may throw or change the array, so the length is
  // read again on each turn.
  for (uint32_t i = 0; i < array->Length(); ++i) {
    v8::Local<v8::Value> item;
    if (!array->Get(context, i).ToLocal(&item)) {
      return false;
    }
    if (!item->IsObject()) {
      isolate->ThrowException(v8::Exception::TypeError(gin::StringToV8(
          isolate, what + "Value at index " + std::to_string(i) +
                       " is not an object.")));
      return false;
    }
    v8::Local<v8::Object> object = item.As<v8::Object>();
    const std::string at = "Value at index " + std::to_string(i);
    if (item->IsArrayBuffer()) {
      v8::Local<v8::ArrayBuffer> buffer = item.As<v8::ArrayBuffer>();
      // Found by identity: two buffers with equal contents are not duplicates.
      if (std::any_of(list->buffers.begin(), list->buffers.end(),
                      [&](v8::Local<v8::ArrayBuffer> other) {
                        return other->StrictEquals(buffer);
                      })) {
        ThrowDataCloneError(context,
                            what + "ArrayBuffer at index " + std::to_string(i) +
                                " is a duplicate of an earlier ArrayBuffer.");
        return false;
      }
      // A buffer that cannot be detached is refused with the same message, because its contents
      // could not be moved out.
      if (buffer->WasDetached() || !buffer->IsDetachable()) {
        ThrowDataCloneError(context, what + "ArrayBuffer at index " +
                                         std::to_string(i) +
                                         " is already detached.");
        return false;
      }
      list->buffers.push_back(buffer);
      continue;
    }
    MessagePort* port = MessagePort::FromObject(item);
    // When ports are not taken, a port goes on to the checks below, which accept only an
    // ImageBitmap.
    if (port && take_ports) {
      if (std::any_of(list->ports.begin(), list->ports.end(),
                      [&](v8::Local<v8::Object> other) {
                        return other->StrictEquals(object);
                      })) {
        ThrowDataCloneError(context, what + "Message port at index " +
                                         std::to_string(i) +
                                         " is a duplicate.");
        return false;
      }
      // Each listed port later gives up its channel through `Disentangle`, so one without a
      // channel is refused now, before anything is written.
      if (!port->IsEntangled()) {
        ThrowDataCloneError(context, what + "Message port at index " +
                                         std::to_string(i) +
                                         " is already neutered.");
        return false;
      }
      list->ports.push_back(object);
      continue;
    }
    if (HostKindOf(context, item) == HostKind::kImageBitmap) {
      if (std::any_of(list->hosts.begin(), list->hosts.end(),
                      [&](v8::Local<v8::Object> other) {
                        return other->StrictEquals(object);
                      })) {
        ThrowDataCloneError(context, what + "ImageBitmap at index " +
                                         std::to_string(i) +
                                         " is a duplicate of an earlier "
                                         "ImageBitmap.");
        return false;
      }
      list->hosts.push_back(object);
      continue;
    }
    ThrowDataCloneError(context, what + at +
                                     " does not have a transferable "
                                     "type.");
    return false;
  }
  return true;
}

// To be called once the value is written, as detaching empties the sources. Ports are not touched:
// whoever moves their channels calls `Disentangle` on them.
void DetachTransferred(const TransferList& list) {
  for (v8::Local<v8::ArrayBuffer> buffer : list.buffers) {
    buffer->Detach();
  }
  for (v8::Local<v8::Object> host : list.hosts) {
    v8::Local<v8::Context> context;
    // A host object is detached in the context that created it, which need not be the caller's;
    // one without such a context is skipped.
    if (host->GetCreationContext().ToLocal(&context)) {
      DetachHostObject(context, host);
    }
  }
}

// Writes with an empty transfer list, so any MessagePort inside the value throws and buffers are
// copied. On false `bytes` is unchanged.
bool SerializeValue(v8::Local<v8::Context> context,
                    v8::Local<v8::Value> value,
                    const std::string& what,
                    HostRecords records,
                    std::vector<uint8_t>* bytes) {
  v8::Isolate* isolate = context->GetIsolate();
  TransferList none;
  Writer writer(context, none, what, records);
  v8::ValueSerializer serializer(isolate, &writer);
  writer.set_serializer(&serializer);
  serializer.WriteHeader();
  if (!serializer.WriteValue(context, value).FromMaybe(false)) {
    return false;
  }
  // `Release` hands over memory that V8 allocated with its default allocator, as `Writer` does not
  // override it; it is therefore given back with `free`.
  std::pair<uint8_t*, size_t> written = serializer.Release();
  bytes->assign(written.first, written.first + written.second);
  free(written.first);
  return true;
}

// `data` is read in place and has to stay valid until this returns. No ports are supplied, so
// bytes that hold a port record do not read.
v8::MaybeLocal<v8::Value> DeserializeValue(v8::Local<v8::Context> context,
                                           const uint8_t* data,
                                           size_t size) {
  v8::Isolate* isolate = context->GetIsolate();
  Reader reader(context);
  v8::ValueDeserializer deserializer(isolate, data, size, &reader);
  reader.set_deserializer(&deserializer);
  return reader.Read();
}

// Plain values are made in `context` and host objects in `host_context`, for callers where the two
// differ. Errors are thrown in `context`.
v8::MaybeLocal<v8::Value> DeserializeValue(v8::Local<v8::Context> context,
                                           v8::Local<v8::Context> host_context,
                                           const uint8_t* data,
                                           size_t size) {
  v8::Isolate* isolate = context->GetIsolate();
  Reader reader(context, host_context);
  v8::ValueDeserializer deserializer(isolate, data, size, &reader);
  reader.set_deserializer(&deserializer);
  return reader.Read();
}

void StructuredClone(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  if (info.Length() < 1) {
    isolate->ThrowException(v8::Exception::TypeError(gin::StringToV8(
        isolate, std::string(kStructuredClone) +
                     "1 argument required, but only 0 present.")));
    return;
  }
  TransferList list;
  if (info.Length() > 1 && !info[1]->IsNullOrUndefined()) {
    if (!info[1]->IsObject()) {
      isolate->ThrowException(v8::Exception::TypeError(
          gin::StringToV8(isolate, std::string(kStructuredClone) +
                                       "The provided value is not of type "
                                       "'StructuredSerializeOptions'.")));
      return;
    }
    v8::Local<v8::Value> transfer;
    // An absent `transfer` member reads as undefined, which gives an empty list. On failure the
    // exception is already pending, from the getter or from `ReadTransferList`.
    if (!info[1]
             .As<v8::Object>()
             ->Get(context, gin::StringToV8(isolate, "transfer"))
             .ToLocal(&transfer) ||
        !ReadTransferList(context, transfer, /*take_ports=*/true,
                          kStructuredClone, &list)) {
      return;
    }
  }
  Writer writer(context, list);
  v8::ValueSerializer serializer(isolate, &writer);
  writer.set_serializer(&serializer);
  // Registered before writing, so that V8 writes a listed buffer as its id instead of its
  // contents. Given [bufferA, port, bufferB], bufferA has id 0 and bufferB id 1.
  for (size_t i = 0; i < list.buffers.size(); ++i) {
    serializer.TransferArrayBuffer(static_cast<uint32_t>(i), list.buffers[i]);
  }
  serializer.WriteHeader();
  // Nothing has been moved yet, so the page keeps its buffers, ports and bitmaps. The serializer
  // frees its own memory, as `Release` was not called.
  if (!serializer.WriteValue(context, info[0]).FromMaybe(false)) {
    return;
  }
  std::pair<uint8_t*, size_t> bytes = serializer.Release();
  // Written: the buffers' contents and the ports' channels move now.
  std::vector<v8::Local<v8::ArrayBuffer>> moved;
  // The backing stores must be taken before detaching, since a detached buffer no longer has its
  // contents. The new buffers share the memory, so no bytes are copied.
  for (v8::Local<v8::ArrayBuffer> buffer : list.buffers) {
    moved.push_back(v8::ArrayBuffer::New(isolate, buffer->GetBackingStore()));
  }
  DetachTransferred(list);
  Reader reader(context);
  // Every listed port moves, even one that does not occur in the value, so that the places match
  // the indexes written.
  for (v8::Local<v8::Object> port : list.ports) {
    reader.ports().push_back(MessagePort::Create(
        context, MessagePort::FromObject(port)->Disentangle()));
  }
  v8::ValueDeserializer deserializer(isolate, bytes.first, bytes.second,
                                     &reader);
  reader.set_deserializer(&deserializer);
  // The same ids as when writing: `moved` follows the order of `list.buffers`.
  for (size_t i = 0; i < moved.size(); ++i) {
    deserializer.TransferArrayBuffer(static_cast<uint32_t>(i), moved[i]);
  }
  v8::Local<v8::Value> copy;
  if (reader.Read().ToLocal(&copy)) {
    info.GetReturnValue().Set(copy);
  }
  // Freed only now, because the deserializer reads from this memory directly. A failed read gets
  // here too, with its exception pending and no return value set.
  free(bytes.first);
}

// Listed buffers are not registered with the serializer: their contents go into `bytes`, and this
// function leaves the originals attached. Listed ImageBitmaps are likewise only written.
bool SerializeWithPorts(v8::Local<v8::Context> context,
                        v8::Local<v8::Value> value,
                        const TransferList& list,
                        const std::string& what,
                        std::vector<uint8_t>* bytes,
                        std::vector<MessagePortChannel>* ports) {
  v8::Isolate* isolate = context->GetIsolate();
  Writer writer(context, list, what);
  v8::ValueSerializer serializer(isolate, &writer);
  writer.set_serializer(&serializer);
  serializer.WriteHeader();
  if (!serializer.WriteValue(context, value).FromMaybe(false)) {
    return false;
  }
  std::pair<uint8_t*, size_t> written = serializer.Release();
  bytes->assign(written.first, written.first + written.second);
  free(written.first);
  // Channels leave their ports only after the write succeeded. They are appended in list order,
  // and the receiver has to keep that order for the written indexes to fit.
  for (v8::Local<v8::Object> port : list.ports) {
    ports->push_back(MessagePort::FromObject(port)->Disentangle());
  }
  return true;
}

// `ports` must hold the channels in the order `SerializeWithPorts` gave them. `port_objects` gets
// every new port, also those the value does not mention, and is set before the read, so it is
// filled even when the value turns out unreadable.
v8::MaybeLocal<v8::Value> DeserializeWithPorts(
    v8::Local<v8::Context> context,
    const std::vector<uint8_t>& bytes,
    std::vector<MessagePortChannel> ports,
    std::vector<v8::Local<v8::Object>>* port_objects) {
  v8::Isolate* isolate = context->GetIsolate();
  Reader reader(context);
  for (MessagePortChannel& channel : ports) {
    v8::Local<v8::Object> port =
        MessagePort::Create(context, std::move(channel));
    // Returns before `port_objects` is set, so the caller's vector keeps what it held.
    if (port.IsEmpty()) {
      return {};
    }
    reader.ports().push_back(port);
  }
  *port_objects = reader.ports();
  v8::ValueDeserializer deserializer(isolate, bytes.data(), bytes.size(),
                                     &reader);
  reader.set_deserializer(&deserializer);
  return reader.Read();
}

}  // namespace blink
