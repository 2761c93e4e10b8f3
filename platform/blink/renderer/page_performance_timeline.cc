/*
 * Feeds a window's performance timeline and lets script observe it. The script text gives a world
 * its PerformanceObserver, and its native `watch` registers a callback with the library in the
 * document's realm, which calls it with new entries. The C++ reporters work in the other
 * direction: each checks that the frame has a document, enters that realm, packs load facts into a
 * plain object and calls a library function through CallWithWindow. Times cross as milliseconds,
 * and the window is the first argument of every library call. A load that can't be described is
 * dropped without an error.
 */
#include "platform/blink/renderer/page_performance_timeline.h"

#include <v8-context.h>
#include <v8-exception.h>
#include <v8-function.h>
#include <v8-object.h>
#include <v8-primitive.h>

#include <sstream>
#include <string>

#include "platform/base/time/time.h"
#include "platform/blink/renderer/document_realm.h"
#include "platform/blink/renderer/dom_world.h"
#include "platform/blink/renderer/page_document.h"
#include "platform/blink/renderer/page_script_class.h"
#include "platform/blink/renderer/page_script_class_sources.h"
#include "platform/blink/renderer/page_windows.h"
#include "platform/blink/renderer/web_local_frame.h"
#include "platform/network/public/cpp/simple_url_loader.h"
#include "platform/network/url/origin.h"

