/*
 * Gives a document's scripts a Notification class and ties it to the browser's notification
 * service. The class lives in an embedded script that keeps a map from tokens to live
 * notifications; native callbacks carry its requests out, and the browser's events come back with
 * a token that the script turns into handlers to run. Installing comes first, because it stores
 * the context and the dispatch function the way back needs. The service is bound when a callback
 * first needs it, and from then on one event request is kept waiting. A reset cuts both
 * directions, so answers meant for an old document never reach the next one.
 */
#include "platform/blink/renderer/page_notifications.h"

#include <v8-container.h>
#include <v8-exception.h>
#include <v8-external.h>
#include <v8-object.h>
#include <v8-primitive.h>
#include <v8-script.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/blink/renderer/web_local_frame.h"
#include "platform/network/url/gurl.h"
#include "platform/skia/sk_bitmap.h"
#include "platform/ui/gfx/codec/png_codec.h"

namespace blink {
namespace {

// Made once per document with the native show and close; gives back the
// class and the function that delivers an event to a live notification.
constexpr char kNotificationClassSource[] = R"((function(show, close,
                                                       permission, request) {
  'use strict';
  const live = new Map();
  const listeners = new WeakMap();
  const tokens = new WeakMap();
  let next = 0;
  const text = (value) => (value === undefined ? '' : String(value));
  class Notification extends Object {
    constructor(title, options) {
      super();
      if (arguments.length < 1) {
        throw new TypeError("Failed to construct 'Notification': 1 argument " +
                            'required, but only 0 present.');
      }
      options = options == null ? {} : options;
      const fields = {
        title: String(title),
        body: text(options.body),
        icon: text(options.icon),
        tag: text(options.tag),
        silent: Boolean(options.silent),
        requireInteraction: Boolean(options.requireInteraction),
      };
      for (const [name, value] of Object.entries(fields)) {
        Object.defineProperty(this, name, {value, enumerable: true});
      }
      this.onshow = null;
      this.onclick = null;
      this.onclose = null;
      this.onerror = null;
      const token = String(++next);
      tokens.set(this, token);
      listeners.set(this, []);
      live.set(token, this);
      if (permission() !== 'granted') {
        // Shown never; the page hears so once the constructor returned.
        Promise.resolve().then(() => {
          for (const handler of dispatch(token, 'error')) {
            try {
              handler();
            } catch (error) {
              setTimeout(() => { throw error; }, 0);
            }
          }
        });
        return;
      }
      show(token, fields.title, fields.body, fields.icon, fields.tag,
           fields.silent, fields.requireInteraction);
    }
    close() {
      const token = tokens.get(this);
      if (token !== undefined && live.delete(token)) {
        close(token);
      }
    }
    addEventListener(type, listener) {
      const list = listeners.get(this);
      if (list && typeof listener === 'function') {
        list.push([String(type), listener]);
      }
    }
    removeEventListener(type, listener) {
      const list = listeners.get(this);
      const at = list ? list.findIndex(
          ([t, l]) => t === String(type) && l === listener) : -1;
      if (at >= 0) {
        list.splice(at, 1);
      }
    }
    static get permission() { return permission(); }
    static requestPermission(callback) {
      const answer = new Promise((resolve) => request(resolve));
      if (typeof callback === 'function') {
        answer.then(callback);
      }
      return answer;
    }
  }
  function dispatch(token, type) {
    const target = live.get(token);
    if (!target) {
      return [];
    }
    if (type === 'close' || type === 'error') {
      live.delete(token);
    }
    const event = {type, target, currentTarget: target};
    const handlers = [];
    if (typeof target['on' + type] === 'function') {
      handlers.push(target['on' + type]);
    }
    for (const [t, l] of listeners.get(target)) {
      if (t === type) {
        handlers.push(l);
      }
    }
    return handlers.map((handler) => () => handler.call(target, event));
  }
  return [Notification, dispatch];
}))";

// Indexed by the browser's event value, so the order must match the enum: value 2 reaches the
// script as "close". The script drops a token on "close" and "error", after which further events
// for it find no handlers.
constexpr const char* kEventTypes[] = {"show", "click", "close", "error"};
// Catches a missing or extra name, but not two names that changed places.
static_assert(std::size(kEventTypes) == mojom::kNotificationEventCount);

