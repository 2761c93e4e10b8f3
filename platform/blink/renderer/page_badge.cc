/*
 * Gives pages the app badge methods on `navigator` and passes their requests to the browser. The
 * script converts and checks the value, then calls back with a kind and a number; `Run` finds the
 * `PageBadge` behind the call and binds the service if needed, and `SendBadgeRequest` turns the
 * pair into a service call. The promises settle from the script's checks alone and do not wait for
 * the browser.
 */
#include "platform/blink/renderer/page_badge.h"

#include <v8-exception.h>
#include <v8-primitive.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "platform/blink/renderer/script_members.h"
#include "platform/blink/renderer/web_local_frame.h"

namespace blink {
namespace {

// Made once per document with the native `call(kind, number)`: kind 0 sets
// the flag, 1 a number, 2 clears. A number is converted as an unsigned
// long long with an enforced range; 0 clears. `navigatorName` is the
// interface errors name.
constexpr char kBadgeSource[] = R"((function(call) {
  'use strict';
  const nav = globalThis.navigator;
  if (!nav) return;
  const fail = (method, why) => Promise.reject(new TypeError(
      `Failed to execute '${method}' on '${navigatorName}': ${why}`));
  const methods = {
    setAppBadge(contents) {
      if (contents === undefined) {
        call(0, 0);
        return Promise.resolve();
      }
      let number;
      try {
        number = Number(contents);
      } catch (error) {
        return Promise.reject(error);
      }
      if (!Number.isFinite(number)) {
        return fail('setAppBadge', 'Value is not a finite number.');
      }
      number = Math.trunc(number);
      if (number < 0 || number > Number.MAX_SAFE_INTEGER) {
        return fail('setAppBadge',
                    "Value is outside the 'unsigned long long' value range.");
      }
      if (number === 0) {
        call(2, 0);
      } else {
        call(1, number);
      }
      return Promise.resolve();
    },
    clearAppBadge() {
      call(2, 0);
      return Promise.resolve();
    },
  };
  for (const name of Object.keys(methods)) {
    Object.defineProperty(nav, name, {
      value: methods[name], writable: true, configurable: true,
    });
  }
}))";

}  // namespace

bool InstallBadgeMembers(v8::Local<v8::Context> context,
                         std::string_view navigator_name,
                         void* owner,
                         v8::FunctionCallback run,
                         std::vector<v8::Global<v8::Object>>* cells) {
  // The text built here is an outer function called at once with the name, which returns the inner
  // `function(call)` with `navigatorName` in its closure. The name goes into a quoted literal as
  // it is, so it must hold no single quote, backslash or line break.
  std::string source = "(function(navigatorName) { return ";
  source.append(kBadgeSource);
  source.append("; })('");
  source.append(navigator_name);
  source.append("')");
  return InstallScriptMembers(context, owner, run, source, cells);
}

void SendBadgeRequest(const v8::FunctionCallbackInfo<v8::Value>& info,
                      mojom::BadgeService* service) {
  if (info.Length() < 2 || !info[0]->IsUint32() || !info[1]->IsNumber()) {
    return;
  }
  const double number = info[1].As<v8::Number>()->Value();
  // `setAppBadge(3.7)` is cut to 3 and comes as kind 1 with 3; `setAppBadge(0.5)` is cut to 0 and
  // comes as kind 2, which clears. Another kind does nothing.
  switch (info[0].As<v8::Uint32>()->Value()) {
    case 0:
      service->SetBadge({});
      return;
    case 1:
      // The script sends whole numbers from 1 to `Number.MAX_SAFE_INTEGER` here, so the cast is
      // exact; NaN fails the comparison.
      if (number >= 1 && std::isfinite(number)) {
        service->SetBadge(
            {.flag = false, .number = static_cast<uint64_t>(number)});
      }
      return;
    case 2:
      service->ClearBadge();
      return;
  }
}

PageBadge::PageBadge(WebLocalFrame* frame) : frame_(frame) {}

PageBadge::~PageBadge() {
  Reset();
}

void PageBadge::Install(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate);
  // The cells and service of an earlier context go first, so that the new cells do not pile up on
  // the old.
  Reset();
  InstallBadgeMembers(context, "Navigator", this, &PageBadge::Run, &cells_);
}

void PageBadge::Reset() {
  // This needs the frame's isolate, and the destructor comes here too, so the frame must outlive
  // this object.
  ClearScriptMemberCells(frame_->isolate(), &cells_);
  service_.reset();
}

// static
void PageBadge::Run(const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* self = static_cast<PageBadge*>(OwnerOfCell(info));
  if (self && self->frame_->EnsureBrowserRemote(&self->service_)) {
    SendBadgeRequest(info, self->service_.get());
  }
}

}  // namespace blink
