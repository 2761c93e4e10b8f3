/*
 * Carries a posted message to the other open channels of the same name and origin, across worlds,
 * frames, dedicated workers and, through the browser, other renderers. A script run in a world
 * defines BroadcastChannel and answers a deliver function, which Install keeps under a private key
 * on that world's global. A post turns the message into bytes once; the native side then calls
 * deliver in the contexts that should hear it, and the script reads the bytes back for the
 * receiving channels in later tasks. Frames post through Post and workers through WorkerPost,
 * whose message continues on the frame's side in RelayWorkerBroadcast. A world must be installed
 * before a message can reach it, since one without a deliver function is passed over.
 */
#include "platform/blink/renderer/broadcast_channels.h"

#include <v8-array-buffer.h>
#include <v8-exception.h>
#include <v8-function.h>
#include <v8-object.h>
#include <v8-primitive.h>
#include <v8-value-serializer.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "platform/blink/renderer/dedicated_worker.h"
#include "platform/blink/renderer/page_script_class.h"
#include "platform/blink/renderer/page_script_class_sources.h"
#include "platform/blink/renderer/page_windows.h"
#include "platform/blink/renderer/web_local_frame.h"
#include "platform/blink/renderer/worker_thread.h"

namespace blink {
namespace {

// Makes a V8 string from UTF-8 bytes. The length is passed along, so a channel name with a zero
// character in it keeps its full length instead of ending there. ToLocalChecked ends the process
// when V8 cannot make the string, so this is meant for names and messages, not for bulk data; the
// clone's bytes travel in an ArrayBuffer instead.
v8::Local<v8::String> Text(v8::Isolate* isolate, const std::string& text) {
  return v8::String::NewFromUtf8(isolate, text.data(),
                                 v8::NewStringType::kNormal,
                                 static_cast<int>(text.size()))
      .ToLocalChecked();
}

// Where each world keeps its function that hands a message to its
// channels; the page never sees it.
v8::Local<v8::Private> DeliverKey(v8::Isolate* isolate) {
  // ForApi answers the same private symbol for the same text throughout the isolate. That is how
  // Install, which stores the function, and DeliverBroadcastInContext, which looks it up much
  // later, meet without sharing a handle. Changing the text in one place is enough, as both come
  // through here.
  return v8::Private::ForApi(isolate, Text(isolate, "vireo.broadcastDeliver"));
}

// Throws a DOMException named DataCloneError in the current context. The exception is left pending
// in the isolate, so a caller has to return to script without running more of it.
void ThrowDataCloneError(v8::Isolate* isolate, const std::string& message) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Value> constructor;
  // These are the constructor's arguments in order: the message, then the name that script reads
  // as error.name.
  v8::Local<v8::Value> argv[] = {
      Text(isolate,
           "Failed to execute 'postMessage' on 'BroadcastChannel': " + message),
      Text(isolate, "DataCloneError")};
  v8::Local<v8::Object> error;
  // The constructor is taken from the calling world's own global, so the error passes an
  // instanceof check made there. Page script can replace that global, hence the test that it still
  // is a function before it is constructed.
  if (context->Global()
          ->Get(context, Text(isolate, "DOMException"))
          .ToLocal(&constructor) &&
      constructor->IsFunction() &&
      constructor.As<v8::Function>()
          ->NewInstance(context, 2, argv)
          .ToLocal(&error)) {
    isolate->ThrowException(error);
  }
}

// Tells the serializer how to report what it cannot clone. It holds nothing but the isolate and
// lives on the stack of CloneOf, where it is declared before the serializer that points to it and
// so outlives it.
class CloneDelegate : public v8::ValueSerializer::Delegate {
 public:
  explicit CloneDelegate(v8::Isolate* isolate) : isolate_(isolate) {}
  // The serializer calls this with its own wording for a value that has no clone, a function for
  // instance. The member hides the free function of the same name, so the call below needs its
  // blink:: prefix to reach the one that takes the isolate.
  void ThrowDataCloneError(v8::Local<v8::String> message) override {
    v8::String::Utf8Value text(isolate_, message);
    blink::ThrowDataCloneError(isolate_, std::string(*text, text.length()));
  }
  // Reached for objects backed by the embedder, whose contents V8 cannot write itself. Nothing is
  // the answer that goes with a pending exception; it makes WriteValue fail and CloneOf return
  // nullopt.
  v8::Maybe<bool> WriteHostObject(v8::Isolate*,
                                  v8::Local<v8::Object>) override {
    blink::ThrowDataCloneError(isolate_, "An object could not be cloned.");
    return v8::Nothing<bool>();
  }

