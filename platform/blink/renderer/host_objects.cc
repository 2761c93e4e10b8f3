/*
 * Carries platform objects through structured clone as records of plain facts plus, for a crypto
 * key, a token for a native held in a process-wide table. Script registers its codec functions per
 * context, in an array kept under a private key of the extras binding object, and each host object
 * bears its kind under another private key. Writing calls the codec at once. Reading happens in
 * two steps: ReadHostRecord makes a bare object and queues its facts, and ReviveHostObjects has to
 * run afterwards to let script fill it in.
 */
#include "platform/blink/renderer/host_objects.h"

#include <openssl/rand.h>
#include <v8-container.h>
#include <v8-exception.h>
#include <v8-function.h>
#include <v8-isolate.h>
#include <v8-primitive.h>
#include <v8-template.h>
#include <v8-typed-array.h>

#include <array>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/blink/renderer/structured_clone.h"
#include "platform/blink/renderer/subtle_crypto_natives.h"
#include "platform/gin/per_isolate_data.h"

namespace blink {
namespace {

// Shared by the readers and by ReviveHostObjects, so a bad record and a refused revival read alike
// to the page.
constexpr char kUnreadable[] = "Unable to deserialize cloned data.";

// Natives that records name by token: the newest ones stay reachable, so
// a message read much later (or never) cannot keep keys alive for good.
constexpr size_t kMaxSharedNatives = 4096;

using Token = std::array<uint8_t, 16>;

// The pointer's type is erased, so the kind kept beside it is what tells a reader how the native
// may be used.
struct SharedNative {
  HostKind kind;
  std::shared_ptr<const void> native;
};

// Tokens to natives for the whole process, under one lock. `entries_` and `order_` hold the same
// tokens, the deque in order of arrival, so both have to change together.
class SharedNatives {
 public:
  static SharedNatives& Get() {
    // Allocated once and never deleted, so no destructor runs at process exit while another thread
    // may still be using the table.
    static SharedNatives* natives = new SharedNatives;
    return *natives;
  }

  bool Add(HostKind kind, std::shared_ptr<const void> native, Token* token) {
    // The token is drawn before the lock is taken, and a failed draw leaves the table as it was.
    if (RAND_bytes(token->data(), static_cast<int>(token->size())) != 1) {
      return false;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    entries_[*token] = {kind, std::move(native)};
    order_.push_back(*token);
    // The oldest entry goes first: adding number 4097 drops number 1, and a record that names it
    // can no longer be read. Being found does not renew an entry's place.
    while (order_.size() > kMaxSharedNatives) {
      entries_.erase(order_.front());
      order_.pop_front();
    }
    return true;
  }

  // Hands out a reference of its own, so the native outlives a later eviction. The entry stays,
  // which lets one record be read more than once. A token found under another kind counts as
  // unknown.
  std::shared_ptr<const void> Find(HostKind kind, const Token& token) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = entries_.find(token);
    if (found == entries_.end() || found->second.kind != kind) {
      return nullptr;
    }
    return found->second.native;
  }

