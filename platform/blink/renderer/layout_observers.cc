/*
 * Gives a script world its rectangle, intersection observer and resize observer classes, written
 * in JavaScript and installed from C++. InstallLayoutObservers either registers the class names to
 * be made on first read, or runs the script and defines its results on the global object. The
 * first read comes back through InstallWaitingObservers, which makes the whole set at once. Inside
 * the script the observers of one world share two sets and a single animation-frame step, which
 * measures the targets, calls back with what changed, and asks for another frame while either set
 * has members.
 */
#include "platform/blink/renderer/layout_observers.h"

#include <v8-exception.h>
#include <v8-object.h>
#include <v8-primitive.h>

#include <vector>

#include "platform/blink/renderer/animation_frames.h"
#include "platform/blink/renderer/dom_world.h"
#include "platform/blink/renderer/page_script_class.h"
#include "platform/blink/renderer/page_script_class_sources.h"

namespace blink {
namespace {

// Runs once in each world. The world's own members are read on first use
// (its interface objects are made when first read); what a page patches
// in its own world afterwards is the page's business.
constexpr char kObserversSource[] = R"((function(native) {
  'use strict';
  const global = globalThis;
  const frame = native.step;
  const now = () => global.performance.now();
  const domException = (message, name) =>
    new global.DOMException(message, name);
  const isElement = (value) =>
    value !== null && typeof value === 'object' && value instanceof
      global.Element;
  const failed = (where, what) => new TypeError(
    `Failed to execute '${where}': ${what}`);

