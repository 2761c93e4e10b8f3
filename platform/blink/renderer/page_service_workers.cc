/*
 * Puts `navigator.serviceWorker` on a page and carries its requests to the browser and back. The
 * script half keeps one object per worker version and one per scope, and reaches native code
 * through a single `call` with a kind number. Run stores the script callback under an id and sends
 * the request over `host_`; Answer later finds the callback by that id, and the script settles its
 * promise. Messages to a worker take a separate path, PostToWorker, which has no answer. One
 * document is served at a time: Reset cuts off its functions, waiting callbacks and browser
 * connection before the next Install.
 */
#include "platform/blink/renderer/page_service_workers.h"

#include <v8-container.h>
#include <v8-exception.h>
#include <v8-object.h>
#include <v8-primitive.h>
#include <v8-script.h>
#include <v8-template.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/strings/string_number_conversions.h"
#include "platform/blink/renderer/script_members.h"
#include "platform/blink/renderer/structured_clone.h"
#include "platform/blink/renderer/web_local_frame.h"
#include "platform/network/url/gurl.h"

namespace blink {
namespace {

using Host = mojom::PageServiceWorkerHost;

// Made once per document with the native `call(kind, first, second,
// callback)`; puts `serviceWorker` on the window's navigator.
constexpr char kServiceWorkersSource[] = R"((function(call) {
  'use strict';
  const REGISTER = 0, GET = 1, GET_ALL = 2, UNREGISTER = 3, UPDATE = 4,
      WATCH = 5, POST = 6;
  const OK = 0, SECURITY = 1, INVALID_STATE = 3;
  const ask = (kind, first, second) => new Promise((resolve, reject) =>
      call(kind, first, second, (status, values) => {
        if (status === OK) {
          resolve(values);
        } else if (status === SECURITY) {
          reject(new DOMException(values[0], 'SecurityError'));
        } else if (status === INVALID_STATE) {
          reject(new DOMException(values[0], 'InvalidStateError'));
        } else {
          reject(new TypeError(values[0]));
        }
      }));
  const Base = typeof EventTarget === 'function' ? EventTarget : Object;
  const readOnly = (target, name, get) =>
      Object.defineProperty(target, name, {get, enumerable: true});
  const hidden = (target, name, value) =>
      Object.defineProperty(target, name, {value});
  // Listeners first, then the event-handler property.
  const fire = (target, type) => {
    const event = new Event(type);
    if (typeof target.dispatchEvent === 'function') target.dispatchEvent(event);
    const handler = target['on' + type];
    if (typeof handler === 'function') handler.call(target, event);
  };

  class ServiceWorker extends Base {
    constructor(id, scriptURL, state) {
      super();
      let current = state;
      readOnly(this, 'scriptURL', () => scriptURL);
      readOnly(this, 'state', () => current);
      hidden(this, '_setState', (s) => { current = s; });
      this.onstatechange = null;
      this.onerror = null;
      hidden(this, '_id', id);
    }
    postMessage(message, transfer) {
      if (arguments.length < 1) {
        throw new TypeError(
            "Failed to execute 'postMessage' on 'ServiceWorker': " +
            '1 argument required, but only 0 present.');
      }
      // A redundant worker takes nothing.
      if (this.state === 'redundant') return;
      call(POST, this._id, message,
           transfer && !Array.isArray(transfer) &&
               typeof transfer === 'object' ? transfer.transfer : transfer);
    }
  }
  // One object per version within the document.
  const workers = new Map();
  const workerOf = (id, scriptURL, state) => {
    if (!id) return null;
    let worker = workers.get(id);
    if (!worker) {
      worker = new ServiceWorker(id, scriptURL, state);
      workers.set(id, worker);
    }
    return worker;
  };

  class ServiceWorkerRegistration extends Base {
    constructor(scope) {
      super();
      let places = [null, null, null];
      readOnly(this, 'scope', () => scope);
      readOnly(this, 'installing', () => places[0]);
      readOnly(this, 'waiting', () => places[1]);
      readOnly(this, 'active', () => places[2]);
      readOnly(this, 'updateViaCache', () => 'imports');
      hidden(this, '_setPlaces', (values) => {
        places = [0, 3, 6].map((at) =>
            workerOf(values[at], values[at + 1], values[at + 2]));
      });
      this.onupdatefound = null;
    }
    unregister() {
      return ask(UNREGISTER, this.scope, null).then(([found]) =>
          found === 'true');
    }
    update() {
      return ask(UPDATE, this.scope, null).then((values) => take(values)[0]);
    }
  }
  // One object per scope, brought up to date with every answer.
  const registrations = new Map();
  const take = (values) => {
    const found = [];
    for (let i = 0; i + 9 < values.length; i += 10) {
      const scope = values[i];
      let registration = registrations.get(scope);
      if (!registration) {
        registration = new ServiceWorkerRegistration(scope);
        registrations.set(scope, registration);
      }
      registration._setPlaces(values.slice(i + 1, i + 10));
      found.push(registration);
    }
    return found;
  };