namespace blink {
namespace {

// Runs once in each world: its PerformanceObserver over the window's one
// timeline.
constexpr char kTimelineSource[] = R"((function(natives) {
  'use strict';
  const global = globalThis;
  const define = (holder, name, value) => {
    if (Object.prototype.hasOwnProperty.call(holder, name)) return;
    Object.defineProperty(holder, name,
      { value, writable: true, configurable: true, enumerable: false });
  };
  // Each observer hears the entries of its types in a task after they
  // were added to the window's timeline (by any world, or the loader).
  const Performance = global.Performance;
  if (Performance && global.performance &&
      !Object.prototype.hasOwnProperty.call(global, 'PerformanceObserver')) {
    const kTypes = Object.freeze(['mark', 'measure', 'navigation', 'resource']);
    const observers = new Set();
    const state = new WeakMap();  // observer -> { callback, types, queue }
    class PerformanceObserverEntryList {
      #entries;
      constructor(entries) { this.#entries = entries; }
      getEntries() { return [...this.#entries]; }
      getEntriesByType(type) {
        return this.#entries.filter((e) => e.entryType === String(type));
      }
      getEntriesByName(name, type) {
        return this.#entries.filter((e) => e.name === String(name) &&
          (type === undefined || e.entryType === String(type)));
      }
    }
    const deliver = (observer) => {
      const own = state.get(observer);
      own.scheduled = false;
      if (!own.queue.length || !observers.has(observer)) return;
      const entries = own.queue.splice(0);
      own.callback.call(observer,
        new PerformanceObserverEntryList(entries), observer);
    };
    const queueTo = (observer, entry) => {
      const own = state.get(observer);
      own.queue.push(entry);
      if (own.scheduled) return;
      own.scheduled = true;
      global.setTimeout(() => {
        try {
          deliver(observer);
        } catch (error) {
          global.reportError(error);
        }
      }, 0);
    };
    const queue = (entry) => {
      for (const observer of observers) {
        if (state.get(observer).types.has(entry.entryType)) {
          queueTo(observer, entry);
        }
      }
    };
    natives.watch((entry) => {
      if (observers.size && entry) queue(entry);
    });
    const fail = (text) => new TypeError(
      "Failed to execute 'observe' on 'PerformanceObserver': " + text);
    class PerformanceObserver {
      constructor(callback) {
        if (typeof callback !== 'function') {
          throw new TypeError("Failed to construct 'PerformanceObserver': " +
            "The callback provided as parameter 1 is not a function.");
        }
        state.set(this, { callback, types: new Set(), queue: [],
          scheduled: false });
      }
      static get supportedEntryTypes() { return kTypes; }
      observe(options = {}) {
        const own = state.get(this);
        if (!own) throw new TypeError('Illegal invocation');
        const { entryTypes, type, buffered } = options || {};
        if (entryTypes !== undefined && type !== undefined) {
          throw fail('An observe() call must not include both entryTypes ' +
            'and type arguments.');
        }
        if (entryTypes === undefined && type === undefined) {
          throw fail("An observe() call must include either entryTypes " +
            'or type arguments.');
        }
        const wanted = (type !== undefined ? [type] : [...entryTypes])
          .map(String).filter((t) => kTypes.includes(t));
        if (entryTypes !== undefined) own.types.clear();
        for (const t of wanted) own.types.add(t);
        if (!own.types.size) return;
        observers.add(this);
        if (type !== undefined && buffered) {
          for (const entry of global.performance.getEntriesByType(type)) {
            queueTo(this, entry);
          }
        }
      }
      disconnect() {
        const own = state.get(this);
        if (!own) return;
        observers.delete(this);
        own.types.clear();
        own.queue.length = 0;
      }
      takeRecords() {
        const own = state.get(this);
        return own ? own.queue.splice(0) : [];
      }
    }
    define(global, 'PerformanceObserver', PerformanceObserver);
    // The entries and the legacy views serialize as their attributes.
    const attributesOf = (object, skip) => {
      const json = {};
      const chain = [];
      for (let p = Object.getPrototypeOf(object);
        p && p !== Object.prototype; p = Object.getPrototypeOf(p)) {
        chain.unshift(p);
      }
      for (const prototype of chain) {
        for (const [name, descriptor] of
          Object.entries(Object.getOwnPropertyDescriptors(prototype))) {
          if (descriptor.get && !skip.test(name)) json[name] = object[name];
        }
      }
      return json;
    };
    for (const name of ['PerformanceEntry', 'PerformanceTiming',
      'PerformanceNavigation']) {
      if (typeof global[name] !== 'function') continue;
      define(global[name].prototype, 'toJSON', {
        toJSON() { return attributesOf(this, /^TYPE_/); },
      }.toJSON);
    }
    define(Performance.prototype, 'toJSON', {
      toJSON() {
        return { timeOrigin: this.timeOrigin, timing: this.timing.toJSON(),
          navigation: this.navigation.toJSON() };
      },
    }.toJSON);
    define(global, 'PerformanceObserverEntryList',
      PerformanceObserverEntryList);
  }
}))";

// watch(callback): the world's callback hears each entry the window's
// timeline gets from now on.
void Watch(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Runs while the installed script is being evaluated, in that world's own context. The callback
  // belongs to that world but the list of watchers belongs to the document's realm, so it is
  // converted before it is handed over. A call without a function, or from a context with no
  // DomWorld, registers nothing and returns undefined.
  v8::Isolate* isolate = info.GetIsolate();
  DomWorld* world = DomWorld::From(isolate->GetCurrentContext());
  if (!world || info.Length() < 1 || !info[0]->IsFunction()) {
    return;
  }
  v8::Local<v8::Value> callback;
  // Conversion comes before the realm is entered, while the calling world's context is still
  // current. If it yields nothing, this world's observers get no new entries.
  if (!world->ToHidden(info[0]).ToLocal(&callback)) {
    return;
  }
  v8::Context::Scope realm_scope(world->realm()->context());
  v8::Local<v8::Value> argv[] = {world->hidden_window(), callback};
  world->realm()->Call("watchPerformance", 2, argv).IsEmpty();
}

// Gives fractional milliseconds since the zero of the monotonic clock, so 2,500 microseconds
// become 2.5. A null time gives 0, which therefore reads as "not known" and not as a moment.
double Milliseconds(base::TimeTicks time) {
  return time.is_null() ? 0 : (time - base::TimeTicks()).InMillisecondsF();
}

// The length is passed explicitly, so the text may contain NUL characters. ToLocalChecked ends the
// process if V8 can't make the string, for example when it exceeds V8's maximum length, so this
// suits short texts such as names and URLs.
v8::Local<v8::String> Text(v8::Isolate* isolate, const std::string& text) {
  return v8::String::NewFromUtf8(isolate, text.data(),
                                 v8::NewStringType::kNormal,
                                 static_cast<int>(text.size()))
      .ToLocalChecked();
}

// Meant for fresh plain objects: Check ends the process if the set throws, so `facts` must not be
// an object whose setters or proxies a page could supply.
void SetField(v8::Local<v8::Context> context,
              v8::Local<v8::Object> facts,
              const char* name,
              v8::Local<v8::Value> value) {
  v8::Isolate* isolate = context->GetIsolate();
  facts->Set(context, Text(isolate, name), value).Check();
}

void SetNumber(v8::Local<v8::Context> context,
               v8::Local<v8::Object> facts,
               const char* name,
               double value) {
  SetField(context, facts, name, v8::Number::New(context->GetIsolate(), value));
}

// Calls the library's `name` with the document's window first.
void CallWithWindow(WebLocalFrame* frame,
                    const char* name,
                    int argc,
                    v8::Local<v8::Value>* rest) {
  // The caller must have checked that the frame has a document, and must have a HandleScope open
  // and the realm entered. `argv` has five slots, one of them for the window, so `argc` may be at
  // most 4; the calls here pass 2 or 3.
  PageDocument* document = frame->document();
  v8::Isolate* isolate = frame->isolate();
  v8::Local<v8::Value> argv[5];
  argv[0] = document->window();
  for (int i = 0; i < argc && i < 4; ++i) {
    argv[i + 1] = rest[i];
  }
  // An exception thrown by the library stops here: the loaders that report timings carry on, and
  // the entry is simply not reported any further.
  v8::TryCatch try_catch(isolate);
  document->realm()->Call(name, argc + 1, argv).IsEmpty();
}

}  // namespace