// The page's names of the permission's states.
constexpr const char* kPermissionNames[] = {"granted", "denied", "default"};
// The script compares the name with 'granted' before it shows anything, so a name in the wrong
// place would change what the page may do.
static_assert(std::size(kPermissionNames) ==
              mojom::kNotificationPermissionCount);

// A value beyond the table counts as denied, so an unknown answer never grants anything.
const char* PermissionName(mojom::NotificationPermission permission) {
  const auto index = static_cast<size_t>(permission);
  return index < std::size(kPermissionNames) ? kPermissionNames[index]
                                             : "denied";
}

// The length is passed along, so `text` needs no terminating null. ToLocalChecked ends the process
// if V8 can't make the string, for instance because it is too long.
v8::Local<v8::String> V8Text(v8::Isolate* isolate, std::string_view text) {
  return v8::String::NewFromUtf8(isolate, text.data(),
                                 v8::NewStringType::kNormal,
                                 static_cast<int>(text.size()))
      .ToLocalChecked();
}

// Converting a value can run page code and throw; the text is then null and an empty string comes
// back. The explicit length keeps null characters inside the text.
std::string TextOf(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  v8::String::Utf8Value utf8(isolate, value);
  return *utf8 ? std::string(*utf8, utf8.length()) : std::string();
}

// Works for functions made in InstallNotificationClass, whose data is an External with the plain
// object pointer; it keeps nothing alive.
PageNotifications* NotificationsOf(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<PageNotifications*>(
      info.Data().As<v8::External>()->Value());
}

// `url` against the document's URL: absolute, or beside the document.
GURL ResolveAgainst(const GURL& document, const std::string& url) {
  // A URL that parses on its own wins. An empty one is returned as it is, invalid, so that a
  // notification without an icon doesn't get the document's directory as its icon.
  GURL absolute(url);
  if (absolute.is_valid() || url.empty()) {
    return absolute;
  }
  const std::string& base = document.spec();
  // Cuts after the last slash and appends: for a document at dir/page.html, "icon.png" becomes
  // dir/icon.png. Without a slash there is no directory to join to, and the result is invalid.
  const size_t slash = base.find_last_of('/');
  return slash == std::string::npos ? GURL()
                                    : GURL(base.substr(0, slash + 1) + url);
}

}  // namespace

PageNotifications::PageNotifications(WebLocalFrame* frame) : frame_(frame) {}

PageNotifications::~PageNotifications() {
  Reset();
}

void PageNotifications::InstallNotificationClass(
    v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(context);
  // Swallows what compiling or running the script throws, so a failed install leaves no exception
  // pending in the caller.
  v8::TryCatch try_catch(isolate);
  // Comes before anything new is made, so a failure further down can't leave the previous
  // document's context and dispatch function in place.
  Reset();
  v8::Local<v8::External> self = v8::External::New(isolate, this);
  // The order is that of the script's parameters: show, close, permission, request. The 4 in the
  // call below has to follow the number of entries.
  v8::Local<v8::Value> argv[] = {
      v8::Function::New(context, &ShowCallback, self).ToLocalChecked(),
      v8::Function::New(context, &CloseCallback, self).ToLocalChecked(),
      v8::Function::New(context, &PermissionCallback, self).ToLocalChecked(),
      v8::Function::New(context, &RequestCallback, self).ToLocalChecked()};
  v8::Local<v8::Script> script;
  v8::Local<v8::Value> maker;
  v8::Local<v8::Value> made;
  if (!v8::Script::Compile(context, V8Text(isolate, kNotificationClassSource))
           .ToLocal(&script) ||
      !script->Run(context).ToLocal(&maker) || !maker->IsFunction() ||
      !maker.As<v8::Function>()
           ->Call(context, v8::Undefined(isolate), 4, argv)
           .ToLocal(&made) ||
      !made->IsArray()) {
    return;
  }
  v8::Local<v8::Array> pair = made.As<v8::Array>();
  v8::Local<v8::Value> notification_class;
  v8::Local<v8::Value> dispatch;
  if (!pair->Get(context, 0).ToLocal(&notification_class) ||
      !pair->Get(context, 1).ToLocal(&dispatch) || !dispatch->IsFunction()) {
    return;
  }
  context->Global()
      ->Set(context, V8Text(isolate, "Notification"), notification_class)
      .FromMaybe(false);
  // Stored last, once every step has worked. After an early return both handles stay empty, and
  // OnEvent and OnPermission take an empty context as a sign that there is nobody to call.
  context_.Reset(isolate, context);
  dispatch_.Reset(isolate, dispatch.As<v8::Function>());
}