  let readyResolve = null;
  let readyPromise = null;
  const checkReady = () => {
    if (!readyResolve) return;
    ask(GET, '', null).then((values) => {
      const [registration] = take(values);
      if (registration && registration.active && readyResolve) {
        readyResolve(registration);
        readyResolve = null;
      }
    }, () => {});
  };

  // The browser's changes of this origin's registrations, in order; the
  // watch starts before the first question, so no answer is older than
  // what it already told.
  let watching = false;
  const apply = (changes) => {
    for (let i = 0; i + 12 < changes.length; i += 13) {
      const [what, id, state, scope] = changes.slice(i, i + 4);
      const registration = registrations.get(scope);
      if (!registration) continue;
      if (what === 'gone') {
        registrations.delete(scope);
      }
      registration._setPlaces(changes.slice(i + 4, i + 13));
      if (what === 'updatefound') {
        fire(registration, 'updatefound');
      } else if (what === 'state') {
        const worker = workers.get(id);
        if (worker && worker.state !== state) {
          worker._setState(state);
          fire(worker, 'statechange');
        }
      }
    }
    checkReady();
  };
  const watch = () => {
    if (watching) return;
    watching = true;
    const next = () => call(WATCH, '', null, (status, values) => {
      if (status !== OK) return;
      next();
      apply(values);
    });
    next();
  };

  class ServiceWorkerContainer extends Base {
    constructor() {
      super();
      this.oncontrollerchange = null;
      this.onmessage = null;
      this.onmessageerror = null;
    }
    // No worker intercepts this page's requests.
    get controller() { return null; }
    get ready() {
      if (!readyPromise) {
        watch();
        readyPromise = new Promise((resolve) => { readyResolve = resolve; });
        checkReady();
      }
      return readyPromise;
    }
    register(scriptURL, options) {
      if (arguments.length < 1) {
        return Promise.reject(new TypeError(
            "Failed to execute 'register' on 'ServiceWorkerContainer': " +
            '1 argument required, but only 0 present.'));
      }
      if (options !== undefined && options !== null &&
          typeof options !== 'object') {
        return Promise.reject(new TypeError(
            "Failed to execute 'register' on 'ServiceWorkerContainer': " +
            "The provided value is not of type 'RegistrationOptions'."));
      }
      const scope = options && options.scope !== undefined ?
          String(options.scope) : null;
      watch();
      return ask(REGISTER, String(scriptURL), scope).then((values) => {
        const [registration] = take(values);
        checkReady();
        return registration;
      });
    }
    getRegistration(clientURL = '') {
      watch();
      return ask(GET, String(clientURL), null)
          .then((values) => take(values)[0]);
    }
    getRegistrations() {
      watch();
      return ask(GET_ALL, '', null).then(take);
    }
    startMessages() {}
  }

  const nav = globalThis.navigator;
  if (nav) {
    const container = new ServiceWorkerContainer();
    Object.defineProperty(nav, 'serviceWorker',
                          {get: () => container, configurable: true});
  }
}))";

// The length is passed, so `text` needs no terminator and may hold zero bytes. It must fit in one
// V8 string, as ToLocalChecked does not tolerate a failed conversion.
v8::Local<v8::String> V8Text(v8::Isolate* isolate, std::string_view text) {
  return v8::String::NewFromUtf8(isolate, text.data(),
                                 v8::NewStringType::kNormal,
                                 static_cast<int>(text.size()))
      .ToLocalChecked();
}

// A value whose conversion fails has a null buffer and length 0, and comes out as an empty string.
// Passing the length keeps any zero bytes within the text.
std::string Utf8(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  v8::String::Utf8Value utf8(isolate, value);
  return std::string(*utf8 ? *utf8 : "", utf8.length());
}

}  // namespace

PageServiceWorkers::PageServiceWorkers(WebLocalFrame* frame) : frame_(frame) {}

// Reset reads the isolate from `frame_`, so the frame must still be alive here.
PageServiceWorkers::~PageServiceWorkers() {
  Reset();
}