// The same text InstallPerformanceTimeline evaluates. In it, an observer's `scheduled` flag keeps
// one timer pending at a time: three matching entries added in one task make one callback with a
// list of three. takeRecords and disconnect empty the queue but leave the timer, which then finds
// nothing and skips the callback. Calling observe with `entryTypes` replaces the observer's types,
// while `type` adds to them; unsupported types are dropped silently.
const char* const kPerformanceTimelineClassSource = kTimelineSource;

// The world's global must already have `Performance` and `performance`, otherwise the script
// defines nothing. It also does nothing when the global has its own `PerformanceObserver`, so a
// second run in a world neither replaces the class nor registers a second watcher. Errors raised
// while it runs are swallowed by the TryCatch.
void InstallPerformanceTimeline(v8::Local<v8::Context> context) {
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(context->GetIsolate());
  static constexpr NativeMethod kMethods[] = {{"watch", &Watch}};
  MakePageScriptClass(context, nullptr, kMethods, kTimelineSource).IsEmpty();
}

// The caller must have entered `context`, since Object::New creates the object in the current
// context, and must hold the HandleScope the result lives in.
v8::Local<v8::Object> ResourceTimingFactsToV8(v8::Local<v8::Context> context,
                                              const ResourceTimingFacts& facts,
                                              double shift) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Object> object = v8::Object::New(isolate);
  SetNumber(context, object, "start", facts.start - shift);
  SetNumber(context, object, "end", facts.end - shift);
  SetField(context, object, "allowed",
           v8::Boolean::New(isolate, facts.allowed));
  // A redirect end of 0 means there was none, so the field is left out; subtracting `shift` from
  // it would produce a negative time.
  if (facts.redirect_end > 0) {
    SetNumber(context, object, "redirectEnd", facts.redirect_end - shift);
  }
  // Unlike the redirect end, this field is always present, and an unknown value stays 0. With a
  // shift of 1000, a start of 1250 becomes 250 and a response start of 1300 becomes 300, but a
  // response start of 0 remains 0 and does not become -1000.
  SetNumber(context, object, "responseStart",
            facts.response_start > 0 ? facts.response_start - shift : 0);
  SetNumber(context, object, "transfer", facts.transfer);
  SetNumber(context, object, "encoded", facts.encoded);
  SetNumber(context, object, "decoded", facts.decoded);
  SetField(context, object, "protocol", Text(isolate, facts.protocol));
  // Scripts find `status` undefined, not 0, when no status is known.
  if (facts.status > 0) {
    SetNumber(context, object, "status", facts.status);
  }
  return object;
}

void ReportResourceTiming(WebLocalFrame* frame,
                          const char* initiator_type,
                          const network::SimpleURLLoader& loader) {
  if (!frame || !frame->document()) {
    return;
  }
  // The facts are worked out against the frame's effective origin before any V8 scope is opened.
  // Without facts the load leaves no entry.
  std::optional<ResourceTimingFacts> facts =
      ResourceTimingOf(PageWindows::EffectiveOriginOf(frame), loader);
  if (!facts) {
    return;
  }
  v8::Isolate* isolate = frame->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> realm = frame->document()->context();
  v8::Context::Scope realm_scope(realm);
  // The order is the library's: URL, initiator type, facts, with the window put in front by
  // CallWithWindow. The facts object is made after the realm is entered, so it belongs to the
  // realm and not to a page world.
  v8::Local<v8::Value> argv[] = {Text(isolate, facts->url),
                                 Text(isolate, initiator_type),
                                 ResourceTimingFactsToV8(realm, *facts)};
  CallWithWindow(frame, "addResourceTiming", 3, argv);
}