  class DOMRectReadOnly {
    #x; #y; #width; #height;
    constructor(x = 0, y = 0, width = 0, height = 0) {
      this.#x = +x; this.#y = +y; this.#width = +width; this.#height = +height;
    }
    static fromRect(other = {}) {
      return new this(other.x, other.y, other.width, other.height);
    }
    get x() { return this.#x; }
    get y() { return this.#y; }
    get width() { return this.#width; }
    get height() { return this.#height; }
    get top() { return Math.min(this.#y, this.#y + this.#height); }
    get bottom() { return Math.max(this.#y, this.#y + this.#height); }
    get left() { return Math.min(this.#x, this.#x + this.#width); }
    get right() { return Math.max(this.#x, this.#x + this.#width); }
    toJSON() {
      const { x, y, width, height, top, right, bottom, left } = this;
      return { x, y, width, height, top, right, bottom, left };
    }
    // For DOMRect's setters.
    static set(rect, key, value) {
      if (key === 'x') rect.#x = +value;
      else if (key === 'y') rect.#y = +value;
      else if (key === 'width') rect.#width = +value;
      else rect.#height = +value;
    }
  }
  const setRect = DOMRectReadOnly.set;
  delete DOMRectReadOnly.set;
  class DOMRect extends DOMRectReadOnly {}
  for (const key of ['x', 'y', 'width', 'height']) {
    const get = Object.getOwnPropertyDescriptor(
      DOMRectReadOnly.prototype, key).get;
    Object.defineProperty(DOMRect.prototype, key, {
      get, set(value) { setRect(this, key, value); }, configurable: true,
    });
  }
  // The window's own rectangles where it has them, so that an entry's
  // rects are of the interfaces its element's are.
  const Rect = typeof global.DOMRectReadOnly === 'function'
    ? global.DOMRectReadOnly : DOMRectReadOnly;
  const rectOf = (r) => new Rect(r.x, r.y, r.width, r.height);

  // One animation-frame step delivers every observer of the world: the
  // resize observers, then the intersection observers, as layout leaves
  // the elements. Frames are asked for only while something is observed.
  const resizeObservers = new Set();
  const intersectionObservers = new Set();
  let stepAsked = false;
  function askStep() {
    if (stepAsked) return;
    stepAsked = true;
    frame(step);
  }
  function step() {
    stepAsked = false;
    for (const observer of [...resizeObservers]) observer[deliver]();
    for (const observer of [...intersectionObservers]) observer[deliver]();
    if (resizeObservers.size || intersectionObservers.size) askStep();
  }
  const deliver = Symbol('deliver');
  const report = (error) => {
    // As a listener's error: reported, and the other callbacks still run.
    global.setTimeout(() => { throw error; }, 0);
  };

  // ---- Intersection

  function parseMargin(text) {
    const parts = String(text).trim().split(/\s+/).filter(Boolean);
    if (parts.length === 0) parts.push('0px');
    if (parts.length > 4) throw domException(
      "Failed to construct 'IntersectionObserver': Extra text found at the " +
      "end of rootMargin.", 'SyntaxError');
    const values = parts.map((part) => {
      const match = /^(-?(?:\d+\.?\d*|\.\d+))(px|%)$/.exec(part) ||
        (/^-?0$/.test(part) ? [part, '0', 'px'] : null);
      if (!match) throw domException(
        "Failed to construct 'IntersectionObserver': rootMargin must be " +
        "specified in pixels or percent.", 'SyntaxError');
      return { value: +match[1], unit: match[2] };
    });
    const [top, right = top, bottom = top, left = right] = values;
    return [top, right, bottom, left];
  }
  const marginText = (margin) =>
    margin.map(({ value, unit }) => `${value}${unit}`).join(' ');

  class IntersectionObserverEntry {
    #init;
    constructor(init) { this.#init = init; }
    get time() { return this.#init.time; }
    get rootBounds() { return this.#init.rootBounds; }
    get boundingClientRect() { return this.#init.boundingClientRect; }
    get intersectionRect() { return this.#init.intersectionRect; }
    get isIntersecting() { return this.#init.isIntersecting; }
    get intersectionRatio() { return this.#init.intersectionRatio; }
    get target() { return this.#init.target; }
  }
  const makeIntersectionEntry = (init) => new IntersectionObserverEntry(init);

  class IntersectionObserver {
    #callback; #root; #margin; #thresholds;
    #targets = new Map();  // target -> [thresholdIndex, isIntersecting]
    #records = [];
    constructor(callback, options = {}) {
      if (typeof callback !== 'function') {
        throw new TypeError("Failed to construct 'IntersectionObserver': " +
          "parameter 1 is not of type 'Function'.");
      }
      options = options ?? {};
      const root = options.root ?? null;
      if (root !== null && !isElement(root) &&
          !(root instanceof global.Document)) {
        throw new TypeError("Failed to construct 'IntersectionObserver': " +
          "The provided value is not of type '(Document or Element)'.");
      }
      let thresholds = options.threshold ?? [0];
      thresholds = (Array.isArray(thresholds) ? thresholds : [thresholds])
        .map(Number);
      for (const value of thresholds) {
        if (!(value >= 0 && value <= 1)) {
          throw new RangeError("Failed to construct 'IntersectionObserver': " +
            'Threshold values must be numbers between 0 and 1');
        }
      }
      if (thresholds.length === 0) thresholds = [0];
      this.#callback = callback;
      this.#root = root;
      this.#margin = parseMargin(options.rootMargin ?? '0px');
      this.#thresholds = Object.freeze(thresholds.sort((a, b) => a - b));
    }
    get root() { return this.#root; }
    get rootMargin() { return marginText(this.#margin); }
    get thresholds() { return this.#thresholds; }
    observe(target) {
      if (!isElement(target)) throw failed('observe on IntersectionObserver',
        "parameter 1 is not of type 'Element'.");
      if (this.#targets.has(target)) return;
      this.#targets.set(target, [-1, false]);
      intersectionObservers.add(this);
      askStep();
    }
    unobserve(target) {
      if (!isElement(target)) throw failed('unobserve on IntersectionObserver',
        "parameter 1 is not of type 'Element'.");
      this.#targets.delete(target);
      if (!this.#targets.size) intersectionObservers.delete(this);
    }
    disconnect() {
      this.#targets.clear();
      intersectionObservers.delete(this);
    }
    takeRecords() {
      const records = this.#records;
      this.#records = [];
      return records;
    }
    #rootRect() {
      const root = this.#root;
      if (root === null || !isElement(root)) {
        const element = global.document.documentElement;
        return { x: 0, y: 0, width: global.innerWidth || 0,
          height: global.innerHeight || 0, element };
      }
      const r = root.getBoundingClientRect();
      return { x: r.x, y: r.y, width: r.width, height: r.height,
        element: root };
    }
    [deliver]() {
      const time = now();
      const base = this.#rootRect();
      const [top, right, bottom, left] = this.#margin.map(
        ({ value, unit }, i) => (unit === '%'
          ? value / 100 * (i % 2 ? base.width : base.height) : value));
      const rx = base.x - left;
      const ry = base.y - top;
      const rw = base.width + left + right;
      const rh = base.height + top + bottom;
      for (const [target, last] of this.#targets) {
        const box = target.getBoundingClientRect();
        const inRoot = target.isConnected && (this.#root === null ||
          !isElement(this.#root) ||
          (this.#root !== target && this.#root.contains(target)));
        let isIntersecting = false;
        let ix = 0; let iy = 0; let iw = 0; let ih = 0;
        if (inRoot) {
          const x0 = Math.max(box.x, rx);
          const y0 = Math.max(box.y, ry);
          const x1 = Math.min(box.x + box.width, rx + rw);
          const y1 = Math.min(box.y + box.height, ry + rh);
          // Edge-adjacent boxes intersect, with an empty rectangle.
          if (x1 >= x0 && y1 >= y0) {
            isIntersecting = true;
            ix = x0; iy = y0; iw = x1 - x0; ih = y1 - y0;
          }
        }
        const area = box.width * box.height;
        const ratio = isIntersecting
          ? (area > 0 ? Math.min(1, (iw * ih) / area) : 1) : 0;
        let index = this.#thresholds.findIndex((value) => value > ratio);
        if (index < 0) index = this.#thresholds.length;
        if (index === last[0] && isIntersecting === last[1]) continue;
        last[0] = index;
        last[1] = isIntersecting;
        this.#records.push(makeIntersectionEntry({
          time,
          rootBounds: new Rect(rx, ry, rw, rh),
          boundingClientRect: rectOf(box),
          intersectionRect: new Rect(ix, iy, iw, ih),
          isIntersecting,
          intersectionRatio: ratio,
          target,
        }));
      }
      if (!this.#records.length) return;
      const records = this.takeRecords();
      try {
        this.#callback.call(this, records, this);
      } catch (error) {
        report(error);
      }
    }
  }

  // ---- Resize

  class ResizeObserverSize {
    #inline; #block;
    constructor(inline, block) { this.#inline = inline; this.#block = block; }
    get inlineSize() { return this.#inline; }
    get blockSize() { return this.#block; }
  }
  const sizes = (width, height) =>
    Object.freeze([new ResizeObserverSize(width, height)]);

  class ResizeObserverEntry {
    #init;
    constructor(init) { this.#init = init; }
    get target() { return this.#init.target; }
    get contentRect() { return this.#init.contentRect; }
    get contentBoxSize() { return this.#init.contentBoxSize; }
    get borderBoxSize() { return this.#init.borderBoxSize; }
    get devicePixelContentBoxSize() {
      return this.#init.devicePixelContentBoxSize;
    }
  }
  const makeResizeEntry = (init) => new ResizeObserverEntry(init);

  const kBoxes = ['content-box', 'border-box', 'device-pixel-content-box'];

  // The element's boxes as its layout left them (zero without a box).
  function boxesOf(target) {
    const border = target.getBoundingClientRect();
    const style = global.getComputedStyle(target);
    const px = (name) => parseFloat(style.getPropertyValue(name)) || 0;
    const padding = [px('padding-top'), px('padding-right'),
      px('padding-bottom'), px('padding-left')];
    const clientWidth = target.clientWidth ?? border.width;
    const clientHeight = target.clientHeight ?? border.height;
    const width = border.width > 0
      ? Math.max(0, clientWidth - padding[1] - padding[3]) : 0;
    const height = border.height > 0
      ? Math.max(0, clientHeight - padding[0] - padding[2]) : 0;
    return { width, height, borderWidth: border.width,
      borderHeight: border.height, paddingLeft: padding[3],
      paddingTop: padding[0] };
  }

  class ResizeObserver {
    #callback;
    #targets = new Map();  // target -> { box, width, height }
    constructor(callback) {
      if (typeof callback !== 'function') {
        throw new TypeError("Failed to construct 'ResizeObserver': " +
          "parameter 1 is not of type 'Function'.");
      }
      this.#callback = callback;
    }
    observe(target, options = {}) {
      if (!isElement(target)) throw failed('observe on ResizeObserver',
        "parameter 1 is not of type 'Element'.");
      const box = String((options ?? {}).box ?? 'content-box');
      if (!kBoxes.includes(box)) {
        throw new TypeError("Failed to execute 'observe' on " +
          `'ResizeObserver': The provided value '${box}' is not a valid ` +
          "enum value of type ResizeObserverBoxOptions.");
      }
      this.#targets.set(target, { box, width: 0, height: 0 });
      resizeObservers.add(this);
      askStep();
    }
    unobserve(target) {
      if (!isElement(target)) throw failed('unobserve on ResizeObserver',
        "parameter 1 is not of type 'Element'.");
      this.#targets.delete(target);
      if (!this.#targets.size) resizeObservers.delete(this);
    }
    disconnect() {
      this.#targets.clear();
      resizeObservers.delete(this);
    }
    [deliver]() {
      const entries = [];
      const ratio = global.devicePixelRatio || 1;
      for (const [target, last] of this.#targets) {
        const b = boxesOf(target);
        const [width, height] = last.box === 'border-box'
          ? [b.borderWidth, b.borderHeight]
          : last.box === 'device-pixel-content-box'
            ? [Math.round(b.width * ratio), Math.round(b.height * ratio)]
            : [b.width, b.height];
        if (width === last.width && height === last.height) continue;
        last.width = width;
        last.height = height;
        entries.push(makeResizeEntry({
          target,
          contentRect: new Rect(b.paddingLeft, b.paddingTop,
            b.width, b.height),
          contentBoxSize: sizes(b.width, b.height),
          borderBoxSize: sizes(b.borderWidth, b.borderHeight),
          devicePixelContentBoxSize: sizes(Math.round(b.width * ratio),
            Math.round(b.height * ratio)),
        }));
      }
      if (!entries.length) return;
      try {
        this.#callback.call(this, entries, this);
      } catch (error) {
        report(error);
      }
    }
  }

  for (const made of [DOMRectReadOnly, DOMRect, IntersectionObserver, IntersectionObserverEntry, ResizeObserver, ResizeObserverEntry, ResizeObserverSize]) {
    Object.defineProperty(made.prototype, Symbol.toStringTag,
      { value: made.name, configurable: true });
  }
  // Entries and sizes are made by the observers only.
  for (const made of [IntersectionObserverEntry, ResizeObserverEntry,
    ResizeObserverSize]) {
    const guard = function () {
      throw new TypeError('Illegal constructor');
    };
    guard.prototype = made.prototype;
    Object.defineProperty(made.prototype, 'constructor', {
      value: guard, writable: true, configurable: true });
    Object.defineProperty(guard, 'name', { value: made.name });
  }
  return {
    DOMRectReadOnly, DOMRect, IntersectionObserver, ResizeObserver,
    IntersectionObserverEntry: IntersectionObserverEntry.prototype.constructor,
    ResizeObserverEntry: ResizeObserverEntry.prototype.constructor,
    ResizeObserverSize: ResizeObserverSize.prototype.constructor,
  };
}))";

}  // namespace

// Defined outside the unnamed namespace, because a name inside it could not be shared with other
// source files. It points at the very text that InstallLayoutObservers runs, and that text has
// static storage, so the pointer holds for the whole program. The text is an expression that
// yields a function: it takes an object with a `step` method and returns an object of
// constructors. Anyone who runs it must supply `step`, as the script reads it at once and calls it
// on the first observe().
const char* const kLayoutObserversClassSource = kObserversSource;

namespace {

constexpr const char* kObserverNames[] = {
    "DOMRectReadOnly",           "DOMRect",        "IntersectionObserver",
    "IntersectionObserverEntry", "ResizeObserver", "ResizeObserverEntry",
    "ResizeObserverSize"};

// Runs when one of the waiting names is first read. The data argument goes unused, as the
// registration below passes undefined for it.
void InstallWaitingObservers(v8::Local<v8::Context> context,
                             v8::Local<v8::Value> /*data*/) {
  // A world whose document went makes none.
  if (DomWorld::From(context)) {
    // The install time is left to the default in the declaration. That default must not be
    // kOnFirstRead, or this call would register the names again instead of making the classes.
    InstallLayoutObservers(context);
  }
}

// One group covers all the names because one run of the script makes all the classes. They have to
// come from the same run: the observers build their entries from classes in the same closure, and
// a second run would have its own observer sets and its own frame step.
constexpr FirstReadGroup kObserversGroup = {"vireo-layout-observers-waiting",
                                            &InstallWaitingObservers};

}  // namespace

// The two install times share nothing but the list of names. Waiting costs a world only the
// registration; the script is not run for it until a name is read. The other path needs a handle
// scope from its caller, since it opens none of its own and creates local handles throughout.
void InstallLayoutObservers(v8::Local<v8::Context> context, InstallTime time) {
  v8::Isolate* isolate = context->GetIsolate();
  if (time == InstallTime::kOnFirstRead) {
    // Frees the strings made for the checks below when the registration is done.
    v8::HandleScope handle_scope(isolate);
    // A name the global holds already is not the script's to set.
    std::vector<FirstReadName> names;
    for (const char* name : kObserverNames) {
      // A failed check counts as "already there", so a name is registered only when the global has
      // certainly no property of its own by that name.
      if (!context->Global()
               ->HasOwnProperty(
                   context,
                   v8::String::NewFromUtf8(isolate, name).ToLocalChecked())
               .FromMaybe(true)) {
        // The stored pointer refers to a string literal, so it stays valid however long the
        // registration lasts.
        names.push_back({name});
      }
    }
    InstallOnFirstRead(context, kObserversGroup, names, v8::Undefined(isolate));
    return;
  }
  // The script's functions and objects belong to the context entered here, so `globalThis` in the
  // script is this world's global and no other's.
  v8::Context::Scope context_scope(context);
  // Exceptions from running the script or from the property calls below are caught here and
  // dropped. The caller is not told; it can only find the names missing.
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> made;
  // The script's only way to get a frame. A flag in the script lets one request wait at a time,
  // and it is cleared before the callbacks run, so an observe() inside a callback can ask for the
  // next frame without a second request following at the end of the step. Resize observers are
  // served before intersection observers. Both sets are copied first, so an observer that an
  // earlier callback disconnected is still visited, but has no targets left to measure.
  const NativeMethod methods[] = {
      {"step", &AnimationFrames::RequestObserverStep}};
  // Intersection targets start at threshold index -1, which no measurement gives, so the first
  // step always records an entry, even for a target out of view. Later entries need a new index or
  // a change in intersecting: with thresholds 0 and 0.5, a 100 by 100 target showing 60 rows has
  // ratio 0.6 and index 2, and at 70 rows it still has index 2 and stays silent. A percent margin
  // takes height for top and bottom and width for the sides: "10%" on a 1000 by 800 root gives 80
  // and 100.
  if (!MakePageScriptClass(context, nullptr, methods, kObserversSource)
           .ToLocal(&made) ||
      !made->IsObject()) {
    // Nothing has been defined yet, so a script that fails leaves the global as it was. The object
    // test also guards the cast in the loop below.
    return;
  }
  v8::Local<v8::Object> global = context->Global();
  // Resize targets, unlike intersection ones, start from a size of 0 by 0, so an element without a
  // box gives no first entry. The content size is the client size less padding: a client width of
  // 200 with 10 on each side gives 180. For the device pixel box that is multiplied by the pixel
  // ratio and rounded, so 101 at a ratio of 1.5 is 151.5 and becomes 152; changes that round to
  // the same number are not reported.
  for (const char* name : kObserverNames) {
    v8::Local<v8::String> key =
        v8::String::NewFromUtf8(isolate, name).ToLocalChecked();
    v8::Local<v8::Value> value;
    // The order matters: the script's result is read only for a name the global lacks. A property
    // that is there, or a check that fails, leaves the name alone, and each name is decided
    // separately, so a page may end up with some classes from the script and some from elsewhere.
    if (global->HasOwnProperty(context, key).FromMaybe(true) ||
        !made.As<v8::Object>()->Get(context, key).ToLocal(&value)) {
      continue;
    }
    // DontEnum keeps the names out of `for...in` over the window, as with built-in interfaces,
    // while the page can still overwrite or delete them. FromMaybe only consumes the result: if
    // one definition fails, the loop goes on to the next name.
    global->DefineOwnProperty(context, key, value, v8::DontEnum)
        .FromMaybe(false);
  }
}

}  // namespace blink