 private:
  std::mutex mutex_;
  std::map<Token, SharedNative> entries_;
  std::deque<Token> order_;
};

v8::Local<v8::String> Text(v8::Isolate* isolate, const char* text) {
  return v8::String::NewFromUtf8(isolate, text).ToLocalChecked();
}

// ForApi looks the key up by name in the isolate, so each call yields the same private symbol.
// Page script cannot list or read properties stored under it.
v8::Local<v8::Private> KindKey(v8::Isolate* isolate) {
  return v8::Private::ForApi(isolate, Text(isolate, "vireo.hostKind"));
}
v8::Local<v8::Private> CodecsKey(v8::Isolate* isolate) {
  return v8::Private::ForApi(isolate, Text(isolate, "vireo.hostCodecs"));
}

// Relies on the kinds being numbered without gaps from kCryptoKey to kDirectoryHandle. A kind
// added after the last one needs the upper bound moved, or it is refused everywhere. kNone is
// outside the range.
bool IsKnownKind(uint32_t kind) {
  return kind >= static_cast<uint32_t>(HostKind::kCryptoKey) &&
         kind <= static_cast<uint32_t>(HostKind::kDirectoryHandle);
}

// The world's [write, read, detach] of `kind`; empty when it has none.
v8::Local<v8::Array> CodecOf(v8::Local<v8::Context> context, HostKind kind) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Value> codecs;
  v8::Local<v8::Value> codec;
  // A context with nothing registered gives undefined here, and so does the slot of an
  // unregistered kind; the array checks turn both into the empty answer.
  if (!context->GetExtrasBindingObject()
           ->GetPrivate(context, CodecsKey(isolate))
           .ToLocal(&codecs) ||
      !codecs->IsArray() ||
      !codecs.As<v8::Array>()
           ->Get(context, static_cast<uint32_t>(kind))
           .ToLocal(&codec) ||
      !codec->IsArray()) {
    return {};
  }
  return codec.As<v8::Array>();
}

// Takes an empty `codec` too, so callers can pass CodecOf's answer straight in. A slot that holds
// no function, such as an omitted detach, comes back empty.
v8::Local<v8::Function> CodecPart(v8::Local<v8::Context> context,
                                  v8::Local<v8::Array> codec,
                                  uint32_t part) {
  v8::Local<v8::Value> value;
  if (codec.IsEmpty() || !codec->Get(context, part).ToLocal(&value) ||
      !value->IsFunction()) {
    return {};
  }
  return value.As<v8::Function>();
}

// Facts are plain values: any platform object inside them does not clone.
class FactsWriter : public v8::ValueSerializer::Delegate {
 public:
  explicit FactsWriter(v8::Local<v8::Context> context) : context_(context) {}
  void ThrowDataCloneError(v8::Local<v8::String> message) override {
    v8::String::Utf8Value text(context_->GetIsolate(), message);
    // The qualifier is needed: inside this method the bare name would find the method itself and
    // not the free function.
    blink::ThrowDataCloneError(context_, *text ? *text : "");
  }

 private:
  v8::Local<v8::Context> context_;
};

// Overrides nothing, so V8's default applies and a host object inside the facts fails the read.
class FactsReader : public v8::ValueDeserializer::Delegate {};

}  // namespace

namespace {

// A fresh host object of `kind` (a known one) with `prototype`.
v8::MaybeLocal<v8::Object> NewHostObject(v8::Local<v8::Context> context,
                                         HostKind kind,
                                         v8::Local<v8::Value> prototype) {
  v8::Isolate* isolate = context->GetIsolate();
  // One template per isolate, kept by the isolate's own data (a template
  // cached past its isolate, a worker's, would make objects of a dead
  // heap). Instantiating it runs no script, as reading a record may not.
  static const char kTemplateKey = 0;
  gin::PerIsolateData* data = gin::PerIsolateData::From(isolate);
  // Without per-isolate data the template is simply made anew on each call; objects are still
  // recognised, as HostKindOf looks at the field count and the private kind, not at the template.
  v8::Local<v8::FunctionTemplate> made =
      data ? data->GetFunctionTemplate(&kTemplateKey)
           : v8::Local<v8::FunctionTemplate>();
  if (made.IsEmpty()) {
    made = v8::FunctionTemplate::New(isolate);
    // The one internal field makes V8's serializer treat the object as a host object and hand it
    // to its delegate. HostKindOf expects exactly this count, so the two have to change together.
    made->InstanceTemplate()->SetInternalFieldCount(1);
    if (data) {
      data->SetFunctionTemplate(&kTemplateKey, made);
    }
  }
  v8::Local<v8::Object> object;
  if (!made->InstanceTemplate()->NewInstance(context).ToLocal(&object) ||
      !object
           ->SetPrivate(context, KindKey(isolate),
                        v8::Integer::NewFromUnsigned(
                            isolate, static_cast<uint32_t>(kind)))
           .FromMaybe(false)) {
    return {};
  }
  // A `prototype` that is no object is passed over, and the new object keeps the template's
  // default one.
  if (prototype->IsObject() &&
      !object->SetPrototype(context, prototype).FromMaybe(false)) {
    return {};
  }
  return object;
}

}  // namespace