void ReportChildFrameTiming(WebLocalFrame* parent,
                            size_t index,
                            v8::Local<v8::Value> element) {
  // The index is checked against the current list because it is used to subscript `child_frames()`
  // just below. An empty handle must be ruled out before IsObject, which would dereference it.
  if (!parent || !parent->document() || element.IsEmpty() ||
      !element->IsObject() ||
      index >= parent->document()->child_frames().size()) {
    return;
  }
  const ChildFrame& child = parent->document()->child_frames()[index];
  // A child with no recorded creation time has no start to report. Frames showing about:, data: or
  // javascript: URLs add no entry either.
  if (child.made.is_null() || child.url.SchemeIs("about") ||
      child.url.SchemeIs("data") || child.url.SchemeIs("javascript")) {
    return;
  }
  v8::Isolate* isolate = parent->isolate();
  v8::HandleScope handle_scope(isolate);
  // `element` is the main world's object, whereas the library works on its hidden counterpart. If
  // the main world or that counterpart is missing, there is nothing to attach the entry to, so the
  // load is not reported.
  DomWorld* world = DomWorld::From(parent->MainWorldScriptContext());
  v8::Local<v8::Object> hidden =
      world ? world->HiddenOf(element) : v8::Local<v8::Object>();
  if (hidden.IsEmpty()) {
    return;
  }
  v8::Local<v8::Context> realm = parent->document()->context();
  v8::Context::Scope realm_scope(realm);
  // What the parent sees of its frame's load: when it began and ended;
  // the frame's own detail is its document's.
  v8::Local<v8::Object> facts = v8::Object::New(isolate);
  SetNumber(realm, facts, "start", Milliseconds(child.made));
  // The end is the moment of this call, so it has to be made as soon as the child has loaded; any
  // delay lengthens the reported duration.
  SetNumber(realm, facts, "end", Milliseconds(base::TimeTicks::Now()));
  SetField(realm, facts, "allowed", v8::False(isolate));
  v8::Local<v8::Value> argv[] = {hidden, Text(isolate, child.url.spec()),
                                 facts};
  CallWithWindow(parent, "addFrameTiming", 3, argv);
}

// For example, "navigate 100 101 0 180 240 0 5300 5000 12000 200 h2" gives start 100,
// responseStart 180, end 240, no redirects, transfer 5300, encoded 5000, decoded 12000, status 200
// and protocol h2. With a redirect end of 0, `redirectEnd` is left out.
void InstallNavigationTiming(WebLocalFrame* frame, const std::string& line) {
  if (!frame || !frame->document()) {
    return;
  }
  // "type start fetch-start redirect-end response-start response-end
  // redirects transfer encoded decoded status protocol", times in
  // milliseconds of the monotonic clock the renderer shares.
  std::istringstream in(line);
  // Stays in place when the line is empty, since a failed extraction at the end of the stream
  // leaves the string untouched.
  std::string type = "navigate";
  double numbers[10] = {};
  std::string protocol;
  in >> type;
  for (double& number : numbers) {
    // Once one number fails to parse, the stream stays failed: that number and all later ones are
    // 0 and the protocol is empty. A truncated line thus still gives a usable entry. The explicit
    // 0 matters for an out-of-range number, where the extraction stores an extreme value before
    // failing.
    if (!(in >> number)) {
      number = 0;
    }
  }
  in >> protocol;
  // Fields are separated by whitespace, so an absent protocol can't be written as a blank; "-"
  // holds its place and becomes the empty string.
  if (protocol == "-") {
    protocol.clear();
  }
  v8::Isolate* isolate = frame->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> realm = frame->document()->context();
  v8::Context::Scope realm_scope(realm);
  v8::Local<v8::Object> facts = v8::Object::New(isolate);
  // These times go over unshifted, on the monotonic clock. The names match those of
  // ResourceTimingFactsToV8 where both have the field, but here `status` is set even when it is 0.
  SetField(realm, facts, "type", Text(isolate, type));
  SetNumber(realm, facts, "start", numbers[0]);
  if (numbers[2] > 0) {
    SetNumber(realm, facts, "redirectEnd", numbers[2]);
  }
  SetNumber(realm, facts, "responseStart", numbers[3]);
  SetNumber(realm, facts, "end", numbers[4]);
  SetNumber(realm, facts, "redirects", numbers[5]);
  SetNumber(realm, facts, "transfer", numbers[6]);
  SetNumber(realm, facts, "encoded", numbers[7]);
  SetNumber(realm, facts, "decoded", numbers[8]);
  SetNumber(realm, facts, "status", numbers[9]);
  SetField(realm, facts, "protocol", Text(isolate, protocol));
  v8::Local<v8::Value> argv[] = {Text(isolate, frame->GetDocumentUrl().spec()),
                                 facts};
  CallWithWindow(frame, "setNavigationTiming", 2, argv);
}

}  // namespace blink
