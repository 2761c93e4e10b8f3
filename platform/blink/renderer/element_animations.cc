#include "platform/blink/renderer/element_animations.h"

#include <v8-exception.h>
#include <v8-object.h>

#include "platform/blink/renderer/animation_frames.h"
#include "platform/blink/renderer/page_script_class.h"

namespace blink {
namespace {

// Runs once in each world. Animations keep the document timeline's time
// (`performance.now()`) and are looked at in the animation-frame step, so
// a page whose frames stop has its animations wait with them. The
// keyframes are kept, not drawn.
constexpr char kAnimationsSource[] = R"((function(native) {
  'use strict';
  const global = globalThis;
  const now = () => global.performance.now();
  const domException = (message, name) =>
    new global.DOMException(message, name);
  const EventTargetClass = global.EventTarget;
  const EventClass = global.Event;

  const running = new Set();
  let stepAsked = false;
  function askStep() {
    if (stepAsked) return;
    stepAsked = true;
    native.step(step);
  }
  function step() {
    stepAsked = false;
    const time = now();
    for (const animation of [...running]) animation[tick](time);
    if (running.size) askStep();
  }
  const tick = Symbol('tick');

  function timingOf(options) {
    const given = typeof options === 'number' || options === undefined ||
      options === null ? { duration: options ?? 0 } : options;
    const duration = given.duration === undefined || given.duration === 'auto'
      ? 0 : Number(given.duration);
    const iterations = given.iterations === undefined ? 1
      : Number(given.iterations);
    const delay = Number(given.delay ?? 0);
    const endDelay = Number(given.endDelay ?? 0);
    if (!(duration >= 0) || Number.isNaN(duration)) {
      throw new TypeError("Failed to execute 'animate' on 'Element': " +
        'duration must be non-negative or auto.');
    }
    if (!(iterations >= 0)) {
      throw new TypeError("Failed to execute 'animate' on 'Element': " +
        'iterationCount must be non-negative.');
    }
    if (!Number.isFinite(delay) || !Number.isFinite(endDelay)) {
      throw new TypeError("Failed to execute 'animate' on 'Element': " +
        'delay must be finite.');
    }
    return {
      delay, endDelay, duration, iterations,
      fill: String(given.fill ?? 'auto'),
      easing: String(given.easing ?? 'linear'),
      direction: String(given.direction ?? 'normal'),
      iterationStart: Number(given.iterationStart ?? 0),
    };
  }

  function keyframesOf(keyframes) {
    if (keyframes === null || keyframes === undefined) return [];
    if (typeof keyframes !== 'object') {
      throw new TypeError("Failed to execute 'animate' on 'Element': " +
        'parameter 1 is not an object.');
    }
    if (typeof keyframes[Symbol.iterator] === 'function') {
      return [...keyframes].map((frame) => ({ ...frame }));
    }
    // Property-indexed: { opacity: [0, 1] } as one frame per value.
    const frames = [];
    for (const [property, values] of Object.entries(keyframes)) {
      const list = Array.isArray(values) ? values : [values];
      list.forEach((value, i) => {
        frames[i] ??= {};
        frames[i][property] = value;
      });
    }
    return frames;
  }

