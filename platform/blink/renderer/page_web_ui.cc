/*
 * Gives a document whose URL scheme is registered for it a frozen global `webui` object, whose
 * `send` hands a message name and its arguments, as JSON text, to the browser process over mojo.
 * Install runs the script that defines the object and keeps the cells tying it to this instance;
 * Run is the native end of `send` and finds its way back through such a cell. Reset cuts both the
 * cells and the channel, and comes before each install and on destruction.
 */
#include "platform/blink/renderer/page_web_ui.h"

#include <v8-exception.h>
#include <v8-primitive.h>

#include <algorithm>
#include <string>

#include "platform/blink/renderer/script_members.h"
#include "platform/blink/renderer/web_local_frame.h"
#include "platform/blink/renderer/web_security_policy.h"

namespace blink {
namespace {

// Made once per document with the native `call(message, json)`. The
// arguments go as JSON, with the stringify the document started with.
constexpr char kWebUiSource[] = R"((function(call) {
  'use strict';
  const stringify = JSON.stringify;
  const isArray = Array.isArray;
  const send = function send(message, args) {
    if (typeof message !== 'string') {
      throw new TypeError('The message must be a string.');
    }
    if (args !== undefined && !isArray(args)) {
      throw new TypeError('The arguments must be an array.');
    }
    call(message, stringify(args === undefined ? [] : args));
  };
  Object.defineProperty(globalThis, 'webui', {
    value: Object.freeze({send}), writable: false, configurable: false,
  });
}))";

}  // namespace

PageWebUi::PageWebUi(WebLocalFrame* frame) : frame_(frame) {}

PageWebUi::~PageWebUi() {
  Reset();
}

void PageWebUi::Install(v8::Local<v8::Context> context) {
  // Comes before the scheme check, so a document that gets no `webui` still drops the cells and
  // channel of the one before it.
  Reset();
  const std::vector<std::string> schemes =
      WebSecurityPolicy::SchemesWith(WebSecurityPolicy::Policy::kWebUi);
  if (std::find(schemes.begin(), schemes.end(),
                frame_->GetDocumentUrl().scheme()) == schemes.end()) {
    return;
  }
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate);
  InstallScriptMembers(context, this, &PageWebUi::Run, kWebUiSource, &cells_);
}

void PageWebUi::Reset() {
  ClearScriptMemberCells(frame_->isolate(), &cells_);
  host_.reset();
}

// static
void PageWebUi::Run(const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* self = static_cast<PageWebUi*>(OwnerOfCell(info));
  // The channel is asked for here, at a send, and not by Install. Without an owner, two strings or
  // a channel the message is dropped silently.
  if (!self || info.Length() < 2 || !info[0]->IsString() ||
      !info[1]->IsString() ||
      !self->frame_->EnsureBrowserRemote(&self->host_)) {
    return;
  }
  v8::Isolate* isolate = info.GetIsolate();
  v8::String::Utf8Value message(isolate, info[0]);
  v8::String::Utf8Value args(isolate, info[1]);
  self->host_->Send(std::string(*message, message.length()),
                    std::string(*args, args.length()));
}

}  // namespace blink
