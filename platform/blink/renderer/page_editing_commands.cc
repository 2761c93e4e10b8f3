/*
 * Joins script editing commands to their frame from two sides. `WatchEditingCommands` hands the
 * document's realm the native `Command`, whose first argument picks an activation query or a
 * clipboard write. `InstallEditingCommands` runs a script that wraps the world's `execCommand`: an
 * uncancelled copy or cut event goes on to the wrapped function, while a cancelled one has its
 * `text/plain` data written through `navigator.clipboard`. The wrapper holds the function it found
 * in a closure, so a second run over the same prototype would nest two wrappers and fire the event
 * twice.
 */
#include "platform/blink/renderer/page_editing_commands.h"

#include <v8-exception.h>
#include <v8-external.h>
#include <v8-function.h>
#include <v8-object.h>
#include <v8-persistent-handle.h>
#include <v8-primitive.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "platform/blink/renderer/document_realm.h"
#include "platform/blink/renderer/page_document.h"
#include "platform/blink/renderer/page_permissions.h"
#include "platform/blink/renderer/page_script_class.h"
#include "platform/blink/renderer/page_script_class_sources.h"
#include "platform/blink/renderer/realm_host_function.h"
#include "platform/blink/renderer/web_local_frame.h"
#include "platform/gin/converter.h"

namespace blink {
namespace {

// A document's commands host: its frame. Freed with its function.
struct CommandsHost {
  // Not owned, and used by `Command` without a null check, so the frame has to be there for as
  // long as the function can be called.
  WebLocalFrame* frame = nullptr;
  v8::Global<v8::Function> function;
};

// (0) -> the frame's transient activation; (1, text) writes the text.
void Command(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  auto* host =
      static_cast<CommandsHost*>(info.Data().As<v8::External>()->Value());
  WebLocalFrame* frame = host->frame;
  // A first argument that does not convert to an unsigned integer leaves the return value
  // undefined, unlike a refused write, which answers false.
  uint32_t op = 0;
  if (info.Length() < 1 || !gin::ConvertFromV8(isolate, info[0], &op)) {
    return;
  }
  if (op == 0) {
    info.GetReturnValue().Set(frame->HasTransientUserActivation());
    return;
  }
  // The activation is asked of the frame again here, so a write does not rest on an earlier answer
  // to operation 0. True means the text was handed to the permission interface; its outcome is not
  // waited for.
  std::string text;
  if (info.Length() < 2 || !gin::ConvertFromV8(isolate, info[1], &text) ||
      !frame->HasTransientUserActivation() || !frame->permissions()) {
    info.GetReturnValue().Set(false);
    return;
  }
  // Through the frame's one permission interface, as the page's own
  // clipboard writes go.
  frame->permissions()->WriteClipboardText(text);
  info.GetReturnValue().Set(true);
}

// Runs once in each world, over the world's own document and classes.
constexpr char kCommandsSource[] = R"((function() {
  'use strict';
  const global = globalThis;
  const Document = global.Document;
  if (!Document || typeof Document.prototype.execCommand !== 'function') {
    return;
  }
  const execCommand = Document.prototype.execCommand;
  const activation = () => {
    const user = global.navigator && global.navigator.userActivation;
    return !!user && user.isActive;
  };
  // Where the event goes: the focused element, else the selection's.
  const targetOf = (document) => {
    const active = document.activeElement;
    if (active && active !== document.body) return active;
    const selection = global.getSelection && global.getSelection();
    let node = selection && selection.anchorNode;
    if (node && node.nodeType !== 1) node = node.parentNode;
    return node || document.body || document.documentElement;
  };
  Object.defineProperty(Document.prototype, 'execCommand', {
    value: {
      execCommand(command, ...rest) {
        const name = String(command).toLowerCase();
        if (arguments.length === 0 ||
            (name !== 'copy' && name !== 'cut' && name !== 'paste')) {
          return execCommand.call(this, command, ...rest);
        }
        if (name === 'paste' || !activation()) return false;
        const data = typeof global.DataTransfer === 'function'
          ? new global.DataTransfer() : null;
        const event = new global.ClipboardEvent(name, { bubbles: true,
          cancelable: true, composed: true, clipboardData: data });
        const target = targetOf(this);
        if (target) target.dispatchEvent(event);
        if (!event.defaultPrevented) {
          return execCommand.call(this, name, ...rest);
        }
        const text = data ? data.getData('text/plain') : '';
        if (text && global.navigator.clipboard) {
          global.navigator.clipboard.writeText(text).catch(() => {});
        }
        return true;
      },
    }.execCommand,
    writable: true, configurable: true, enumerable: true,
  });
}))";

}  // namespace

// Shares the script's static text by pointer, without a copy, so it stays valid for the life of
// the process.
const char* const kEditingCommandsClassSource = kCommandsSource;

void WatchEditingCommands(WebLocalFrame* frame) {
  PageDocument* document = frame ? frame->document() : nullptr;
  if (!document) {
    return;
  }
  v8::Isolate* isolate = document->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = document->context();
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate);
  // Made anew for the current document on each call; ownership moves on with the function, so
  // `host` is empty after the hand-over.
  auto host = std::make_unique<CommandsHost>();
  host->frame = frame;
  GiveRealmHostFunction(document, &Command, std::move(host),
                        "watchEditingCommands");
}

void InstallEditingCommands(v8::Local<v8::Context> context) {
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(context->GetIsolate());
  // `IsEmpty` only consumes the result: a script that throws leaves the world's `execCommand` as
  // it was, and the caller is not told.
  MakePageScriptClass(context, nullptr, {}, kCommandsSource).IsEmpty();
}

}  // namespace blink