 private:
  v8::Isolate* const isolate_;
};

// The frame whose world runs the call; null once its document went.
WebLocalFrame* FrameOf(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return WebLocalFrame::FrameForContext(info.GetIsolate()->GetCurrentContext());
}

// The message `info[1]` as a structured clone; nullopt with a
// DataCloneError thrown when it does not clone.
std::optional<std::string> CloneOf(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  CloneDelegate delegate(isolate);
  v8::ValueSerializer serializer(isolate, &delegate);
  // The header holds the format version and has to come first, since Read starts with ReadHeader
  // before it asks for the value.
  serializer.WriteHeader();
  // Writing can run page code, such as a getter on the message. If that getter throws, its own
  // exception is the one left pending rather than a DataCloneError; the caller treats both cases
  // alike and just returns.
  if (!serializer.WriteValue(context, info[1]).FromMaybe(false)) {
    return std::nullopt;
  }
  // Release hands the buffer over to the caller. The delegate does not override the serializer's
  // allocation, so the memory comes from the C heap and free is its match. The bytes are copied
  // into a string first, which lets the rest of the code pass them around without an owner to
  // track.
  std::pair<uint8_t*, size_t> buffer = serializer.Release();
  std::string data(reinterpret_cast<const char*>(buffer.first), buffer.second);
  free(buffer.first);
  return data;
}

// post(name, message, channel): clones the message (a DataCloneError
// when it does not clone) and hands it to the other channels.
void Post(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  WebLocalFrame* frame = FrameOf(info);
  // The script passes three arguments. The length test keeps the reads of info[0] to info[2] on
  // real arguments, and a world whose document went posts nothing.
  if (!frame || info.Length() < 3) {
    return;
  }
  // The clone comes before any delivery, so a message that does not clone reaches no channel at
  // all, and later changes to the object by the sender do not show in what others receive.
  const std::optional<std::string> data = CloneOf(info);
  if (!data) {
    return;
  }
  const std::string name = Utf8Of(isolate, info[0]);
  const std::string origin = PageWindows::EffectiveOriginOf(frame);
  v8::Local<v8::Value> sender = info[2];
  // An opaque origin is its document's own: no other frame shares it.
  if (origin == "null") {
    // Opaque origins all read "null" here, so comparing strings would wrongly match unrelated
    // documents. This branch therefore stays within the posting frame's own worlds and returns
    // before both the loop over frames and the browser call.
    for (v8::Local<v8::Context> context : frame->WorldContexts()) {
      DeliverBroadcastInContext(context, origin, name, *data, &sender);
    }
    return;
  }
  // Includes the posting frame itself, so its other channels hear the message too. With frames A
  // and B of one origin and a post from A, the loop delivers to A with the sender left out and to
  // B with none left out.
  for (WebLocalFrame* other : PageWindows::LiveFrames()) {
    if (other->document() && PageWindows::EffectiveOriginOf(other) == origin) {
      // The sender is an object of the posting frame, so it is passed just for that frame; for the
      // others a null pointer says that there is no channel to skip.
      DeliverBroadcast(other, origin, name, *data,
                       other == frame ? &sender : nullptr);
    }
  }
  // Runs once per post, after the loop and not in it, so that the browser is handed a single copy
  // however many local frames matched.
  frame->BroadcastMessage(name, *data);
}

// The same in a dedicated worker: its own channels at once, the rest
// through its owner.
void WorkerPost(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  WorkerGlobalScope* scope = WorkerGlobalScope::From(context);
  if (!scope || info.Length() < 3) {
    return;
  }
  const std::optional<std::string> data = CloneOf(info);
  if (!data) {
    return;
  }
  const std::string name = Utf8Of(isolate, info[0]);
  // A worker has no frame to ask, so the origin comes from the parameters it was started with.
  const std::string& origin = scope->params().broadcast_origin;
  v8::Local<v8::Value> sender = info[2];
  // The worker's own channels are served here with the sender skipped. The copy that goes to the
  // owner cannot do that, because the channel object means nothing on another thread;
  // RelayWorkerBroadcast skips this whole worker instead.
  DeliverBroadcastInContext(context, origin, name, *data, &sender);
  // A message of an opaque origin stops here, in line with Post, as its "null" could not be told
  // from another document's.
  if (origin != "null") {
    scope->PostBroadcast(name, *data);
  }
}

// read(buffer): a fresh copy of the message in this world; undefined, with
// `failed` set on the holder, when it does not read here.
void Read(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  if (info.Length() < 1 || !info[0]->IsArrayBuffer()) {
    return;
  }
  // Holding the backing store keeps the bytes alive for the deserializer, which only points into
  // them and makes no copy of its input.
  std::shared_ptr<v8::BackingStore> store =
      info[0].As<v8::ArrayBuffer>()->GetBackingStore();
  v8::ValueDeserializer deserializer(
      isolate, static_cast<const uint8_t*>(store->Data()), store->ByteLength());
  // Stops an exception from a failed read here. The script then gets the marker below and can
  // dispatch messageerror, instead of the error escaping from its timer task.
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> value;
  // The header is read first because it sets the format version by which ReadValue understands the
  // bytes.
  if (deserializer.ReadHeader(context).FromMaybe(false) &&
      deserializer.ReadValue(context).ToLocal(&value)) {
    info.GetReturnValue().Set(value);
    return;
  }
  // Symbol.iterator is the mark of failure. A structured clone cannot contain a symbol, so no real
  // message equals it, whereas undefined or null would be mistaken for a message that was just
  // that. The script compares the result with its own Symbol.iterator, which V8 shares between the
  // contexts of an isolate.
  info.GetReturnValue().Set(v8::Symbol::GetIterator(isolate));
}

// Runs once in each world, over that world's own EventTarget and
// MessageEvent. Answers the function the host calls with each message.
constexpr char kSource[] = R"((function(natives) {
  'use strict';
  const global = globalThis;
  const schedule = global.setTimeout;
  // A service worker's smaller scope has no event classes: its channels
  // get a least form of their own, seen nowhere else.
  const listeners = new WeakMap();
  const Target = global.EventTarget || class {
    addEventListener(type, listener) {
      if (typeof listener !== 'function' &&
          !(listener && typeof listener.handleEvent === 'function')) return;
      if (!listeners.has(this)) listeners.set(this, new Map());
      const map = listeners.get(this);
      if (!map.has(type)) map.set(type, []);
      if (!map.get(type).includes(listener)) map.get(type).push(listener);
    }
    removeEventListener(type, listener) {
      const list = listeners.has(this) && listeners.get(this).get(type);
      const at = list ? list.indexOf(listener) : -1;
      if (at >= 0) list.splice(at, 1);
    }
    dispatchEvent(event) {
      Object.defineProperty(event, 'target', { value: this, configurable: true });
      const list = (listeners.get(this) || new Map()).get(event.type) || [];
      for (const listener of [...list]) {
        try {
          if (typeof listener === 'function') listener.call(this, event);
          else listener.handleEvent(event);
        } catch (error) {
          schedule(() => { throw error; }, 0);
        }
      }
      return true;
    }
  };
  const Message = global.MessageEvent || class {
    constructor(type, init = {}) {
      this.type = type;
      this.data = init.data;
      this.origin = init.origin || '';
    }
  };
  const Exception = global.DOMException || class extends Error {
    constructor(message, name) { super(message); this.name = name; }
  };
  if (typeof schedule !== 'function') return;
  const open = new Map();  // name -> Set of open channels
  const names = new WeakMap();  // channel -> its name, while open or not
  const closed = new WeakSet();
  const handlers = new WeakMap();
  const fail = Symbol.iterator;

