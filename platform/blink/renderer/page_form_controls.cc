#include "platform/blink/renderer/page_form_controls.h"

#include <v8-exception.h>

#include "platform/blink/renderer/page_script_class.h"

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

void InstallPageFormControls(v8::Local<v8::Context> context) {
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(context->GetIsolate());
  MakePageScriptClass(context, nullptr, {}, kFormControlsSource).IsEmpty();
}

}  // namespace blink
