/*
 * Adds the missing static members of `AbortSignal`, plus `throwIfAborted`, to a page world by
 * running one script there. The script keeps a weak map from each source signal to the controllers
 * that `any` made for it, with a single abort listener per source. For `any([a, b])` with neither
 * aborted, one controller joins both sets; when `a` aborts with reason r, that controller aborts
 * with r and the set of `a` is emptied, and a later abort of `b` skips it because it has already
 * aborted. An empty list gives a signal that nothing aborts.
 */
#include "platform/blink/renderer/abort_signal_statics.h"

#include <v8-exception.h>
#include <v8-object.h>

#include "platform/blink/renderer/page_script_class.h"
#include "platform/blink/renderer/page_script_class_sources.h"

namespace blink {
namespace {

// Runs once in each world, over that world's own AbortController.
constexpr char kStaticsSource[] = R"((function() {
  'use strict';
  const global = globalThis;
  const Signal = global.AbortSignal;
  const Controller = global.AbortController;
  if (typeof Signal !== 'function' || typeof Controller !== 'function') return;
  const define = (name, value) => {
    if (Object.prototype.hasOwnProperty.call(Signal, name)) return;
    Object.defineProperty(Signal, name,
      { value, writable: true, configurable: true, enumerable: true });
  };
  const schedule = global.setTimeout;
  const isSignal = (value) => value instanceof Signal;
  // A source holds its dependents' controllers until it aborts: a
  // dependent whose only holder is a listener still hears it.
  const dependents = new WeakMap();  // source -> Set of controllers

  define('abort', {
    abort(reason) {
      const controller = new Controller();
      controller.abort(reason);
      return controller.signal;
    },
  }.abort);

  if (typeof Signal.prototype.throwIfAborted !== 'function') {
    Object.defineProperty(Signal.prototype, 'throwIfAborted', {
      value: {
        throwIfAborted() {
          if (this.aborted) throw this.reason;
        },
      }.throwIfAborted,
      writable: true, configurable: true, enumerable: true,
    });
  }

  define('timeout', {
    timeout(ms) {
      const delay = Number(ms);
      if (arguments.length < 1 || !Number.isFinite(delay) || delay < 0 ||
          delay > Number.MAX_SAFE_INTEGER) {
        throw new TypeError("Failed to execute 'timeout' on 'AbortSignal': " +
          'Value is outside the \'unsigned long long\' value range.');
      }
      const controller = new Controller();
      schedule(() => controller.abort(new global.DOMException(
        'signal timed out', 'TimeoutError')), Math.trunc(delay));
      return controller.signal;
    },
  }.timeout);

  define('any', {
    any(signals) {
      if (signals == null || typeof signals[Symbol.iterator] !== 'function') {
        throw new TypeError("Failed to execute 'any' on 'AbortSignal': " +
          'The provided value cannot be converted to a sequence.');
      }
      const list = [...signals];
      for (const signal of list) {
        if (!isSignal(signal)) {
          throw new TypeError("Failed to execute 'any' on 'AbortSignal': " +
            "Failed to convert value to 'AbortSignal'.");
        }
      }
      const controller = new Controller();
      const aborted = list.find((signal) => signal.aborted);
      if (aborted) {
        controller.abort(aborted.reason);
        return controller.signal;
      }
      for (const signal of list) {
        let set = dependents.get(signal);
        if (!set) {
          set = new Set();
          dependents.set(signal, set);
          signal.addEventListener('abort', () => {
            for (const dependent of set) {
              if (!dependent.signal.aborted) {
                dependent.abort(signal.reason);
              }
            }
            set.clear();
          }, { once: true });
        }
        set.add(controller);
      }
      return controller.signal;
    },
  }.any);
}))";

}  // namespace

// Points at the same array the installer runs, so the two cannot drift apart. A const at namespace
// scope is internal to its file unless declared `extern` earlier, so such a declaration has to
// come before this line for other files to link to it.
const char* const kAbortSignalStaticsClassSource = kStaticsSource;

// Call it once the world has `AbortSignal`, `AbortController` and `setTimeout`: without either of
// the first two the script returns and changes nothing, and `setTimeout` is read once, so a page
// that replaces it later does not alter `timeout`.
void InstallAbortSignalStatics(v8::Local<v8::Context> context) {
  v8::Context::Scope context_scope(context);
  // An exception from the script ends here instead of reaching the caller; members defined before
  // the throw stay defined.
  v8::TryCatch try_catch(context->GetIsolate());
  // The script's function returns nothing, so there is no class to keep and the result is dropped.
  MakePageScriptClass(context, nullptr, {}, kStaticsSource).IsEmpty();
}

}  // namespace blink