  class BroadcastChannel extends Target {
    constructor(name) {
      if (arguments.length < 1) {
        throw new TypeError("Failed to construct 'BroadcastChannel': " +
          '1 argument required, but only 0 present.');
      }
      super();
      const text = String(name);
      names.set(this, text);
      let set = open.get(text);
      if (!set) open.set(text, set = new Set());
      set.add(this);
    }
    get name() {
      if (!names.has(this)) throw new TypeError('Illegal invocation');
      return names.get(this);
    }
    postMessage(message) {
      if (!names.has(this)) throw new TypeError('Illegal invocation');
      if (arguments.length < 1) {
        throw new TypeError("Failed to execute 'postMessage' on " +
          "'BroadcastChannel': 1 argument required, but only 0 present.");
      }
      if (closed.has(this)) {
        throw new Exception("Failed to execute 'postMessage' on " +
          "'BroadcastChannel': Channel is closed", 'InvalidStateError');
      }
      natives.post(names.get(this), message, this);
    }
    close() {
      if (!names.has(this)) throw new TypeError('Illegal invocation');
      if (closed.has(this)) return;
      closed.add(this);
      const set = open.get(names.get(this));
      if (set) {
        set.delete(this);
        if (!set.size) open.delete(names.get(this));
      }
    }
  }
  for (const type of ['message', 'messageerror']) {
    Object.defineProperty(BroadcastChannel.prototype, 'on' + type, {
      get() { return (handlers.get(this) || {})[type] ?? null; },
      set(value) {
        const own = handlers.get(this) || {};
        handlers.set(this, own);
        if (own[type + 'Listener']) {
          this.removeEventListener(type, own[type + 'Listener']);
        }
        own[type] = typeof value === 'function' ? value : null;
        own[type + 'Listener'] = own[type] ?
          (event) => own[type].call(this, event) : null;
        if (own[type + 'Listener']) {
          this.addEventListener(type, own[type + 'Listener']);
        }
      },
      configurable: true,
      enumerable: true,
    });
  }
  Object.defineProperty(BroadcastChannel.prototype, Symbol.toStringTag, {
    value: 'BroadcastChannel', configurable: true,
  });
  Object.defineProperty(global, 'BroadcastChannel', {
    value: BroadcastChannel, writable: true, configurable: true,
  });

