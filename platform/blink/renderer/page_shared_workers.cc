/*
 * Gives a document its SharedWorker class and connects each construction to the browser. The
 * script class checks its options and calls the native connect, which arrives in Run and goes on
 * to Connect; there the URL and origin are checked, a port pair is made, and one end is sent over
 * the host pipe while the page gets the other. A failure the browser reports later comes back
 * through Deliver, which finds the callback by the connection's id and so has the worker object
 * fire an error event. Reset drops the cells, callbacks and pipes of a document.
 */
#include "platform/blink/renderer/page_shared_workers.h"

#include <v8-container.h>
#include <v8-primitive.h>

#include <string>
#include <string_view>
#include <utility>

#include "platform/blink/public/common/messaging/cloneable_message.h"
#include "platform/blink/renderer/message_port.h"
#include "platform/blink/renderer/script_members.h"
#include "platform/blink/renderer/security_origin.h"
#include "platform/blink/renderer/web_local_frame.h"
#include "platform/network/url/gurl.h"

namespace blink {
namespace {

// Made once per document with the native `connect(url, name, type,
// credentials, failed)`, which answers the worker's port or the name and
// message of the exception to throw.
constexpr char kSharedWorkerSource[] = R"((function(connect) {
  'use strict';
  const CREDENTIALS = ['omit', 'same-origin', 'include'];
  const what = "Failed to construct 'SharedWorker': ";
  class SharedWorker extends EventTarget {
    #port;
    #onerror = null;
    constructor(url, options = undefined) {
      if (arguments.length < 1) {
        throw new TypeError(
          what + '1 argument required, but only 0 present.');
      }
      let name = '', type = 'classic', credentials = 'same-origin';
      if (options !== null && typeof options === 'object') {
        if (options.name !== undefined) name = String(options.name);
        if (options.type !== undefined) type = String(options.type);
        if (options.credentials !== undefined) {
          credentials = String(options.credentials);
        }
        if (type !== 'classic' && type !== 'module') {
          throw new TypeError(what + "The provided value '" + type +
            "' is not a valid enum value of type WorkerType.");
        }
        if (!CREDENTIALS.includes(credentials)) {
          throw new TypeError(what + "The provided value '" + credentials +
            "' is not a valid enum value of type RequestCredentials.");
        }
      } else if (options !== undefined && options !== null) {
        name = String(options);
      }
      const href = String(url);
      super();
      const made = connect(href, name, type, credentials,
                           () => this.dispatchEvent(new Event('error')));
      if (Array.isArray(made)) throw new DOMException(made[1], made[0]);
      this.#port = made;
    }
    get port() { return this.#port; }
    get onerror() { return this.#onerror; }
    set onerror(value) {
      if (this.#onerror) this.removeEventListener('error', this.#onerror);
      this.#onerror = typeof value === 'function' ? value : null;
      if (this.#onerror) this.addEventListener('error', this.#onerror);
    }
  }
  Object.defineProperty(SharedWorker.prototype, Symbol.toStringTag,
                        {value: 'SharedWorker', configurable: true});
  Object.defineProperty(globalThis, 'SharedWorker',
    {value: SharedWorker, writable: true, configurable: true});
}))";

v8::Local<v8::String> V8Text(v8::Isolate* isolate, std::string_view text) {
  return v8::String::NewFromUtf8(isolate, text.data(),
                                 v8::NewStringType::kNormal,
                                 static_cast<int>(text.size()))
      .ToLocalChecked();
}

// A value whose string conversion throws gives a null pointer, which becomes the empty string.
std::string Utf8(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  v8::String::Utf8Value utf8(isolate, value);
  return std::string(*utf8 ? *utf8 : "", utf8.length());
}

// Reports a refusal as an array of name and message instead of throwing. The script class tells it
// from a port with Array.isArray and throws the DOMException itself, with element 0 as the name
// and element 1 as the message.
void Refuse(const v8::FunctionCallbackInfo<v8::Value>& info,
            const char* name,
            const std::string& message) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> answer = v8::Array::New(isolate, 2);
  answer->Set(context, 0, V8Text(isolate, name)).FromMaybe(false);
  answer->Set(context, 1, V8Text(isolate, message)).FromMaybe(false);
  info.GetReturnValue().Set(answer);
}

}  // namespace

PageSharedWorkers::PageSharedWorkers(WebLocalFrame* frame) : frame_(frame) {}

PageSharedWorkers::~PageSharedWorkers() = default;

void PageSharedWorkers::Install(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate);
  // Drops what an earlier document left before the new cells are made, so cells_ does not mix two
  // documents.
  Reset();
  if (!InstallScriptMembers(context, this, &PageSharedWorkers::Run,
                            kSharedWorkerSource, &cells_)) {
    return;
  }
  // Set last: while it is empty, Deliver calls nothing back.
  context_.Reset(isolate, context);
}

