/*
 * Replaces the `adoptedStyleSheets` accessor of Document and ShadowRoot so that changing the
 * returned array in place also reaches the underlying setter. Each holder keeps one proxy in a
 * WeakMap, so two reads give the same object, refilled from the underlying getter each time. With
 * an empty list, `push(s)` sets index 0: the setter gets `[s]`, and if it throws, the array stays
 * empty. Both classes must already have their plain accessors, as one without them is skipped.
 */
#include "platform/blink/renderer/page_adopted_sheets.h"

#include <v8-exception.h>

#include "platform/blink/renderer/page_script_class.h"
#include "platform/blink/renderer/page_script_class_sources.h"

namespace blink {
namespace {

// Runs once in each world, over the world's own classes.
constexpr char kAdoptedSheetsSource[] = R"((function() {
  'use strict';
  const global = globalThis;
  const isIndex = (key) => typeof key === 'string' && /^(0|[1-9]\d*)$/.test(key);
  for (const Holder of [global.Document, global.ShadowRoot]) {
    if (typeof Holder !== 'function') continue;
    const plain = Object.getOwnPropertyDescriptor(Holder.prototype,
      'adoptedStyleSheets');
    if (!plain || !plain.get || !plain.set) continue;
    const arrays = new WeakMap();
    // The holder's observable array: a change is tried on a copy, adopted,
    // and only then made.
    const arrayOf = (holder) => {
      let entry = arrays.get(holder);
      if (entry) return entry;
      const target = [];
      const change = (apply) => {
        const next = [...target];
        apply(next);
        plain.set.call(holder, next);
        apply(target);
        return true;
      };
      const proxy = new Proxy(target, {
        set(array, key, value) {
          if (!isIndex(key) && key !== 'length') {
            return Reflect.set(array, key, value);
          }
          return change((list) => { Reflect.set(list, key, value); });
        },
        deleteProperty(array, key) {
          if (!isIndex(key)) return Reflect.deleteProperty(array, key);
          return change((list) => { list.splice(Number(key), 1); });
        },
        defineProperty(array, key, descriptor) {
          if (!isIndex(key) && key !== 'length') {
            return Reflect.defineProperty(array, key, descriptor);
          }
          return change((list) => {
            Reflect.defineProperty(list, key, descriptor);
          });
        },
      });
      entry = { target, proxy };
      arrays.set(holder, entry);
      return entry;
    };
    Object.defineProperty(Holder.prototype, 'adoptedStyleSheets', {
      get() {
        const entry = arrayOf(this);
        const current = plain.get.call(this);
        entry.target.length = 0;
        entry.target.push(...current);
        return entry.proxy;
      },
      set(value) { plain.set.call(this, value); },
      configurable: true,
      enumerable: true,
    });
  }
}))";

}  // namespace

// Gives code elsewhere the same source text, which is otherwise local to this unnamed namespace.
const char* const kAdoptedSheetsClassSource = kAdoptedSheetsSource;

void InstallAdoptedSheets(v8::Local<v8::Context> context) {
  v8::Context::Scope context_scope(context);
  // An exception while the script runs ends here, and a class not yet reached keeps its plain
  // accessor.
  v8::TryCatch try_catch(context->GetIsolate());
  // The script is run for its effect on the prototypes; IsEmpty just uses up the result.
  MakePageScriptClass(context, nullptr, {}, kAdoptedSheetsSource).IsEmpty();
}

}  // namespace blink