void NewHostObjectNative(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // Wrong arguments throw nothing: script gets undefined back. The type test has to come before
  // the cast that reads the number.
  if (!info[0]->IsUint32() || !IsKnownKind(info[0].As<v8::Uint32>()->Value())) {
    return;
  }
  v8::Local<v8::Object> object;
  if (NewHostObject(context,
                    static_cast<HostKind>(info[0].As<v8::Uint32>()->Value()),
                    info[1])
          .ToLocal(&object)) {
    info.GetReturnValue().Set(object);
  }
}

void RegisterHostNative(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // Detach is the only optional argument. If any other is of the wrong type, nothing is registered
  // and nothing is thrown, and the kind later fails to clone in this context.
  if (!info[0]->IsUint32() || !IsKnownKind(info[0].As<v8::Uint32>()->Value()) ||
      !info[1]->IsObject() || !info[2]->IsFunction() ||
      !info[3]->IsFunction()) {
    return;
  }
  v8::Local<v8::Object> extras = context->GetExtrasBindingObject();
  v8::Local<v8::Value> codecs;
  if (!extras->GetPrivate(context, CodecsKey(isolate)).ToLocal(&codecs)) {
    return;
  }
  // The first registration in a context makes the array and later ones add to it. Registering a
  // kind again replaces its codec.
  if (!codecs->IsArray()) {
    codecs = v8::Array::New(isolate);
    if (!extras->SetPrivate(context, CodecsKey(isolate), codecs)
             .FromMaybe(false)) {
      return;
    }
  }
  // Stored in another order than passed: write at 0, revive at 1, detach at 2, and the prototype
  // last at 3. CodecPart's callers and ReadHostRecord use these numbers.
  v8::Local<v8::Value> parts[] = {
      info[2], info[3],
      info[4]->IsFunction() ? info[4] : v8::Undefined(isolate).As<v8::Value>(),
      info[1]};
  codecs.As<v8::Array>()
      ->Set(context, info[0].As<v8::Uint32>()->Value(),
            v8::Array::New(isolate, parts, 4))
      .FromMaybe(false);
}

HostKind HostKindOf(v8::Local<v8::Context> context,
                    v8::Local<v8::Value> value) {
  // Objects with one internal field may come from other templates as well, so the private kind
  // below has the final say.
  if (!value->IsObject() || value.As<v8::Object>()->InternalFieldCount() != 1) {
    return HostKind::kNone;
  }
  v8::Local<v8::Value> kind;
  if (!value.As<v8::Object>()
           ->GetPrivate(context, KindKey(context->GetIsolate()))
           .ToLocal(&kind) ||
      !kind->IsUint32() || !IsKnownKind(kind.As<v8::Uint32>()->Value())) {
    return HostKind::kNone;
  }
  return static_cast<HostKind>(kind.As<v8::Uint32>()->Value());
}