void PageNotifications::Reset() {
  // A new interface for the next document: the browser forgets the old
  // document's notifications' events with the old one.
  service_.reset();
  // Makes the bound OnEvent and OnPermission do nothing if they still run, and ends a handler loop
  // in OnEvent that is under way when a handler causes the reset.
  weak_factory_.InvalidateWeakPtrs();
  dispatch_.Reset();
  context_.Reset();
}

bool PageNotifications::EnsureService() {
  // Returning here also keeps AwaitEvent from being called again, so a connection has one waiting
  // request, which OnEvent renews, and not one per call.
  if (service_.is_bound()) {
    return true;
  }
  if (!frame_->BindNotificationService(&service_) || !service_.is_bound()) {
    return false;
  }
  AwaitEvent();
  return true;
}

void PageNotifications::AwaitEvent() {
  // The weak pointer lets the answer arrive after a reset or after this object is gone; it is then
  // dropped.
  service_->AwaitNotificationEvent(
      base::BindOnce(&PageNotifications::OnEvent, weak_factory_.GetWeakPtr()));
}

void PageNotifications::OnEvent(const std::string& token,
                                mojom::NotificationEvent event) {
  // Asked again first: a handler may close the frame's document.
  AwaitEvent();
  const auto index = static_cast<size_t>(event);
  if (context_.IsEmpty() || index >= std::size(kEventTypes)) {
    return;
  }
  v8::Isolate* isolate = frame_->isolate();
  // The browser's answer arrives outside any script call, so the handle scope and the entered
  // context have to be set up here.
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = context_.Get(isolate);
  v8::Context::Scope context_scope(context);
  v8::Local<v8::Value> argv[] = {V8Text(isolate, token),
                                 V8Text(isolate, kEventTypes[index])};
  v8::Local<v8::Value> handlers;
  {
    // Covers the dispatch call alone. That function runs no handlers; it returns one closure for
    // each, the on-property's first and then the listeners in the order they were added. An
    // unknown token gives an empty array.
    v8::TryCatch try_catch(isolate);
    if (!dispatch_.Get(isolate)
             ->Call(context, v8::Undefined(isolate), 2, argv)
             .ToLocal(&handlers) ||
        !handlers->IsArray()) {
      return;
    }
  }
  v8::Local<v8::Array> list = handlers.As<v8::Array>();
  // A handler may replace the document or destroy this object; either clears `alive`, and the
  // remaining handlers are skipped. The list was fixed before the first handler ran, so listeners
  // added meanwhile wait for the next event.
  base::WeakPtr<PageNotifications> alive = weak_factory_.GetWeakPtr();
  for (uint32_t i = 0; i < list->Length() && alive; ++i) {
    v8::Local<v8::Value> handler;
    if (!list->Get(context, i).ToLocal(&handler) || !handler->IsFunction()) {
      continue;
    }
    // Each handler's exception is reported on its own, as the page's.
    v8::TryCatch try_catch(isolate);
    if (handler.As<v8::Function>()
            ->Call(context, v8::Undefined(isolate), 0, nullptr)
            .IsEmpty() &&
        try_catch.HasCaught() && !try_catch.HasTerminated()) {
      frame_->ReportException(context, try_catch.Exception());
    }
  }
}