  class KeyframeEffect {
    #target; #frames; #timing;
    constructor(target, keyframes, options) {
      this.#target = target;
      this.#frames = keyframesOf(keyframes);
      this.#timing = timingOf(options);
    }
    get target() { return this.#target; }
    getKeyframes() { return this.#frames.map((frame) => ({ ...frame })); }
    getTiming() { return { ...this.#timing }; }
    // The active span's end, in milliseconds from the animation's start.
    get endTime() {
      const t = this.#timing;
      return Math.max(0, t.delay + t.duration * t.iterations + t.endDelay);
    }
    getComputedTiming() {
      return { ...this.#timing, endTime: this.endTime,
        activeDuration: this.#timing.duration * this.#timing.iterations };
    }
  }

  class Animation extends EventTargetClass {
    #effect; #id = ''; #state = 'idle'; #start = null; #held = null;
    #rate = 1; #finished; #ready; #onfinish = null; #oncancel = null;
    constructor(effect = null) {
      super();
      this.#effect = effect;
      this.#newPromises();
    }
    #newPromises() {
      let settle;
      this.#finished = new Promise((resolve, reject) => {
        settle = { resolve, reject };
      });
      this.#finished.catch(() => {});
      this.#finished.settle = settle;
      this.#ready = Promise.resolve(this);
    }
    get id() { return this.#id; }
    set id(value) { this.#id = String(value); }
    get effect() { return this.#effect; }
    get timeline() { return global.document.timeline ?? null; }
    get playState() { return this.#state; }
    get pending() { return false; }
    get finished() { return this.#finished; }
    get ready() { return this.#ready; }
    get playbackRate() { return this.#rate; }
    set playbackRate(value) {
      const time = this.currentTime;
      this.#rate = Number(value);
      if (time !== null && this.#state === 'running') {
        this.#start = now() - time / (this.#rate || 1);
      }
    }
    get startTime() { return this.#state === 'running' ? this.#start : null; }
    get currentTime() {
      if (this.#state === 'idle') return null;
      if (this.#held !== null) return this.#held;
      return (now() - this.#start) * this.#rate;
    }
    set currentTime(value) {
      const time = Number(value);
      if (this.#state === 'running') this.#start = now() - time / (this.#rate || 1);
      else this.#held = time;
    }
    get onfinish() { return this.#onfinish; }
    set onfinish(value) { this.#onfinish = typeof value === 'function' ? value : null; }
    get oncancel() { return this.#oncancel; }
    set oncancel(value) { this.#oncancel = typeof value === 'function' ? value : null; }
    #end() { return this.#effect ? this.#effect.endTime : 0; }
    play() {
      if (this.#state === 'finished') this.#newPromises();
      const from = this.#held !== null && this.#state !== 'finished'
        ? this.#held : 0;
      this.#held = null;
      this.#start = now() - from / (this.#rate || 1);
      this.#state = 'running';
      running.add(this);
      askStep();
    }
    pause() {
      if (this.#state === 'idle') this.#held = 0;
      else this.#held = this.currentTime;
      this.#state = 'paused';
      running.delete(this);
    }
    finish() {
      const end = this.#end();
      if (this.#rate === 0 || end === Infinity) {
        throw domException("Failed to execute 'finish' on 'Animation': " +
          'Cannot finish Animation with an infinite target effect end.',
        'InvalidStateError');
      }
      this.#complete(end);
    }
    cancel() {
      if (this.#state === 'idle') return;
      running.delete(this);
      this.#state = 'idle';
      this.#held = null;
      this.#start = null;
      this.#finished.settle.reject(domException(
        'The user aborted a request.', 'AbortError'));
      this.#newPromises();
      this.#fire('cancel', this.#oncancel);
    }
    reverse() { this.#rate = -this.#rate; }
    updatePlaybackRate(value) { this.playbackRate = value; }
    commitStyles() {}
    persist() {}
    #complete(end) {
      running.delete(this);
      this.#state = 'finished';
      this.#held = end;
      this.#finished.settle.resolve(this);
      this.#fire('finish', this.#onfinish);
    }
    #fire(type, handler) {
      const event = new EventClass(type);
      Object.defineProperties(event, {
        currentTime: { value: this.currentTime },
        timelineTime: { value: now() },
      });
      // The events follow the promise's reactions, as browsers queue them.
      Promise.resolve().then(() => {
        if (handler) {
          try { handler.call(this, event); } catch (error) {
            global.setTimeout(() => { throw error; }, 0);
          }
        }
        this.dispatchEvent(event);
      });
    }
    [tick](time) {
      if (this.#state !== 'running') return;
      const current = (time - this.#start) * this.#rate;
      if (this.#rate > 0 && current >= this.#end()) this.#complete(this.#end());
      else if (this.#rate < 0 && current <= 0) this.#complete(0);
    }
  }

  for (const made of [Animation, KeyframeEffect]) {
    Object.defineProperty(made.prototype, Symbol.toStringTag,
      { value: made.name, configurable: true });
  }
  // An element's animations: those not idle, and a finished one only while
  // its fill holds its end.
  const animationsOf = new WeakMap();
  const relevant = (animation) => {
    const state = animation.playState;
    if (state === 'idle') return false;
    if (state !== 'finished') return true;
    const fill = animation.effect.getTiming().fill;
    return fill === 'forwards' || fill === 'both';
  };
  function animate(keyframes, options) {
    const effect = new KeyframeEffect(this, keyframes, options);
    const animation = new Animation(effect);
    if (options && typeof options === 'object' && options.id !== undefined) {
      animation.id = options.id;
    }
    let list = animationsOf.get(this);
    if (!list) {
      list = [];
      animationsOf.set(this, list);
    }
    list.push(animation);
    animation.play();
    return animation;
  }
  function getAnimations() {
    return (animationsOf.get(this) || []).filter(relevant);
  }
  function documentAnimations() {
    const all = [];
    for (const element of this.querySelectorAll('*')) {
      all.push(...getAnimations.call(element));
    }
    return all;
  }
  const Element = global.Element;
  const Document = global.Document;
  for (const [prototype, name, value] of [
    [Element.prototype, 'animate', animate],
    [Element.prototype, 'getAnimations', getAnimations],
    [Document.prototype, 'getAnimations', documentAnimations],
  ]) {
    if (name in prototype) continue;
    Object.defineProperty(prototype, name, { value, writable: true,
      configurable: true, enumerable: true });
  }
  return { Animation, KeyframeEffect };
}))";

}  // namespace

void InstallElementAnimations(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate);
  const NativeMethod methods[] = {
      {"step", &AnimationFrames::RequestObserverStep}};
  v8::Local<v8::Value> made;
  if (!MakePageScriptClass(context, nullptr, methods, kAnimationsSource)
           .ToLocal(&made) ||
      !made->IsObject()) {
    return;
  }
  v8::Local<v8::Object> global = context->Global();
  for (const char* name : {"Animation", "KeyframeEffect"}) {
    v8::Local<v8::String> key =
        v8::String::NewFromUtf8(isolate, name).ToLocalChecked();
    v8::Local<v8::Value> value;
    if (global->HasOwnProperty(context, key).FromMaybe(true) ||
        !made.As<v8::Object>()->Get(context, key).ToLocal(&value)) {
      continue;
    }
    global->DefineOwnProperty(context, key, value, v8::DontEnum)
        .FromMaybe(false);
  }
}

}  // namespace blink