// Everything that can be refused is settled before the first byte goes to `serializer`, so a
// failure leaves no half record. The layout is kind, facts size, facts, a 0 or 1, then the token
// after a 1. A CryptoKey with 40 bytes of facts gives 1, 40, those bytes, 1 and 16 token bytes.
// ReadHostRecord and ReadBlobRecordAsPlainObject read the same order.
bool WriteHostRecord(v8::Local<v8::Context> context,
                     v8::Local<v8::Object> object,
                     HostKind kind,
                     bool persistent,
                     v8::ValueSerializer* serializer) {
  v8::Isolate* isolate = context->GetIsolate();
  // The world that made the object writes it (a same-origin frame's
  // postMessage runs in the frame's world).
  v8::Local<v8::Context> own;
  if (!object->GetCreationContext().ToLocal(&own)) {
    own = context;
  }
  v8::Local<v8::Function> write = CodecPart(own, CodecOf(own, kind), 0);
  if (write.IsEmpty()) {
    ThrowDataCloneError(context, "A platform object could not be cloned.");
    return false;
  }
  v8::Local<v8::Value> argv[] = {object};
  v8::Local<v8::Value> answer;
  if (!write->Call(own, v8::Undefined(isolate), 1, argv).ToLocal(&answer)) {
    return false;  // the world's own DataCloneError
  }
  v8::Local<v8::Value> facts;
  v8::Local<v8::Value> native;
  // An answer with one element passes: the missing second reads as undefined, meaning no shared
  // native.
  if (!answer->IsArray() ||
      !answer.As<v8::Array>()->Get(context, 0).ToLocal(&facts) ||
      !answer.As<v8::Array>()->Get(context, 1).ToLocal(&native)) {
    ThrowDataCloneError(context, "A platform object could not be cloned.");
    return false;
  }
  // The facts get a serializer of their own, so they form a complete message with its own header
  // that a reader can cut out by size and decode alone.
  FactsWriter facts_writer(context);
  v8::ValueSerializer facts_serializer(isolate, &facts_writer);
  facts_serializer.WriteHeader();
  if (!facts_serializer.WriteValue(context, facts).FromMaybe(false)) {
    return false;
  }
  std::shared_ptr<const void> shared;
  // CryptoKey is the one kind that may bring a native; a native given for another kind fails the
  // clone.
  if (!native->IsUndefined()) {
    shared = kind == HostKind::kCryptoKey ? SharedCryptoKeyOf(native) : nullptr;
    if (!shared) {
      ThrowDataCloneError(context, "A platform object could not be cloned.");
      return false;
    }
    if (persistent) {
      ThrowDataCloneError(context,
                          "A CryptoKey could not be cloned into storage: its "
                          "key stays in this process.");
      return false;
    }
  }
  Token token{};
  // Comes after all the refusals above, so a clone that fails there takes no place in the table
  // and evicts nothing.
  if (shared && !SharedNatives::Get().Add(kind, shared, &token)) {
    ThrowDataCloneError(context, "A platform object could not be cloned.");
    return false;
  }
  // Release gives up ownership of a buffer that V8 allocated with its default allocator, as
  // FactsWriter sets no other, hence `free`. WriteRawBytes has copied the bytes by then.
  std::pair<uint8_t*, size_t> bytes = facts_serializer.Release();
  serializer->WriteUint32(static_cast<uint32_t>(kind));
  serializer->WriteUint64(bytes.second);
  serializer->WriteRawBytes(bytes.first, bytes.second);
  free(bytes.first);
  serializer->WriteUint32(shared ? 1 : 0);
  if (shared) {
    serializer->WriteRawBytes(token.data(), token.size());
  }
  return true;
}

