/*
 * Gives a service worker scope its event handlers and an event-firing function, written in script
 * and set up from C++. The embedded source evaluates to a maker; calling it with the dispatcher
 * and the native end-of-event function sets the scope's members and returns `fire`. Each `fire`
 * call dispatches synchronously, then waits on the promises gathered by that event.
 */
#include "platform/blink/renderer/service_worker_global_scope.h"

#include <v8-primitive.h>
#include <v8-script.h>

namespace blink {
namespace {

// `pending` belongs to one event, and `waitUntil` throws once dispatch is over if no promise was
// ever added. `settle` remembers how many promises it waits for: if one is there at first and a
// second arrives meanwhile, 2 > 1 makes it wait again, and only then is `finished` called. With no
// promises `every` is true, so the event ends as ok. An error out of dispatch is held until
// `settle` is under way and then rethrown, so `finished` still gets its call.
constexpr char kServiceWorkerSource[] = R"((function(dispatch, finished) {
  'use strict';
  const scope = globalThis;
  scope.oninstall = null;
  scope.onactivate = null;
  // No page is controlled by a worker, so nothing keeps a new version
  // waiting: it activates once installed, skipped or not.
  scope.skipWaiting = () => Promise.resolve();

  const invalidState = (text) => {
    const error = new Error(text);
    error.name = 'InvalidStateError';
    return error;
  };
  // The sender's URL is canonical: its origin is what precedes its path.
  const originOf = (url) => {
    const found = /^[a-z][a-z0-9+.-]*:\/\/[^/?#]*/i.exec(url);
    return found ? found[0].replace(/\/\/[^@/]*@/, '//') : 'null';
  };
  class Client {
    constructor(id, url, frameType) {
      Object.defineProperties(this, {
        id: {value: id, enumerable: true},
        url: {value: url, enumerable: true},
        type: {value: 'window', enumerable: true},
        frameType: {value: frameType, enumerable: true},
      });
    }
  }

  return function fire(id, type, data, ports, clientId, clientUrl, frameType) {
    const pending = [];
    let dispatching = true;
    const event = {
      type, target: scope, currentTarget: scope,
      waitUntil(promise) {
        if (!dispatching && pending.length === 0) {
          throw invalidState("Failed to execute 'waitUntil' on " +
              "'ExtendableEvent': The event handler is already finished.");
        }
        pending.push(Promise.resolve(promise));
      },
    };
    if (type === 'message') {
      const source = new Client(clientId, clientUrl, frameType);
      Object.assign(event, {
        data, ports: Object.freeze(ports), source, lastEventId: '',
        origin: originOf(clientUrl),
      });
    }
    let thrown = null;
    try {
      dispatch(type, undefined, undefined, event);
    } catch (error) {
      thrown = {error};
    }
    dispatching = false;
    // Promises added while others wait extend the event as well.
    const settle = (count) => Promise.allSettled(pending).then((results) => {
      if (pending.length > count) return settle(pending.length);
      finished(id, results.every((result) => result.status === 'fulfilled'));
    });
    settle(pending.length);
    if (thrown) throw thrown.error;
  };
}))";

}  // namespace

v8::MaybeLocal<v8::Function> InstallServiceWorkerGlobals(
    v8::Local<v8::Context> context,
    v8::Local<v8::Function> dispatch,
    v8::Local<v8::Function> finished) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::EscapableHandleScope handle_scope(isolate);
  v8::Local<v8::String> source;
  v8::Local<v8::Script> script;
  v8::Local<v8::Value> maker;
  v8::Local<v8::Value> fire;
  // The order must match the parameters of the script's outer function: dispatch, then finished.
  v8::Local<v8::Value> argv[] = {dispatch, finished};
  // The steps stop at the first failure. No TryCatch is set here, so whatever V8 threw stays
  // pending for the caller.
  if (!v8::String::NewFromUtf8(isolate, kServiceWorkerSource)
           .ToLocal(&source) ||
      !v8::Script::Compile(context, source).ToLocal(&script) ||
      !script->Run(context).ToLocal(&maker) || !maker->IsFunction() ||
      !maker.As<v8::Function>()
           ->Call(context, v8::Undefined(isolate), 2, argv)
           .ToLocal(&fire) ||
      !fire->IsFunction()) {
    return {};
  }
  return handle_scope.Escape(fire.As<v8::Function>());
}

}  // namespace blink
