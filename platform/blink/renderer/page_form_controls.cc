/*
 * Carries form control values between a page's world and the document realm, whose objects a world
 * does not hold directly. For dates, a script run in the world replaces the realm's millisecond
 * accessor with one that makes and reads that world's Date. For form entries, native code swaps
 * the wrapper for the realm's object, calls the realm, then converts the result back.
 */
#include "platform/blink/renderer/page_form_controls.h"

#include <v8-container.h>
#include <v8-exception.h>
#include <v8-isolate.h>

#include "platform/blink/renderer/document_realm.h"
#include "platform/blink/renderer/dom_world.h"
#include "platform/blink/renderer/page_script_class.h"
#include "platform/blink/renderer/page_script_class_sources.h"

namespace blink {
namespace {

// Dates do not cross between a world and the document realm: the realm
// answers milliseconds through a member this script takes off the
// prototype before any page script runs.
constexpr char kFormControlsSource[] = R"((function() {
  'use strict';
  const Input = globalThis.HTMLInputElement;
  if (typeof Input !== 'function') return;
  const prototype = Input.prototype;
  const carried = Object.getOwnPropertyDescriptor(prototype,
    'valueAsDateTime');
  if (!carried) return;
  delete prototype.valueAsDateTime;
  const { get, set } = carried;
  const DateClass = Date;
  const getTime = Date.prototype.getTime;
  Object.defineProperty(prototype, 'valueAsDate', {
    get: {
      valueAsDate() {
        const ms = get.call(this);
        return ms === null || ms === undefined ? null : new DateClass(ms);
      },
    }.valueAsDate,
    set: {
      valueAsDate(value) {
        if (value !== null && !(value instanceof DateClass)) {
          throw new TypeError("Failed to set the 'valueAsDate' property on " +
            "'HTMLInputElement': The provided value is not a Date.");
        }
        set.call(this, value === null ? null : getTime.call(value));
      },
    }.valueAsDate,
    configurable: true,
    enumerable: true,
  });
}))";

}  // namespace

const char* const kFormControlsClassSource = kFormControlsSource;

// A second run in the same context changes nothing: the first deletes `valueAsDateTime`, and the
// script returns early without it.
void InstallPageFormControls(v8::Local<v8::Context> context) {
  v8::Context::Scope context_scope(context);
  // Keeps an exception thrown by the script from reaching the caller, which gets no sign of
  // failure.
  v8::TryCatch try_catch(context->GetIsolate());
  MakePageScriptClass(context, nullptr, {}, kFormControlsSource).IsEmpty();
}

void FormAssociatedEntries(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  // Set before any check, so every early return below still hands the script an array.
  info.GetReturnValue().Set(v8::Array::New(isolate));
  DomWorld* world = DomWorld::From(isolate->GetCurrentContext());
  if (!world || info.Length() < 1) {
    return;
  }
  v8::Local<v8::Object> hidden = world->HiddenOf(info[0]);
  if (hidden.IsEmpty()) {
    return;
  }
  v8::Local<v8::Value> entries;
  {
    // An exception in the realm ends here, and the caller sees the empty list.
    v8::TryCatch try_catch(isolate);
    v8::Context::Scope realm_scope(world->realm()->context());
    v8::Local<v8::Value> argv[] = {hidden};
    if (!world->realm()
             ->Call("formAssociatedEntries", 1, argv)
             .ToLocal(&entries)) {
      return;
    }
  }
  // Converted after the realm's scope has closed, so the calling world's context is current again.
  v8::Local<v8::Value> carried;
  if (world->ToWorld(entries).ToLocal(&carried) && carried->IsArray()) {
    info.GetReturnValue().Set(carried);
  }
}

}  // namespace blink