// The object returned is still bare, and script must not get it before ReviveHostObjects has run
// over `pending`. The entry is queued as the last step, so a failed read adds nothing.
v8::MaybeLocal<v8::Object> ReadHostRecord(
    v8::Local<v8::Context> context,
    HostKind kind,
    v8::ValueDeserializer* deserializer,
    std::vector<PendingHostObject>* pending) {
  v8::Isolate* isolate = context->GetIsolate();
  // A plain error: no script runs while the deserializer reads; the
  // reader throws the DataCloneError once it is done.
  auto unreadable = [&]() -> v8::MaybeLocal<v8::Object> {
    isolate->ThrowException(v8::Exception::Error(Text(isolate, kUnreadable)));
    return {};
  };
  uint64_t size = 0;
  const void* data = nullptr;
  // The size comes from the record and may be false. The comparison keeps the cast from cutting it
  // short where size_t is narrower than 64 bits, and ReadRawBytes fails when fewer bytes remain,
  // before anything is allocated for them.
  if (!IsKnownKind(static_cast<uint32_t>(kind)) ||
      !deserializer->ReadUint64(&size) || size > SIZE_MAX ||
      !deserializer->ReadRawBytes(static_cast<size_t>(size), &data)) {
    return unreadable();
  }
  std::vector<uint8_t> copy(static_cast<const uint8_t*>(data),
                            static_cast<const uint8_t*>(data) + size);
  uint32_t has_native = 0;
  const void* token_bytes = nullptr;
  if (!deserializer->ReadUint32(&has_native) || has_native > 1 ||
      (has_native &&
       !deserializer->ReadRawBytes(sizeof(Token), &token_bytes))) {
    return unreadable();
  }
  v8::Local<v8::Array> codec = CodecOf(context, kind);
  v8::Local<v8::Value> prototype;
  // Revive is only checked for here, not called, so a world without the codec fails before the
  // facts are decoded.
  if (CodecPart(context, codec, 1).IsEmpty() ||
      !codec->Get(context, 3).ToLocal(&prototype)) {
    return unreadable();
  }
  v8::Local<v8::Value> facts;
  v8::Local<v8::Value> native = v8::Undefined(isolate);
  {
    // Swallows the facts reader's own exception. The block has to close before `unreadable`
    // throws, or this TryCatch would catch that error as well.
    v8::TryCatch try_catch(isolate);
    FactsReader facts_reader;
    v8::ValueDeserializer facts_deserializer(isolate, copy.data(), copy.size(),
                                             &facts_reader);
    if (!facts_deserializer.ReadHeader(context).FromMaybe(false) ||
        !facts_deserializer.ReadValue(context).ToLocal(&facts)) {
      facts.Clear();
    }
  }
  if (facts.IsEmpty()) {
    return unreadable();
  }
  if (has_native) {
    Token token;
    std::memcpy(token.data(), token_bytes, token.size());
    std::shared_ptr<const void> shared = SharedNatives::Get().Find(kind, token);
    // Unknown, evicted and wrong-kind tokens all end here.
    if (!shared || kind != HostKind::kCryptoKey) {
      return unreadable();
    }
    native = CryptoKeyHandleFor(isolate, std::move(shared));
    if (!native->IsObject()) {
      return unreadable();
    }
  }
  v8::Local<v8::Object> object;
  if (!NewHostObject(context, kind, prototype).ToLocal(&object)) {
    return unreadable();
  }
  PendingHostObject read;
  read.kind = kind;
  read.object.Reset(isolate, object);
  read.facts.Reset(isolate, facts);
  read.native.Reset(isolate, native);
  pending->push_back(std::move(read));
  return object;
}