  // Each other open channel of the name hears the message in a task of
  // its own, with its own copy; one closed by then hears nothing.
  return (name, origin, sender, buffer) => {
    const set = open.get(name);
    if (!set) return;
    for (const channel of set) {
      if (channel === sender) continue;
      schedule(() => {
        if (closed.has(channel)) return;
        const data = natives.read(buffer);
        if (data === fail) {
          channel.dispatchEvent(new Message('messageerror', { origin }));
          return;
        }
        channel.dispatchEvent(new Message('message', { data, origin }));
      }, 0);
    }
  };
}))";

}  // namespace

// Gives the script a name outside the unnamed namespace. Its state sits in closures: `open` holds
// the channels strongly until close() takes them out, so a channel with a listener keeps hearing
// messages even if the page dropped its reference. The `names` map doubles as the check that
// `this` is a real channel. Setting onmessage again removes the former wrapper and adds a new one,
// which moves the handler behind listeners added in between.
const char* const kBroadcastChannelsClassSource = kSource;

namespace {

// Runs the script in one world with the given post function and stores its answer. Frames and
// workers differ in nothing but that function; both share Read and the script.
void Install(v8::Local<v8::Context> context, v8::FunctionCallback post) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Context::Scope context_scope(context);
  // An exception from the script ends here, so that setting up a world does not throw into
  // whatever code is running. That world is then left without a stored deliver function.
  v8::TryCatch try_catch(isolate);
  // The names are the ones the script uses, as natives.post and natives.read, so they have to
  // change together with it.
  const NativeMethod methods[] = {{"post", post}, {"read", &Read}};
  v8::Local<v8::Value> deliver;
  // The script returns early with undefined where the world has no setTimeout, since it could not
  // deliver in tasks. The function test catches that case and nothing is stored.
  if (MakePageScriptClass(context, nullptr, methods, kSource)
          .ToLocal(&deliver) &&
      deliver->IsFunction()) {
    // Stored as a private property, which neither property listing nor a proxy shows to the page.
    // It also ties the function's life to its world: when the global goes, so does the function.
    context->Global()
        ->SetPrivate(context, DeliverKey(isolate), deliver)
        .FromMaybe(false);
  }
}

}  // namespace

void InstallBroadcastChannel(v8::Local<v8::Context> context) {
  Install(context, &Post);
}

void InstallWorkerBroadcastChannel(v8::Local<v8::Context> context) {
  Install(context, &WorkerPost);
}