// Serves one context at a time: the Reset drops whatever an earlier document left. The TryCatch
// holds any exception from the setup script.
void PageServiceWorkers::Install(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate);
  Reset();
  if (!InstallScriptMembers(context, this, &PageServiceWorkers::Run,
                            kServiceWorkersSource, &cells_)) {
    return;
  }
  // Set last, so after a failed install `context_` stays empty and Answer delivers nothing.
  context_.Reset(isolate, context);
}

// Cuts the document off from both sides. The cells go first, so functions the page still holds
// find no owner in Run; invalidating the weak pointers then turns answers still under way into
// no-ops. After that the stored callbacks, the context and the browser connection are released.
// Install can use the object again, since each request takes a new weak pointer and asks for
// `host_` on demand.
void PageServiceWorkers::Reset() {
  v8::Isolate* isolate = frame_->isolate();
  ClearScriptMemberCells(isolate, &cells_);
  weak_factory_.InvalidateWeakPtrs();
  waiting_.clear();
  context_.Reset();
  host_.reset();
}

// static
void PageServiceWorkers::Run(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  auto* self = static_cast<PageServiceWorkers*>(OwnerOfCell(info));
  // The script passes all four arguments on each call, with an empty string, null or undefined for
  // one it has no use for, so a shorter call is malformed and is ignored.
  if (!self || info.Length() < 4 || !info[0]->IsUint32()) {
    return;
  }
  // The numbers match the constants at the top of the script: 0 register, 1 get, 2 get all, 3
  // unregister, 4 update, 5 watch, 6 post. Both lists must change together.
  const uint32_t kind = info[0].As<v8::Uint32>()->Value();
  // A post has its transfer list as the fourth argument, not a callback, so it leaves before the
  // function check and takes no id.
  if (kind == 6) {
    self->PostToWorker(info);
    return;
  }
  if (!info[3]->IsFunction()) {
    return;
  }
  // The callback stays here and only its id travels with the request, so Reset can release it
  // while the browser has yet to answer. Answers may come in any order: with calls 7 and 8 open,
  // an answer to 8 still finds its own callback.
  const uint32_t id = self->next_id_++;
  self->waiting_[id].Reset(isolate, info[3].As<v8::Function>());
  auto answer = base::BindOnce(
      [](base::WeakPtr<PageServiceWorkers> self, uint32_t id, uint32_t status,
         const std::vector<std::string>& values) {
        if (self) {
          self->Answer(id, status, values);
        }
      },
      self->weak_factory_.GetWeakPtr(), id);
  // Relative URLs resolve against the document's base URL when that is valid, else against the
  // document's own URL.
  const GURL& document_url = self->frame_->GetDocumentUrl();
  const GURL base = self->frame_->document() &&
                            self->frame_->document()->base_url().is_valid()
                        ? self->frame_->document()->base_url()
                        : document_url;
  const std::string first = Utf8(isolate, info[1]);
  // From here each path must run `answer` or pass it on, or the page's promise stays pending and
  // its entry stays in `waiting_`. Without a browser it is run at once, so Answer calls back into
  // the script before `call` returns.
  if (!self->frame_->EnsureBrowserRemote(&self->host_)) {
    std::move(answer).Run(
        Host::kStatusTypeError,
        {"Failed to access the service workers: The document is in an "
         "invalid state."});
    return;
  }
  switch (kind) {
    // With a base in /app/, registering 'js/sw.js' gives /app/js/sw.js. A missing scope arrives as
    // null, and './' then resolves against the script, giving /app/js/; a './' passed by the page
    // resolves against the base, giving /app/.
    case 0: {
      const GURL script_url = base.Resolve(first);
      if (!script_url.is_valid()) {
        std::move(answer).Run(
            Host::kStatusTypeError,
            {"Failed to register a ServiceWorker: The URL provided ('" + first +
             "') is not valid."});
        return;
      }
      // Without a scope, the script's folder.
      const std::string scope_text =
          info[2]->IsString() ? Utf8(isolate, info[2]) : std::string("./");
      const GURL scope =
          (info[2]->IsString() ? base : script_url).Resolve(scope_text);
      if (!scope.is_valid()) {
        std::move(answer).Run(
            Host::kStatusTypeError,
            {"Failed to register a ServiceWorker: The scope provided ('" +
             scope_text + "') is not valid."});
        return;
      }
      self->host_->Register(script_url.spec(), scope.spec(), std::move(answer));
      return;
    }
    // The empty string means the page itself and takes the document's URL, not the base, which may
    // point elsewhere; `getRegistration()` without an argument and the `ready` check both send it.
    // Text that does not resolve goes to the browser as written.
    case 1: {
      const GURL client_url =
          first.empty() ? document_url : base.Resolve(first);
      self->host_->GetRegistration(
          client_url.is_valid() ? client_url.spec() : first, std::move(answer));
      return;
    }
    case 2:
      self->host_->GetRegistrations(std::move(answer));
      return;
    // `first` is the registration's scope as an earlier answer gave it, so it goes back
    // unresolved; the same holds for an update.
    case 3:
      self->host_->Unregister(first, std::move(answer));
      return;
    case 4:
      self->host_->Update(first, std::move(answer));
      return;
    // An answer brings one batch of changes, so the script sends the next Watch before it applies
    // the batch it got. It sets a registration's places before firing events, so handlers see the
    // new workers, and fires `statechange` only when the state differs from the one the worker
    // object holds.
    case 5:
      self->host_->Watch(std::move(answer));
      return;
  }
  // A kind above 6 still gets an answer, which rejects the promise and frees its entry.
  std::move(answer).Run(Host::kStatusTypeError, {"Unknown call."});
}