void PageNotifications::LoadIcon(const std::string& url,
                                 mojom::NotificationRequest* request) {
  const GURL icon = ResolveAgainst(frame_->GetDocumentUrl(), url);
  // The URL is sent even when no pixels follow; an invalid one becomes empty text.
  request->icon_url = icon.is_valid() ? icon.spec() : std::string();
  // Pixels are read here for file URLs alone; for other schemes the request carries just the URL.
  if (!icon.SchemeIs("file")) {
    return;
  }
  std::ifstream in(icon.path(), std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>()};
  SkBitmap bitmap = gfx::PNGCodec::Decode(bytes);
  // A file that can't be read gives no bytes and so no bitmap; the notification is still shown,
  // without pixels.
  if (bitmap.isNull() || bitmap.width() <= 0 || bitmap.height() <= 0) {
    return;
  }
  // Four bytes a pixel, with no padding in the request. The bitmap's own rows may be longer, hence
  // the copy row by row: at width 3 a row is 12 bytes, and if rowBytes were 16, the last 4 of each
  // would be left out.
  const size_t row = static_cast<size_t>(bitmap.width()) * 4;
  request->icon_width = static_cast<uint32_t>(bitmap.width());
  request->icon_height = static_cast<uint32_t>(bitmap.height());
  request->icon_pixels.resize(row * bitmap.height());
  const auto* pixels = static_cast<const uint8_t*>(bitmap.getPixels());
  for (int y = 0; y < bitmap.height(); ++y) {
    std::memcpy(request->icon_pixels.data() + y * row,
                pixels + y * bitmap.rowBytes(), row);
  }
}

// static
void PageNotifications::ShowCallback(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  PageNotifications* self = NotificationsOf(info);
  v8::Isolate* isolate = info.GetIsolate();
  // The script passes token, title, body, icon, tag, silent and requireInteraction, in that order,
  // so the indexes below must change together with its show call.
  if (info.Length() < 7 || !self->EnsureService()) {
    return;
  }
  mojom::NotificationRequest request;
  request.title = TextOf(isolate, info[1]);
  request.body = TextOf(isolate, info[2]);
  request.tag = TextOf(isolate, info[4]);
  request.silent = info[5]->BooleanValue(isolate);
  request.require_interaction = info[6]->BooleanValue(isolate);
  // Reads and decodes a file icon before returning, so the page's constructor waits for it.
  self->LoadIcon(TextOf(isolate, info[3]), &request);
  self->service_->DisplayNonPersistentNotification(TextOf(isolate, info[0]),
                                                   request);
}

// static
void PageNotifications::PermissionCallback(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  PageNotifications* self = NotificationsOf(info);
  // Without an answer the page may not show any.
  auto permission = mojom::NotificationPermission::kDenied;
  // The status is fetched while the script waits. After a failed call the value is set to denied
  // again, so nothing the call may have written counts.
  if (self->EnsureService() &&
      !self->service_->GetPermissionStatus(&permission)) {
    permission = mojom::NotificationPermission::kDenied;
  }
  info.GetReturnValue().Set(
      V8Text(info.GetIsolate(), PermissionName(permission)));
}

// static
void PageNotifications::RequestCallback(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  PageNotifications* self = NotificationsOf(info);
  v8::Isolate* isolate = info.GetIsolate();
  if (info.Length() < 1 || !info[0]->IsFunction()) {
    return;
  }
  // The resolver has to outlive this call's handle scope, so it is kept in a Global, which the
  // callback owns until the answer comes.
  auto resolve = std::make_unique<v8::Global<v8::Function>>(
      isolate, info[0].As<v8::Function>());
  if (!self->EnsureService()) {
    // Answers right away, so the page's promise is settled even when there is no service to ask.
    self->OnPermission(std::move(resolve),
                       mojom::NotificationPermission::kDenied);
    return;
  }
  self->service_->RequestPermission(
      base::BindOnce(&PageNotifications::OnPermission,
                     self->weak_factory_.GetWeakPtr(), std::move(resolve)));
}

void PageNotifications::OnPermission(
    std::unique_ptr<v8::Global<v8::Function>> resolve,
    mojom::NotificationPermission permission) {
  // Empty after a reset or a failed install; the resolver is then released without being called.
  if (context_.IsEmpty()) {
    return;
  }
  v8::Isolate* isolate = frame_->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = context_.Get(isolate);
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> argv[] = {V8Text(isolate, PermissionName(permission))};
  // What the page's resolver does is the page's own.
  if (resolve->Get(isolate)
          ->Call(context, v8::Undefined(isolate), 1, argv)
          .IsEmpty()) {
    return;
  }
}

// static
void PageNotifications::CloseCallback(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  PageNotifications* self = NotificationsOf(info);
  // Doesn't bind the service just to close something. The script removes the token from its live
  // map before calling, so each notification gets here at most once.
  if (info.Length() < 1 || !self->service_.is_bound()) {
    return;
  }
  self->service_->CloseNonPersistentNotification(
      TextOf(info.GetIsolate(), info[0]));
}

}  // namespace blink