void PageSharedWorkers::Reset() {
  ClearScriptMemberCells(frame_->isolate(), &cells_);
  // The ids go on counting across documents, so a late answer for an old id does not find a new
  // connection's callback.
  failures_.clear();
  context_.Reset();
  // The browser hears the document go.
  host_.reset();
  receiver_.reset();
}

// static
void PageSharedWorkers::Run(const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* self = static_cast<PageSharedWorkers*>(OwnerOfCell(info));
  if (!self || info.Length() < 5 || !info[4]->IsFunction()) {
    return;
  }
  self->Connect(info);
}

// Attaches once per document: later calls find the pipe bound until Reset unbinds it. The attach
// message goes out ahead of any connect on the same pipe and carries the remote end of receiver_,
// the way by which the browser's answers reach Deliver.
bool PageSharedWorkers::EnsureHost() {
  if (host_.is_bound()) {
    return true;
  }
  if (!frame_->EnsureBrowserRemote(&host_)) {
    return false;
  }
  mojom::SharedWorkerMessage attach;
  attach.notice = mojom::SharedWorkerNotice::kAttach;
  attach.pipe = receiver_.BindNewPipeAndPassRemote().PassPipe();
  host_->Deliver(std::move(attach));
  return true;
}

void PageSharedWorkers::Connect(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  constexpr char kWhat[] = "Failed to construct 'SharedWorker': ";
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  const std::string text = Utf8(isolate, info[0]);
  const GURL& document_url = frame_->GetDocumentUrl();
  // A valid base URL of the document wins over the document's own URL.
  const GURL base =
      frame_->document() && frame_->document()->base_url().is_valid()
          ? frame_->document()->base_url()
          : document_url;
  const GURL script_url = base.Resolve(text);
  if (!script_url.is_valid()) {
    Refuse(info, "SyntaxError",
           std::string(kWhat) + "The URL '" + text + "' is invalid.");
    return;
  }
  // Opaque origins share nothing, as browsers have it.
  const std::string origin = frame_->SecurityOriginText();
  if (origin == "null") {
    Refuse(info, "SecurityError",
           std::string(kWhat) +
               "Access to shared workers is denied to origin 'null'.");
    return;
  }
  if (SerializedOriginOf(script_url) != origin) {
    Refuse(info, "SecurityError",
           std::string(kWhat) + "Script at '" + script_url.spec() +
               "' cannot be accessed from origin '" + origin + "'.");
    return;
  }
  // Asked for after the checks, so a refused URL opens no pipe to the browser.
  if (!EnsureHost()) {
    Refuse(info, "InvalidStateError",
           std::string(kWhat) + "The document is in an invalid state.");
    return;
  }
  MessagePortDescriptorPair pair;
  // Port 0 stays with the page as worker.port; port 1 travels in the connect message below.
  v8::Local<v8::Object> port = MessagePort::Create(
      context, MessagePortChannel(pair.TakePort0().TakeHandleToEntangle()));
  const uint32_t id = next_id_++;
  // Stored before the message is sent, under the id by which Deliver looks it up.
  failures_[id].Reset(isolate, info[4].As<v8::Function>());
  mojom::SharedWorkerMessage connect;
  connect.notice = mojom::SharedWorkerNotice::kConnect;
  connect.id = id;
  connect.first = script_url.spec();
  connect.second = Utf8(isolate, info[1]);
  // A worker's navigator tells what its first document's does.
  const PageState& state = frame_->page_state();
  // Packs a line-separated list: type, credentials, user agent, then one line per language. With
  // the default options and the languages en-US and en it reads classic, same-origin, the agent,
  // en-US, en. The script class limits type and credentials to fixed words, so they hold no line
  // break; the name, which can be any text, travels apart in the second field.
  connect.third = Utf8(isolate, info[2]) + "\n" + Utf8(isolate, info[3]) +
                  "\n" + state.user_agent;
  for (const std::string& language : state.languages) {
    connect.third += "\n" + language;
  }
  connect.pipe = pair.TakePort1().TakeHandleToEntangle();
  host_->Deliver(std::move(connect));
  info.GetReturnValue().Set(port);
}

void PageSharedWorkers::Deliver(mojom::SharedWorkerMessage message) {
  if (message.notice != mojom::SharedWorkerNotice::kConnectFailed) {
    return;
  }
  auto found = failures_.find(message.id);
  if (found == failures_.end() || context_.IsEmpty()) {
    return;
  }
  v8::Isolate* isolate = frame_->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Function> failed = found->second.Get(isolate);
  // Taken out before the call: a failure is reported once, and the listener may run code that
  // resets this object, so no member is read afterwards.
  failures_.erase(found);
  v8::Local<v8::Context> context = context_.Get(isolate);
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate);
  // What the page's listeners do is the page's own.
  (void)failed->Call(context, v8::Undefined(isolate), 0, nullptr);
}

}  // namespace blink