// Sends one message to the worker version named by the second argument. There is no TryCatch on
// this path, so an exception from reading or serializing reaches the caller of `postMessage`.
void PageServiceWorkers::PostToWorker(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // The id travels as decimal text, which keeps all 64 bits; a script number is exact only up to
  // 2^53. Text that is no number ends the call with nothing sent.
  int64_t version_id = 0;
  if (!base::StringToInt64(Utf8(isolate, info[1]), &version_id)) {
    return;
  }
  // Buffers go as copies, detached here once written; ports go with their
  // pipes.
  static constexpr char kWhat[] =
      "Failed to execute 'postMessage' on 'ServiceWorker': ";
  TransferList transferred;
  std::vector<uint8_t> bytes;
  std::vector<MessagePortChannel> channels;
  // The transfer list is read first because serializing takes it as input. If either step fails,
  // the return comes before the detach below.
  if (!ReadTransferList(context, info[3], /*take_ports=*/true, kWhat,
                        &transferred) ||
      !SerializeWithPorts(context, info[2], transferred, kWhat, &bytes,
                          &channels)) {
    return;
  }
  // Only after the bytes are written: a detached buffer has no contents left to copy.
  DetachTransferred(transferred);
  if (!frame_->EnsureBrowserRemote(&host_)) {
    return;
  }
  // ReleaseHandle takes each pipe out of its channel, so the handles now belong to this list, in
  // the order of `channels`.
  std::vector<mojo::ScopedMessagePipeHandle> ports;
  for (MessagePortChannel& channel : channels) {
    ports.push_back(channel.ReleaseHandle());
  }
  // The string is only a byte container here; built from a range, it keeps zero bytes.
  host_->PostMessage(version_id, std::string(bytes.begin(), bytes.end()),
                     std::move(ports));
}

// Hands a browser answer to the script callback stored under `id`. With status 0 the values are
// data, otherwise values[0] is the error text. Registrations come flat, 10 strings each: the
// scope, then id, script URL and state for the installing, waiting and active worker, so 20 values
// make two. Changes from Watch take 13 each: what happened, worker id, state and scope, then the
// same nine.
void PageServiceWorkers::Answer(uint32_t id,
                                uint32_t status,
                                const std::vector<std::string>& values) {
  auto found = waiting_.find(id);
  if (found == waiting_.end() || context_.IsEmpty()) {
    return;
  }
  v8::Isolate* isolate = frame_->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Function> callback = found->second.Get(isolate);
  // Erased before the call, because the callback may come back through Run and add entries, as the
  // watch does. The local handle keeps the function alive.
  waiting_.erase(found);
  v8::Local<v8::Context> context = context_.Get(isolate);
  v8::Context::Scope context_scope(context);
  // An exception thrown by the callback stops here instead of spreading to the code that delivered
  // the answer.
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Array> list =
      v8::Array::New(isolate, static_cast<int>(values.size()));
  for (size_t i = 0; i < values.size(); ++i) {
    if (list->Set(context, static_cast<uint32_t>(i), V8Text(isolate, values[i]))
            .IsNothing()) {
      return;
    }
  }
  v8::Local<v8::Value> argv[] = {v8::Integer::NewFromUnsigned(isolate, status),
                                 list};
  // What the page's promise then does is the page's own.
  if (callback->Call(context, v8::Undefined(isolate), 2, argv).IsEmpty()) {
    return;
  }
}

}  // namespace blink