// Consumes the same record layout as ReadHostRecord but needs no registered codec and queues
// nothing: the object is complete on return.
v8::MaybeLocal<v8::Object> ReadBlobRecordAsPlainObject(
    v8::Local<v8::Context> context,
    HostKind kind,
    v8::ValueDeserializer* deserializer) {
  v8::Isolate* isolate = context->GetIsolate();
  auto unreadable = [&]() -> v8::MaybeLocal<v8::Object> {
    isolate->ThrowException(v8::Exception::Error(Text(isolate, kUnreadable)));
    return {};
  };
  uint64_t size = 0;
  const void* data = nullptr;
  uint32_t has_native = 0;
  // The record's native flag has to be 0, as WriteHostRecord never gives a blob or a file a
  // native.
  if ((kind != HostKind::kBlob && kind != HostKind::kFile) ||
      !deserializer->ReadUint64(&size) || size > SIZE_MAX ||
      !deserializer->ReadRawBytes(static_cast<size_t>(size), &data) ||
      !deserializer->ReadUint32(&has_native) || has_native != 0) {
    return unreadable();
  }
  std::vector<uint8_t> copy(static_cast<const uint8_t*>(data),
                            static_cast<const uint8_t*>(data) + size);
  v8::Local<v8::Value> facts;
  {
    v8::TryCatch try_catch(isolate);
    FactsReader facts_reader;
    v8::ValueDeserializer facts_deserializer(isolate, copy.data(), copy.size(),
                                             &facts_reader);
    if (!facts_deserializer.ReadHeader(context).FromMaybe(false) ||
        !facts_deserializer.ReadValue(context).ToLocal(&facts)) {
      facts.Clear();
    }
  }
  if (facts.IsEmpty() || !facts->IsObject()) {
    return unreadable();
  }
  // Only the facts a page's blob gives, checked as its world checks them.
  v8::Local<v8::Object> given = facts.As<v8::Object>();
  v8::Local<v8::Value> bytes;
  v8::Local<v8::Value> type;
  if (!given->Get(context, Text(isolate, "bytes")).ToLocal(&bytes) ||
      !bytes->IsUint8Array() ||
      !given->Get(context, Text(isolate, "type")).ToLocal(&type) ||
      !type->IsString()) {
    return unreadable();
  }
  v8::Local<v8::Object> plain = v8::Object::New(isolate);
  // Defines own properties directly, so no setter on the context's Object prototype can run or
  // divert a value.
  auto set = [&](const char* name, v8::Local<v8::Value> value) {
    return plain->CreateDataProperty(context, Text(isolate, name), value)
        .FromMaybe(false);
  };
  // The size is taken from the bytes themselves and not from the facts, so the two cannot
  // disagree: 5 bytes give a size of 5.
  if (!set("type", type) ||
      !set("size",
           v8::Number::New(isolate,
                           static_cast<double>(
                               bytes.As<v8::Uint8Array>()->ByteLength()))) ||
      !set("bytes", bytes)) {
    return unreadable();
  }
  if (kind == HostKind::kFile) {
    v8::Local<v8::Value> name;
    v8::Local<v8::Value> last_modified;
    if (!given->Get(context, Text(isolate, "name")).ToLocal(&name) ||
        !name->IsString() ||
        !given->Get(context, Text(isolate, "lastModified"))
             .ToLocal(&last_modified) ||
        !last_modified->IsNumber() || !set("name", name) ||
        !set("lastModified", last_modified)) {
      return unreadable();
    }
  }
  return plain;
}

// Goes in the order the records were read and stops at the first failure, leaving earlier objects
// revived. The caller has to drop the whole value on false.
bool ReviveHostObjects(v8::Local<v8::Context> context,
                       const std::vector<PendingHostObject>& pending) {
  v8::Isolate* isolate = context->GetIsolate();
  for (const PendingHostObject& host : pending) {
    v8::Local<v8::Function> revive =
        CodecPart(context, CodecOf(context, host.kind), 1);
    bool revived = false;
    if (!revive.IsEmpty()) {
      // Whatever the codec throws is discarded here and replaced below by the one DataCloneError,
      // thrown after this scope has closed.
      v8::TryCatch try_catch(isolate);
      v8::Local<v8::Value> argv[] = {host.object.Get(isolate),
                                     host.facts.Get(isolate),
                                     host.native.Get(isolate)};
      v8::Local<v8::Value> ignored;
      revived = revive->Call(context, v8::Undefined(isolate), 3, argv)
                    .ToLocal(&ignored);
      // Termination is not a refusal by the codec: it is passed on so that the script being
      // stopped really unwinds.
      if (try_catch.HasTerminated()) {
        try_catch.ReThrow();
        return false;
      }
    }
    if (!revived) {
      ThrowDataCloneError(context, kUnreadable);
      return false;
    }
  }
  return true;
}

void DetachHostObject(v8::Local<v8::Context> context,
                      v8::Local<v8::Object> object) {
  // An object that is no host object has kind kNone, whose slot 0 registration never fills, so the
  // call does nothing for it.
  v8::Local<v8::Function> detach =
      CodecPart(context, CodecOf(context, HostKindOf(context, object)), 2);
  if (detach.IsEmpty()) {
    return;
  }
  // An exception from detach ends here, and the caller is not told of it.
  v8::TryCatch try_catch(context->GetIsolate());
  v8::Local<v8::Value> argv[] = {object};
  v8::MaybeLocal<v8::Value> ignored =
      detach->Call(context, v8::Undefined(context->GetIsolate()), 1, argv);
  (void)ignored;
}

}  // namespace blink