void DeliverBroadcast(WebLocalFrame* frame,
                      const std::string& origin,
                      const std::string& name,
                      const std::string& data,
                      const v8::Local<v8::Value>* sender,
                      const WorkerThread* sender_worker) {
  // Two opaque origins would compare as equal here because both read "null". That is why Post and
  // RelayWorkerBroadcast deal with "null" before they call; another caller has to do so as well.
  if (!frame->document() || PageWindows::EffectiveOriginOf(frame) != origin) {
    return;
  }
  v8::Isolate* isolate = frame->isolate();
  v8::HandleScope handle_scope(isolate);
  // Worlds of one frame share channel names but not objects, so the message is handed to each
  // world's own deliver function, with its own buffer.
  for (v8::Local<v8::Context> context : frame->WorldContexts()) {
    DeliverBroadcastInContext(context, origin, name, data, sender);
  }
  // The pointer is null for a frame without a worker registry. The sending worker is passed on to
  // be left out, as it already served its own channels in WorkerPost.
  if (DedicatedWorkerRegistry* workers = frame->dedicated_workers()) {
    workers->DeliverBroadcast(origin, name, data, sender_worker);
  }
}

void DeliverBroadcastInContext(v8::Local<v8::Context> context,
                               const std::string& origin,
                               const std::string& name,
                               const std::string& data,
                               const v8::Local<v8::Value>* sender) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(context);
  // Keeps a failure in one world from stopping delivery to the next or from reaching the poster,
  // whose postMessage may be further up the stack.
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> deliver;
  // A world that was not installed, or whose script gave no function, has no private value or not
  // a callable one. It has no channels either, so passing over it loses nothing.
  if (!context->Global()
           ->GetPrivate(context, DeliverKey(isolate))
           .ToLocal(&deliver) ||
      !deliver->IsFunction()) {
    return;
  }
  // The bytes are copied anew for this context and V8 owns the copy afterwards. One buffer serves
  // all receiving channels of the context, and each of them reads its own value from it.
  std::unique_ptr<v8::BackingStore> store =
      v8::ArrayBuffer::NewBackingStore(isolate, data.size());
  // An empty store may have a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (!data.empty()) {
    std::memcpy(store->Data(), data.data(), data.size());
  }
  // The order is that of the script's (name, origin, sender, buffer). The sender is passed just in
  // the context that created it: an object of one world must not appear in another, and there it
  // would match no channel anyway. Null matches no channel, so everyone on the name hears the
  // message.
  v8::Local<v8::Value> argv[] = {
      Text(isolate, name), Text(isolate, origin),
      sender && (*sender)->IsObject() &&
              (*sender).As<v8::Object>()->GetCreationContextChecked() == context
          ? *sender
          : v8::Null(isolate).As<v8::Value>(),
      v8::ArrayBuffer::New(isolate, std::move(store))};
  // The function schedules a task per receiving channel and returns, so listeners run after the
  // delivery loops and not within them. A channel closed between now and its task is dropped
  // there. IsEmpty merely consumes the result, since a failed call needs no further handling.
  deliver.As<v8::Function>()
      ->Call(context, v8::Undefined(isolate), 4, argv)
      .IsEmpty();
}

void RelayWorkerBroadcast(WebLocalFrame* frame,
                          const std::string& origin,
                          const std::string& name,
                          const std::string& data,
                          const WorkerThread* sender) {
  // The message was posted on the worker's thread, and the frame may have moved to another
  // document meanwhile. Comparing with the origin the worker posted under keeps an old worker's
  // message from going out in the name of the new document.
  if (!frame->document() || origin == "null" ||
      PageWindows::EffectiveOriginOf(frame) != origin) {
    return;
  }
  for (WebLocalFrame* other : PageWindows::LiveFrames()) {
    if (other->document() && PageWindows::EffectiveOriginOf(other) == origin) {
      // No channel object is given because the sender lives in the worker. The worker itself is
      // named instead, and it can be found in the registry of just the frame that owns it.
      DeliverBroadcast(other, origin, name, data, nullptr, sender);
    }
  }
  // As in Post, the browser gets the message once, after the local frames had theirs.
  frame->BroadcastMessage(name, data);
}

}  // namespace blink
