// Animations of a page document: CSS transitions (started when a style
// update finds a transitioned computed value changed), CSS animations
// (from `animation-name` and the sheets' @keyframes) and script animations
// (`element.animate`), all of them `Animation`s with a `KeyframeEffect` on
// the document's timeline. Their time is the time of the frame's animation
// frames (the host runs `runAnimationFrame` before the frame's callbacks
// while anything runs); a hidden page has no frames, so its animations and
// their events wait until it is shown. Their values enter computed style
// (style.js asks `hooks.animatedValues`) and the paint (layout.js asks
// `hooks.animatedDeclarations`).
import * as dom from 'linkedom';
import { hooks } from './hooks.js';
import { watchChanges } from './changes.js';
import {
  interpolable, interpolate, parseEasing, parseTime, splitTopLevel,
} from './animation-values.js';
import {
  anyAnimationDeclared, documentKeyframes, documentMayAnimate,
  mayDeclareAnimation, noteDocumentAnimations, restyleAnimated,
  restyledSince, styleGeneration, styleMark, styleRecordOf,
} from './style.js';

const { Event, EventTarget } = dom;
const domException = (message, name) =>
  new (globalThis.DOMException)(message, name);

// ---------------------------------------------------------------------------
// Events.

export class AnimationEvent extends Event {
  constructor(type, init = {}) {
    super(type, init);
    this.animationName = String(init.animationName ?? '');
    this.elapsedTime = Number(init.elapsedTime ?? 0);
    this.pseudoElement = String(init.pseudoElement ?? '');
  }
}

export class TransitionEvent extends Event {
  constructor(type, init = {}) {
    super(type, init);
    this.propertyName = String(init.propertyName ?? '');
    this.elapsedTime = Number(init.elapsedTime ?? 0);
    this.pseudoElement = String(init.pseudoElement ?? '');
  }
}

export class AnimationPlaybackEvent extends Event {
  constructor(type, init = {}) {
    super(type, init);
    this.currentTime = init.currentTime ?? null;
    this.timelineTime = init.timelineTime ?? null;
  }
}

// ---------------------------------------------------------------------------
// Each window's clock and its animations.

const states = new WeakMap();

function stateOf(window) {
  let state = states.get(window);
  if (!state) {
    state = { window, ask: null, time: null, asked: false,
      animations: new Set(), generation: -1, timeline: null, events: [] };
    states.set(window, state);
  }
  return state;
}

const stateOfDocument = (document) =>
  (document && document.defaultView ? stateOf(document.defaultView) : null);

// The timeline's time: the current frame's while anything runs, else the
// document's clock.
function timelineTime(state) {
  if (state.time !== null && state.animations.size) return state.time;
  const performance = state.window.performance;
  return performance ? performance.now() : 0;
}

function askFrame(state) {
  if (state.asked || !state.ask) return;
  state.asked = true;
  state.ask();
}

// ---------------------------------------------------------------------------
// Keyframes and timing.

const camelToDashed = (key) => (key === 'cssFloat' ? 'float'
  : key.startsWith('--') ? key
    : key.replace(/[A-Z]/g, (c) => '-' + c.toLowerCase()));

// [{ offset, easing, values: Map }] of `element.animate`'s keyframes.
function scriptKeyframes(keyframes, where) {
  if (keyframes === null || keyframes === undefined) return [];
  if (typeof keyframes !== 'object') {
    throw new TypeError(`Failed to execute '${where}': parameter 1 is not ` +
      'of type \'object\'.');
  }
  const frames = [];
  const easingOf = (text) => {
    const easing = String(text ?? 'linear');
    if (!parseEasing(easing)) {
      throw new TypeError(`Failed to execute '${where}': '${easing}' is ` +
        'not a valid value for easing');
    }
    return easing;
  };
  if (typeof keyframes[Symbol.iterator] === 'function') {
    for (const frame of keyframes) {
      if (frame === null || typeof frame !== 'object') {
        throw new TypeError(`Failed to execute '${where}': Keyframes must ` +
          'be objects, or null or undefined.');
      }
      const values = new Map();
      for (const [key, value] of Object.entries(frame)) {
        if (key === 'offset' || key === 'easing' || key === 'composite') continue;
        values.set(camelToDashed(key), String(value));
      }
      const offset = frame.offset === undefined || frame.offset === null
        ? null : Number(frame.offset);
      if (offset !== null && !(offset >= 0 && offset <= 1)) {
        throw new TypeError(`Failed to execute '${where}': Offsets must be ` +
          'null or in the range [0,1].');
      }
      frames.push({ offset, easing: easingOf(frame.easing), values });
    }
  } else {
    // Property-indexed: { opacity: [0, 1] }, the values spread evenly.
    const easing = easingOf(keyframes.easing);
    for (const [key, given] of Object.entries(keyframes)) {
      if (key === 'offset' || key === 'easing' || key === 'composite') continue;
      const list = Array.isArray(given) ? given : [given];
      list.forEach((value, i) => {
        const offset = list.length === 1 ? 1 : i / (list.length - 1);
        let frame = frames.find((f) => f.offset === offset);
        if (!frame) {
          frame = { offset, easing, values: new Map() };
          frames.push(frame);
        }
        frame.values.set(camelToDashed(key), String(value));
      });
    }
    frames.sort((a, b) => a.offset - b.offset);
  }
  let last = -Infinity;
  for (const frame of frames) {
    if (frame.offset === null) continue;
    if (frame.offset < last) {
      throw new TypeError(`Failed to execute '${where}': Offsets must be ` +
        'monotonically non-decreasing.');
    }
    last = frame.offset;
  }
  return frames;
}

// Offsets for the keyframes that have none: the first 0, the last 1, the
// others evenly between their neighbours.
function computedOffsets(frames) {
  const offsets = frames.map((frame) => frame.offset);
  if (offsets.length === 0) return offsets;
  if (offsets.length > 1 && offsets[0] === null) offsets[0] = 0;
  if (offsets[offsets.length - 1] === null) offsets[offsets.length - 1] = 1;
  for (let i = 1; i < offsets.length - 1; i++) {
    if (offsets[i] !== null) continue;
    let j = i;
    while (offsets[j] === null) j++;
    const from = offsets[i - 1];
    for (let k = i; k < j; k++) {
      offsets[k] = from + ((offsets[j] - from) * (k - i + 1)) / (j - i + 1);
    }
  }
  return offsets;
}

function timingOf(options, where) {
  const given = typeof options === 'number' || options === undefined ||
    options === null ? { duration: options ?? 'auto' } : options;
  if (typeof given !== 'object') {
    return timingOf(Number(given), where);
  }
  const duration = given.duration === undefined || given.duration === 'auto'
    ? 0 : Number(given.duration);
  const iterations = given.iterations === undefined ? 1 : Number(given.iterations);
  const delay = Number(given.delay ?? 0);
  const endDelay = Number(given.endDelay ?? 0);
  const iterationStart = Number(given.iterationStart ?? 0);
  if (!(duration >= 0)) {
    throw new TypeError(`Failed to execute '${where}': duration must be ` +
      'non-negative or auto.');
  }
  if (!(iterations >= 0)) {
    throw new TypeError(`Failed to execute '${where}': iterationCount must ` +
      'be non-negative.');
  }
  if (!Number.isFinite(delay) || !Number.isFinite(endDelay) ||
      !(iterationStart >= 0) || !Number.isFinite(iterationStart)) {
    throw new TypeError(`Failed to execute '${where}': delay must be finite.`);
  }
  const fill = String(given.fill ?? 'auto');
  const direction = String(given.direction ?? 'normal');
  const easing = String(given.easing ?? 'linear');
  if (!['auto', 'none', 'forwards', 'backwards', 'both'].includes(fill) ||
      !['normal', 'reverse', 'alternate', 'alternate-reverse'].includes(direction)) {
    throw new TypeError(`Failed to execute '${where}': The provided value ` +
      'is not a valid enum value.');
  }
  if (!parseEasing(easing)) {
    throw new TypeError(`Failed to execute '${where}': '${easing}' is not ` +
      'a valid value for easing');
  }
  return { delay, endDelay, duration, iterations, iterationStart, fill,
    direction, easing };
}

// Where an effect stands at `localTime`: its phase, active time, current
// iteration and eased progress (null outside its fill).
function sample(timing, localTime, rate) {
  const { delay, endDelay, duration, iterations, iterationStart } = timing;
  const activeDuration = duration === 0 || iterations === 0 ? 0
    : duration * iterations;
  const endTime = Math.max(delay + activeDuration + endDelay, 0);
  const fill = timing.fill === 'auto' ? 'none' : timing.fill;
  if (localTime === null) {
    return { phase: 'idle', activeTime: null, progress: null, iteration: null,
      activeDuration, endTime };
  }
  const beforeEnd = Math.max(Math.min(delay, endTime), 0);
  const activeEnd = Math.max(Math.min(delay + activeDuration, endTime), 0);
  let phase = 'active';
  if (localTime < beforeEnd || (rate < 0 && localTime === beforeEnd)) phase = 'before';
  else if (localTime > activeEnd || (rate >= 0 && localTime === activeEnd)) phase = 'after';
  let activeTime = null;
  if (phase === 'before' && (fill === 'backwards' || fill === 'both')) {
    activeTime = Math.max(localTime - delay, 0);
  } else if (phase === 'active') {
    activeTime = localTime - delay;
  } else if (phase === 'after' && (fill === 'forwards' || fill === 'both')) {
    activeTime = Math.max(Math.min(localTime - delay, activeDuration), 0);
  }
  const elapsed = Math.max(Math.min(localTime - delay, activeDuration), 0);
  if (activeTime === null) {
    return { phase, activeTime, progress: null, iteration: null,
      activeDuration, endTime, elapsed };
  }
  let overall = duration === 0
    ? (phase === 'before' ? 0 : iterations) : activeTime / duration;
  overall += iterationStart;
  let simple = overall === Infinity ? iterationStart % 1 : overall % 1;
  if (simple === 0 && (phase === 'active' || phase === 'after') &&
      activeTime === activeDuration && iterations !== 0 && overall !== 0) {
    simple = 1;
  }
  let iteration;
  if (phase === 'after' && iterations === Infinity) iteration = Infinity;
  else if (simple === 1) iteration = Math.floor(overall) - 1;
  else iteration = Math.floor(overall);
  let forwards = true;
  if (timing.direction === 'reverse') forwards = false;
  else if (timing.direction !== 'normal') {
    forwards = iteration % 2 === 0 || iteration === Infinity;
    if (timing.direction === 'alternate-reverse') forwards = !forwards;
  }
  const directed = forwards ? simple : 1 - simple;
  const progress = parseEasing(timing.easing)(directed, phase === 'before');
  return { phase, activeTime, progress, iteration, activeDuration, endTime,
    elapsed };
}

// ---------------------------------------------------------------------------
// The timeline, effects and animations.

export class AnimationTimeline {
  get currentTime() {
    const state = timelineStates.get(this);
    return state ? timelineTime(state) : null;
  }

  get duration() { return null; }
}
const timelineStates = new WeakMap();

export class DocumentTimeline extends AnimationTimeline {}

function timelineOf(state) {
  if (!state.timeline) {
    state.timeline = Object.create(DocumentTimeline.prototype);
    timelineStates.set(state.timeline, state);
  }
  return state.timeline;
}

export class AnimationEffect {
  getTiming() {
    const timing = this._timing;
    const fill = timing.fill;
    return { delay: timing.delay, endDelay: timing.endDelay, fill,
      iterationStart: timing.iterationStart, iterations: timing.iterations,
      duration: this._durationGiven ?? timing.duration,
      direction: timing.direction, easing: timing.easing };
  }

  getComputedTiming() {
    const animation = this._animation;
    const local = animation ? animation.currentTime : null;
    const sampled = sample(this._timing, local, animation ? animation.playbackRate : 1);
    const timing = this._timing;
    return { delay: timing.delay, endDelay: timing.endDelay,
      fill: timing.fill === 'auto' ? 'none' : timing.fill,
      iterationStart: timing.iterationStart, iterations: timing.iterations,
      duration: timing.duration, direction: timing.direction,
      easing: timing.easing, endTime: sampled.endTime,
      activeDuration: sampled.activeDuration, localTime: local,
      progress: sampled.progress, currentIteration: sampled.iteration };
  }

  updateTiming(timing = {}) {
    const next = timingOf({ ...this.getTiming(), ...timing },
      'updateTiming');
    this._timing = next;
    if (timing.duration !== undefined) this._durationGiven = timing.duration;
    if (this._animation) this._animation.changed();
  }
}

export class KeyframeEffect extends AnimationEffect {
  constructor(target, keyframes, options) {
    super();
    if (target !== null && (typeof target !== 'object' || target.nodeType !== 1)) {
      throw new TypeError("Failed to construct 'KeyframeEffect': parameter " +
        "1 is not of type 'Element'.");
    }
    this.target = target ?? null;
    this._frames = scriptKeyframes(keyframes, 'KeyframeEffect');
    this._timing = timingOf(options, 'KeyframeEffect');
    this._durationGiven = options && typeof options === 'object'
      ? options.duration : options;
    this._animation = null;
    this.pseudoElement = null;
    this.composite = 'replace';
  }

  getKeyframes() {
    const offsets = computedOffsets(this._frames);
    return this._frames.map((frame, i) => {
      const out = { offset: frame.offset, computedOffset: offsets[i],
        easing: frame.easing, composite: 'auto' };
      for (const [name, value] of frame.values) {
        out[name.replace(/-([a-z])/g, (_, c) => c.toUpperCase())] = value;
      }
      return out;
    });
  }

  setKeyframes(keyframes) {
    this._frames = scriptKeyframes(keyframes, 'setKeyframes');
    if (this._animation) this._animation.changed();
  }

  // The effect's values at its animation's current time over the
  // element's `underlying` values; `compute` gives a keyframe value its
  // computed form.
  valuesAt(out, underlying, compute) {
    const animation = this._animation;
    if (!animation) return;
    const sampled = sample(this._timing, animation.currentTime,
      animation.playbackRate);
    if (sampled.progress === null) return;
    const p = sampled.progress;
    const offsets = computedOffsets(this._frames);
    const byProperty = new Map();
    this._frames.forEach((frame, i) => {
      for (const [name, value] of frame.values) {
        let list = byProperty.get(name);
        if (!list) byProperty.set(name, list = []);
        list.push({ offset: offsets[i], value, easing: frame.easing });
      }
    });
    for (const [name, given] of byProperty) {
      const base = out.has(name) ? out.get(name) : underlying(name);
      if (base === undefined) continue;
      const list = given.map((frame) => ({ ...frame,
        value: frame.value === null ? base : compute(name, frame.value) }));
      if (list[0].offset !== 0) list.unshift({ offset: 0, value: base, easing: 'linear' });
      if (list[list.length - 1].offset !== 1) {
        list.push({ offset: 1, value: base, easing: 'linear' });
      }
      let at = 0;
      if (p >= 1) {
        at = list.length - 2;
        while (at > 0 && list[at].offset === 1) at--;
        // At the end the last keyframe of offset 1 holds.
        if (p === 1) {
          out.set(name, list[list.length - 1].value);
          continue;
        }
      } else if (p > 0) {
        while (at < list.length - 2 && list[at + 1].offset <= p) at++;
      }
      const a = list[at];
      const b = list[at + 1];
      const span = b.offset - a.offset;
      const local = span > 0 ? (p - a.offset) / span : 0;
      const eased = parseEasing(a.easing)(local, false);
      let value = interpolate(a.value, b.value, eased);
      if (name === 'z-index' || name === 'font-weight' || name === 'order') {
        const number = Number(value);
        if (Number.isFinite(number)) value = String(Math.round(number));
      }
      out.set(name, value);
    }
  }
}

// Every animation with an effect on an element, by element.
const elementAnimations = new WeakMap();

function noteTarget(animation) {
  const target = animation.effect && animation.effect.target;
  if (!target) return;
  let set = elementAnimations.get(target);
  if (!set) elementAnimations.set(target, set = new Set());
  set.add(animation);
}

const kCssOrder = { transition: 0, animation: 1, script: 2 };
let creation = 0;

function newFinished() {
  let settle;
  const promise = new Promise((resolve, reject) => { settle = { resolve, reject }; });
  promise.catch(() => {});
  return { promise, settle, done: false };
}

export class Animation extends EventTarget {
  constructor(effect = null, timeline) {
    super();
    if (effect !== null && !(effect instanceof AnimationEffect)) {
      throw new TypeError("Failed to construct 'Animation': parameter 1 is " +
        "not of type 'AnimationEffect'.");
    }
    const document = effect && effect.target ? effect.target.ownerDocument : null;
    this._state = timeline && timelineStates.get(timeline)
      ? timelineStates.get(timeline)
      : (timeline === null ? null : stateOfDocument(document));
    this._effectValue = null;
    this._start = null;
    this._hold = null;
    this._rate = 1;
    this._pendingTask = null;
    this._finishedState = newFinished();
    this._readyState = { promise: Promise.resolve(this), settle: null };
    this._idValue = '';
    this._kind = 'script';
    this._order = creation++;
    this._handlers = {};
    this._wasFinished = false;
    this.effect = effect;
  }

  get effect() { return this._effectValue; }
  set effect(effect) {
    if (this._effectValue) this._effectValue._animation = null;
    this._effectValue = effect ?? null;
    if (effect) {
      if (effect._animation && effect._animation !== this) effect._animation.effect = null;
      effect._animation = this;
      noteTarget(this);
    }
    this.changed();
  }

  get id() { return this._idValue; }
  set id(value) { this._idValue = String(value); }
  get timeline() { return this._state ? timelineOf(this._state) : null; }
  get pending() { return this._pendingTask !== null; }
  get finished() { return this._finishedState.promise; }
  get ready() { return this._readyState.promise; }
  get replaceState() { return 'active'; }

  now() { return this._state ? timelineTime(this._state) : null; }

  get currentTime() {
    if (this._hold !== null) return this._hold;
    if (this._start === null) return null;
    const now = this.now();
    return now === null ? null : (now - this._start) * this._rate;
  }

  set currentTime(value) {
    if (value === null) {
      if (this._hold !== null || this._start !== null) {
        throw new TypeError("Failed to set the 'currentTime' property on " +
          "'Animation': currentTime may not be changed from resolved to unresolved");
      }
      return;
    }
    const time = Number(value);
    if (this._hold !== null || this._start === null || this._rate === 0 ||
        this._pendingTask === 'pause') {
      this._hold = time;
    } else {
      this._start = this.now() - time / this._rate;
    }
    this._wasFinished = false;
    if (this._pendingTask === 'pause') this._start = null;
    this.updateFinished(true);
    this.changed();
  }

  get startTime() { return this._pendingTask ? null : this._start; }
  set startTime(value) {
    this.settlePending();
    if (value === null) {
      this._hold = this.currentTime;
      this._start = null;
    } else {
      this._start = Number(value);
      if (this._rate !== 0) this._hold = null;
    }
    this.updateFinished(true);
    this.changed();
  }

  get playbackRate() { return this._rate; }
  set playbackRate(value) {
    const time = this.currentTime;
    this._rate = Number(value);
    if (time !== null) {
      if (this._hold !== null || this._start === null) this._hold = time;
      else this._start = this.now() - (this._rate ? time / this._rate : 0);
    }
    this.changed();
  }

  updatePlaybackRate(value) { this.playbackRate = value; }

  get playState() {
    const time = this.currentTime;
    if (time === null && !this._pendingTask) return 'idle';
    if (this._pendingTask === 'pause' || (this._start === null && this._pendingTask !== 'play')) {
      return 'paused';
    }
    const end = this.effectEnd();
    if (time !== null && ((this._rate > 0 && time >= end) || (this._rate < 0 && time <= 0))) {
      return 'finished';
    }
    return 'running';
  }

  effectEnd() {
    return this._effectValue
      ? sample(this._effectValue._timing, 0, 1).endTime : 0;
  }

  // A play or pause waits for the next frame, which starts it.
  setPending(task) {
    if (!this._readyState.settle) {
      let settle;
      const promise = new Promise((resolve, reject) => { settle = { resolve, reject }; });
      promise.catch(() => {});
      this._readyState = { promise, settle };
    }
    this._pendingTask = task;
    this.track();
  }

  settlePending() {
    if (!this._pendingTask) return;
    this._pendingTask = null;
    const settle = this._readyState.settle;
    this._readyState.settle = null;
    if (settle) settle.resolve(this);
  }

  // Runs a pending task at the frame's time.
  commitPending(time) {
    if (this._pendingTask === 'play') {
      if (this._hold !== null) {
        this._start = this._rate ? time - this._hold / this._rate : time;
        if (this._rate !== 0) this._hold = null;
      } else if (this._start === null) {
        this._start = time;
      }
    } else if (this._pendingTask === 'pause') {
      if (this._start !== null && this._hold === null) {
        this._hold = (time - this._start) * this._rate;
      }
      this._start = null;
    }
    this.settlePending();
  }

  play() {
    const end = this.effectEnd();
    const time = this.currentTime;
    if (this._rate > 0 && (time === null || time < 0 || time >= end)) {
      this._hold = 0;
    } else if (this._rate < 0 && (time === null || time <= 0 || time > end)) {
      if (end === Infinity) {
        throw domException("Failed to execute 'play' on 'Animation': " +
          'Cannot play reversed Animation with infinite target effect end.',
        'InvalidStateError');
      }
      this._hold = end;
    } else if (this._rate === 0 && time === null) {
      this._hold = 0;
    } else if (this._hold === null && this._start !== null &&
        this._pendingTask !== 'pause') {
      // Already running: nothing to do.
      if (!this._pendingTask) return;
    } else if (this._hold === null && time !== null) {
      this._hold = time;
    }
    if (this._hold !== null) this._start = null;
    this._wasFinished = false;
    if (this._finishedState.done) this._finishedState = newFinished();
    this.setPending('play');
    this.changed();
  }

  pause() {
    if (this._pendingTask === 'pause' || this.playState === 'paused') return;
    if (this.currentTime === null) {
      if (this._rate >= 0) this._hold = 0;
      else {
        const end = this.effectEnd();
        if (end === Infinity) {
          throw domException("Failed to execute 'pause' on 'Animation': " +
            'Cannot pause, Animation has infinite target effect end.',
          'InvalidStateError');
        }
        this._hold = end;
      }
    }
    if (this._pendingTask === 'play' && this._hold === null) {
      this._hold = this.currentTime;
    }
    this.setPending('pause');
    this.changed();
  }

  finish() {
    const end = this.effectEnd();
    if (this._rate === 0 || (this._rate > 0 && end === Infinity)) {
      throw domException("Failed to execute 'finish' on 'Animation': " +
        'Cannot finish Animation with a playbackRate of 0 or an infinite ' +
        'target effect end.', 'InvalidStateError');
    }
    const limit = this._rate > 0 ? end : 0;
    const now = this.now();
    if (now === null) {
      this._hold = limit;
    } else {
      this._start = now - limit / this._rate;
      this._hold = null;
    }
    this.settlePending();
    this.updateFinished(true);
    this.changed();
  }

  cancel() {
    if (this.playState === 'idle') return;
    if (this._pendingTask) {
      const settle = this._readyState.settle;
      this._pendingTask = null;
      this._readyState = { promise: Promise.resolve(this), settle: null };
      if (settle) settle.reject(domException('The user aborted a request.', 'AbortError'));
    }
    if (!this._finishedState.done) {
      this._finishedState.settle.reject(domException('The user aborted a request.',
        'AbortError'));
    }
    this._finishedState = newFinished();
    const elapsed = this._cancelElapsed ? this._cancelElapsed() : 0;
    this._hold = null;
    this._start = null;
    this._wasFinished = false;
    this.playbackEvent('cancel', null);
    if (this._cancelled) this._cancelled(elapsed);
    // Idle, it leaves its element until it plays again.
    const target = this._effectValue && this._effectValue.target;
    const set = target && elementAnimations.get(target);
    if (set) set.delete(this);
    if (this._state) this._state.animations.delete(this);
    this.changed();
  }

  reverse() {
    if (this.currentTime === null && this.effectEnd() === Infinity) {
      throw domException("Failed to execute 'reverse' on 'Animation': " +
        'Cannot reverse an animation with an infinite target effect end.',
      'InvalidStateError');
    }
    this.playbackRate = -this._rate;
    this.play();
  }

  commitStyles() {
    const target = this._effectValue && this._effectValue.target;
    if (!target) return;
    const values = new Map();
    this._effectValue.valuesAt(values, () => undefined, (name, value) => value);
    for (const [name, value] of values) target.style.setProperty(name, value);
  }

  persist() {}

  get onfinish() { return this._handlers.finish ?? null; }
  set onfinish(value) { this.setHandler('finish', value); }
  get oncancel() { return this._handlers.cancel ?? null; }
  set oncancel(value) { this.setHandler('cancel', value); }
  get onremove() { return this._handlers.remove ?? null; }
  set onremove(value) { this.setHandler('remove', value); }

  setHandler(type, value) {
    if (this._handlers[type]) this.removeEventListener(type, this._handlers[type]);
    this._handlers[type] = typeof value === 'function' ? value : null;
    if (this._handlers[type]) this.addEventListener(type, this._handlers[type]);
  }

  playbackEvent(type, currentTime) {
    const timelineTimeNow = this.now();
    if (this._kind !== 'script') {
      queueEvent(this._state, this, new AnimationPlaybackEvent(type,
        { currentTime, timelineTime: timelineTimeNow }));
      return;
    }
    // After the promise's reactions, as browsers queue them.
    Promise.resolve().then(() => {
      this.dispatchEvent(new AnimationPlaybackEvent(type,
        { currentTime, timelineTime: timelineTimeNow }));
    });
  }

  // The finished promise and event follow the play state.
  updateFinished(synchronous) {
    if (this._pendingTask) return;
    const finished = this.playState === 'finished';
    if (finished) {
      const time = this.currentTime;
      const end = this.effectEnd();
      // A finished animation stays at its end.
      if (this._rate > 0 && time > end) this._hold = end;
      else if (this._rate < 0 && time < 0) this._hold = 0;
      if (!this._wasFinished) {
        this._wasFinished = true;
        const settle = () => {
          if (this.playState !== 'finished' || this._finishedState.done) return;
          this._finishedState.done = true;
          this._finishedState.settle.resolve(this);
          this.playbackEvent('finish', this.currentTime);
        };
        if (synchronous) settle();
        else Promise.resolve().then(settle);
      }
    } else {
      this._wasFinished = false;
      if (this._finishedState.done) this._finishedState = newFinished();
    }
  }

  track() {
    const state = this._state;
    if (!state) return;
    noteTarget(this);
    state.animations.add(this);
    askFrame(state);
  }

  // Its values changed otherwise than by time: styles are read again.
  changed() {
    restyleAnimated();
    if (this.playState === 'running' || this._pendingTask) this.track();
  }
}

export class CSSTransition extends Animation {
  get transitionProperty() { return this._property; }
}

export class CSSAnimation extends Animation {
  get animationName() { return this._name; }
}

for (const made of [Animation, CSSTransition, CSSAnimation, KeyframeEffect,
  AnimationEffect, AnimationTimeline, DocumentTimeline, AnimationEvent,
  TransitionEvent, AnimationPlaybackEvent]) {
  Object.defineProperty(made.prototype, Symbol.toStringTag,
    { value: made.name, configurable: true });
}

// ---------------------------------------------------------------------------
// CSS transitions and animations: made and ended by style updates.

const transitionsOf = new WeakMap();   // element -> Map(property, CSSTransition)
const cssAnimationsOf = new WeakMap(); // element -> Map(key, CSSAnimation)
const lastRecords = new WeakMap();     // element -> its last style record

function cssEvent(animation, type, elapsed) {
  const target = animation._effectValue && animation._effectValue.target;
  if (!target) return;
  const seconds = Math.max(0, elapsed) / 1000;
  const event = animation._kind === 'transition'
    ? new TransitionEvent(type, { bubbles: true, propertyName: animation._property,
      elapsedTime: seconds })
    : new AnimationEvent(type, { bubbles: true, animationName: animation._name,
      elapsedTime: seconds });
  queueEvent(animation._state, target, event);
}

// Events of CSS animations and transitions wait for the frame's event
// step: a style update may come inside a layout or a paint, where no
// listener may run.
function queueEvent(state, target, event) {
  if (!state) return;
  state.events.push([target, event]);
  askFrame(state);
}

function dispatchQueued(state) {
  while (state.events.length) {
    const [target, event] = state.events.shift();
    target.dispatchEvent(event);
  }
}

// The phase a CSS animation or transition was last seen in, and its
// iteration, decide which events a new sample fires.
function cssEventsOf(animation) {
  const effect = animation._effectValue;
  if (!effect) return;
  const timing = effect._timing;
  const time = animation.currentTime;
  const sampled = sample({ ...timing, fill: 'both' }, time, animation._rate);
  const before = animation._seen ?? { phase: 'idle', iteration: null };
  const phase = time === null ? 'idle' : sampled.phase;
  const iteration = sampled.iteration;
  animation._seen = { phase, iteration };
  const start = Math.max(Math.min(-timing.delay, sampled.activeDuration), 0);
  const end = sampled.activeDuration;
  const fire = (type, elapsed) => cssEvent(animation, type, elapsed);
  if (animation._kind === 'transition') {
    const order = ['idle', 'before', 'active', 'after'];
    const from = order.indexOf(before.phase);
    const to = order.indexOf(phase);
    if (from === 0 && to >= 1) fire('transitionrun', start);
    if (from <= 1 && to >= 2) fire('transitionstart', start);
    if (from <= 2 && to === 3) fire('transitionend', end);
    return;
  }
  const wasActive = before.phase === 'active';
  if ((before.phase === 'idle' || before.phase === 'before') &&
      (phase === 'active' || phase === 'after')) {
    fire('animationstart', start);
  }
  if (wasActive && phase === 'active' && iteration !== before.iteration &&
      iteration !== null && before.iteration !== null) {
    const boundary = Math.max(iteration, before.iteration);
    fire('animationiteration', (boundary - timing.iterationStart) * timing.duration);
  }
  if (before.phase !== 'after' && phase === 'after') fire('animationend', end);
}

const kShorthands = {
  margin: ['margin-top', 'margin-right', 'margin-bottom', 'margin-left'],
  padding: ['padding-top', 'padding-right', 'padding-bottom', 'padding-left'],
  inset: ['top', 'right', 'bottom', 'left'],
  'border-color': ['border-top-color', 'border-right-color',
    'border-bottom-color', 'border-left-color'],
  'border-width': ['border-top-width', 'border-right-width',
    'border-bottom-width', 'border-left-width'],
  'border-radius': ['border-top-left-radius', 'border-top-right-radius',
    'border-bottom-right-radius', 'border-bottom-left-radius'],
  border: ['border-top-color', 'border-right-color', 'border-bottom-color',
    'border-left-color', 'border-top-width', 'border-right-width',
    'border-bottom-width', 'border-left-width'],
  background: ['background-color', 'background-position'],
  outline: ['outline-color', 'outline-width', 'outline-offset'],
  gap: ['row-gap', 'column-gap'],
  flex: ['flex-grow', 'flex-shrink', 'flex-basis'],
};
for (const side of ['top', 'right', 'bottom', 'left']) {
  kShorthands[`border-${side}`] = [`border-${side}-color`, `border-${side}-width`];
}

// Properties a `transition: all` looks at besides those the element's
// rules name.
const kAllProperties = ['opacity', 'color', 'background-color', 'width',
  'height', 'transform', 'top', 'left', 'right', 'bottom', 'visibility',
  'max-height', 'max-width', 'font-size', 'box-shadow', 'border-top-color',
  'border-right-color', 'border-bottom-color', 'border-left-color'];

// A computed value as the transitions compare it: an auto size stays auto.
function transitionValue(record, name) {
  if (name === 'width' || name === 'height') {
    const own = record.baseValue(name);
    return own;
  }
  return record.baseValue(name);
}

// The element's transition per property: { duration, delay, easing }.
function transitionSpecs(record) {
  const properties = splitTopLevel(record.get('transition-property') ?? 'all', ',');
  const durations = splitTopLevel(record.get('transition-duration') ?? '0s', ',');
  const delays = splitTopLevel(record.get('transition-delay') ?? '0s', ',');
  const easings = splitTopLevel(record.get('transition-timing-function') ?? 'ease', ',');
  const specs = new Map();
  let all = null;
  properties.forEach((property, i) => {
    const spec = {
      duration: Math.max(0, parseTime(durations[i % durations.length]) || 0),
      delay: parseTime(delays[i % delays.length]) || 0,
      easing: parseEasing(easings[i % easings.length])
        ? easings[i % easings.length] : 'ease',
    };
    const name = property.toLowerCase();
    if (name === 'none') return;
    if (name === 'all') {
      all = spec;
      // A later `all` covers what came before it.
      for (const key of specs.keys()) specs.set(key, spec);
      return;
    }
    for (const longhand of kShorthands[name] ?? [name]) specs.set(longhand, spec);
  });
  return { specs, all };
}

function startTransition(element, state, property, from, to, spec, factor = 1) {
  const effect = new KeyframeEffect(null, null, {
    duration: spec.duration * factor,
    delay: spec.delay < 0 ? spec.delay * factor : spec.delay,
    fill: 'backwards', easing: spec.easing });
  effect.target = element;
  effect._frames = [{ offset: 0, easing: 'linear', values: new Map([[property, from]]) },
    { offset: 1, easing: 'linear', values: new Map([[property, to]]) }];
  effect._computedFrames = true;
  const transition = new CSSTransition(null, null);
  transition._state = state;
  transition._kind = 'transition';
  transition._property = property;
  transition._from = from;
  transition._to = to;
  transition._factor = factor;
  transition._startValue = from;
  transition.effect = effect;
  transition._cancelElapsed = () => {
    const time = transition.currentTime;
    return time === null ? 0 : Math.max(0, time - effect._timing.delay);
  };
  transition._cancelled = (elapsed) => {
    if (transition._seen && transition._seen.phase !== 'idle' &&
        transition._seen.phase !== 'after') {
      cssEvent(transition, 'transitioncancel', elapsed);
    }
    transition._seen = { phase: 'idle', iteration: null };
  };
  transition.play();
  return transition;
}

function cancelTransition(element, map, property) {
  const running = map.get(property);
  if (!running) return;
  map.delete(property);
  running.cancel();
}

function updateTransitions(element, record, previous, state) {
  let map = transitionsOf.get(element);
  const declared = record.get('transition-duration');
  const hasAny = declared && /[1-9]/.test(declared + record.get('transition-delay'));
  if (!hasAny && !map) return;
  const { specs, all } = hasAny ? transitionSpecs(record) : { specs: new Map(), all: null };
  const candidates = new Set(specs.keys());
  if (all) {
    for (const name of kAllProperties) candidates.add(name);
    for (const name of record.own.keys()) candidates.add(name);
    if (previous) for (const name of previous.own.keys()) candidates.add(name);
  }
  if (map) for (const name of map.keys()) candidates.add(name);
  for (const property of candidates) {
    if (property.startsWith('--') || /^(transition|animation)/.test(property)) continue;
    const spec = specs.get(property) ?? all;
    const after = transitionValue(record, property);
    const running = map && map.get(property);
    if (running && running._to === after &&
        running.playState !== 'finished') {
      continue;
    }
    if (running && running.playState === 'finished') map.delete(property);
    const current = running && running.playState !== 'finished' ? running : null;
    if (!spec || spec.duration + spec.delay <= 0 ||
        spec.duration === 0 && !current) {
      if (current) cancelTransition(element, map, property);
      continue;
    }
    let before;
    if (current) {
      const values = new Map();
      current._effectValue.valuesAt(values, () => current._from, (n, v) => v);
      before = values.get(property) ?? current._from;
    } else if (previous) {
      before = transitionValue(previous, property);
    }
    if (before === undefined || after === undefined) continue;
    if (!current && before === after) continue;
    let factor = 1;
    if (current) {
      // Back to where it came from: the way back takes as long as the
      // way there took so far.
      if (after === current._startValue) {
        const sampled = sample(current._effectValue._timing, current.currentTime, 1);
        const progress = sampled.progress ?? 0;
        factor = Math.min(1, Math.max(0,
          Math.abs(progress * current._factor + 1 - current._factor)));
      }
      cancelTransition(element, map, property);
    }
    if (!interpolable(before, after)) continue;
    if (!map) transitionsOf.set(element, map = new Map());
    const made = startTransition(element, state, property, before, after, spec, factor);
    if (current && after === current._startValue) made._startValue = current._to;
    map.set(property, made);
  }
  if (map && map.size === 0) transitionsOf.delete(element);
}

// The @keyframes rule's frames as an effect's: [{ offset, easing, values }].
function cssKeyframes(rule, defaultEasing) {
  const frames = [];
  for (const keyframe of rule.cssRules) {
    const style = keyframe.style;
    const values = new Map();
    let easing = defaultEasing;
    for (let i = 0; i < style.length; i++) {
      const name = style.item(i);
      const value = style.getPropertyValue(name);
      if (name === 'animation-timing-function') {
        if (parseEasing(value)) easing = value;
        continue;
      }
      if (/^(animation|transition)/.test(name) || style.getPropertyPriority(name)) {
        continue;
      }
      values.set(name, value);
    }
    for (const key of String(keyframe.keyText).split(',')) {
      const text = key.trim().toLowerCase();
      const offset = text === 'from' ? 0 : text === 'to' ? 1 : parseFloat(text) / 100;
      if (!(offset >= 0 && offset <= 1)) continue;
      frames.push({ offset, easing, values });
    }
  }
  // Later keyframes of one offset win: stable by offset.
  frames.sort((a, b) => a.offset - b.offset);
  return frames;
}

function updateCssAnimations(element, record, state) {
  let map = cssAnimationsOf.get(element);
  const names = splitTopLevel(record.get('animation-name') ?? 'none', ',');
  if (!map && names.every((name) => name === 'none' || name === '')) return;
  const list = (name, fallback) =>
    splitTopLevel(record.get(name) ?? fallback, ',');
  const durations = list('animation-duration', '0s');
  const delays = list('animation-delay', '0s');
  const easings = list('animation-timing-function', 'ease');
  const counts = list('animation-iteration-count', '1');
  const directions = list('animation-direction', 'normal');
  const fills = list('animation-fill-mode', 'none');
  const playStates = list('animation-play-state', 'running');
  const seen = new Set();
  const occurrences = new Map();
  names.forEach((rawName, i) => {
    const name = rawName.replace(/^["']|["']$/g, '');
    if (name === 'none' || name === '') return;
    const rule = documentKeyframes(element.ownerDocument, name);
    if (!rule) return;
    const n = occurrences.get(name) ?? 0;
    occurrences.set(name, n + 1);
    const key = `${name}\n${n}`;
    seen.add(key);
    const at = (values) => values[i % values.length];
    const count = at(counts).toLowerCase();
    const easing = parseEasing(at(easings)) ? at(easings) : 'ease';
    const timing = {
      duration: Math.max(0, parseTime(at(durations)) || 0),
      delay: parseTime(at(delays)) || 0,
      iterations: count === 'infinite' ? Infinity : Math.max(0, Number(count) || 0),
      direction: at(directions).toLowerCase(),
      fill: at(fills).toLowerCase(),
      easing: 'linear', endDelay: 0, iterationStart: 0,
    };
    if (!['normal', 'reverse', 'alternate', 'alternate-reverse'].includes(timing.direction)) {
      timing.direction = 'normal';
    }
    if (!['none', 'forwards', 'backwards', 'both'].includes(timing.fill)) timing.fill = 'none';
    const frames = cssKeyframes(rule, easing);
    const paused = at(playStates).toLowerCase() === 'paused';
    let animation = map && map.get(key);
    if (!animation) {
      const effect = new KeyframeEffect(null, null, {});
      effect.target = element;
      animation = new CSSAnimation(null, null);
      animation._state = state;
      animation._kind = 'animation';
      animation._name = name;
      animation.effect = effect;
      animation._cancelElapsed = () => {
        const time = animation.currentTime;
        return time === null ? 0 : Math.max(0, time - animation._effectValue._timing.delay);
      };
      animation._cancelled = (elapsed) => {
        if (animation._seen && animation._seen.phase !== 'idle') {
          cssEvent(animation, 'animationcancel', elapsed);
        }
        animation._seen = { phase: 'idle', iteration: null };
      };
      if (!map) cssAnimationsOf.set(element, map = new Map());
      map.set(key, animation);
      animation._effectValue._timing = timing;
      animation._effectValue._frames = frames;
      animation._cssPaused = paused;
      animation.play();
      if (paused) animation.pause();
    } else {
      animation._effectValue._timing = timing;
      animation._effectValue._frames = frames;
      if (paused !== animation._cssPaused) {
        animation._cssPaused = paused;
        if (paused) animation.pause();
        else animation.play();
      }
      animation.changed();
    }
    animation._order = i;
  });
  if (map) {
    for (const [key, animation] of [...map]) {
      if (seen.has(key)) continue;
      map.delete(key);
      animation.cancel();
    }
    if (map.size === 0) cssAnimationsOf.delete(element);
  }
}

function cancelAllOf(element) {
  for (const table of [transitionsOf, cssAnimationsOf]) {
    const map = table.get(element);
    if (!map) continue;
    table.delete(element);
    for (const animation of map.values()) animation.cancel();
  }
}

let updating = false;

// Whether `record`'s element or an ancestor is `display: none`.
function undisplayed(record) {
  for (let up = record; up; up = up.parent) {
    if (up.get('display') === 'none') return true;
  }
  return false;
}

// Whether `element` can have CSS transitions or animations now or had
// some: only these take part in style updates.
const takesPart = (element) => transitionsOf.has(element) ||
  cssAnimationsOf.has(element) || mayDeclareAnimation(element);

// Updates one element of a style update.
// Only elements whose style may have changed since their last update are
// compared again (those under a changed element, or all after a change of
// the rules).
function updateElement(element, state, generation) {
  const known = lastRecords.get(element);
  if (known && known.generation === generation) return;
  if (known && !restyledSince(element, known.mark)) {
    known.generation = generation;
    return;
  }
  if (!takesPart(element)) {
    lastRecords.set(element, { record: null, generation,
      mark: styleMark(element.ownerDocument) });
    return;
  }
  const record = styleRecordOf(element);
  if (!record) return;
  // Taken once the record (and the rules it was made with) stand.
  const mark = styleMark(element.ownerDocument);
  if (undisplayed(record)) {
    lastRecords.set(element, { record: null, generation, mark });
    cancelAllOf(element);
    return;
  }
  const previous = known ? known.record : null;
  updateCssAnimations(element, record, state);
  updateTransitions(element, record, previous, state);
  lastRecords.set(element, { record, generation, mark });
}

// The style change step: what changed since the last one starts, changes
// or cancels the elements' transitions and CSS animations. A read of one
// element's style (`only`) updates that element alone.
function updateStyles(document, only = null) {
  const state = stateOfDocument(document);
  if (!state || updating) return;
  const generation = styleGeneration();
  if (state.generation === generation) return;
  // Nothing the realm read declares one: nothing to start.
  if (!anyAnimationDeclared() && !state.animations.size) return;
  if (only) {
    if (!state.animations.size && !documentMayAnimate(document)) return;
    updating = true;
    try {
      updateElement(only, state, generation);
    } finally {
      updating = false;
    }
    return;
  }
  if (!documentMayAnimate(document) && !state.animations.size &&
      !state.tracked) {
    state.generation = generation;
    return;
  }
  updating = true;
  try {
    state.tracked = true;
    for (const element of document.querySelectorAll('*')) {
      updateElement(element, state, generation);
    }
    // Animations of elements that left the document end with them.
    for (const animation of [...state.animations]) {
      const target = animation._effectValue && animation._effectValue.target;
      if (target && !target.isConnected && animation._kind !== 'script') {
        cancelAllOf(target);
      }
    }
  } finally {
    updating = false;
    // Changes its events' listeners made are for the next update.
    state.generation = generation;
  }
}

// A finished animation that holds no value leaves its element; a finished
// transition leaves its property.
function forgetFinished(animation) {
  const effect = animation._effectValue;
  const target = effect && effect.target;
  if (!target) return;
  const fill = effect._timing.fill;
  if (fill === 'forwards' || fill === 'both') return;
  const set = elementAnimations.get(target);
  if (set) set.delete(animation);
  const map = transitionsOf.get(target);
  if (animation._kind === 'transition' && map &&
      map.get(animation._property) === animation) {
    map.delete(animation._property);
    if (map.size === 0) transitionsOf.delete(target);
  }
}

// ---------------------------------------------------------------------------
// The host's side.

// `ask()` asks the host for the next animation frame of `window`.
export function watchAnimationFrames(window, ask) {
  const state = stateOf(window);
  state.ask = typeof ask === 'function' ? ask : null;
  if (!changesWatched) {
    changesWatched = true;
    watchChanges('animations', frameForChanges);
  }
  watchedWindows.add(new WeakRef(window));
  // The first frame takes the styles later changes start transitions from.
  if (window.document) noteDocumentAnimations(window.document);
  if (state.animations.size || anyAnimationDeclared()) askFrame(state);
}

// An animation frame of `window` at `time` (its document's clock): styles
// are updated, pending animations start, and events fire.
export function runAnimationFrame(window, time) {
  const state = stateOf(window);
  state.asked = false;
  state.time = Number(time);
  const document = window.document;
  if (document) updateStyles(document);
  // Only running animations move values with time.
  if (state.animations.size) restyleAnimated();
  for (const animation of [...state.animations]) {
    if (animation._pendingTask) animation.commitPending(state.time);
    animation.updateFinished(false);
    if (animation._kind !== 'script') cssEventsOf(animation);
    const playState = animation.playState;
    if (playState !== 'running' && !animation._pendingTask) {
      state.animations.delete(animation);
      if (playState === 'finished') forgetFinished(animation);
    }
  }
  dispatchQueued(state);
  if (state.animations.size || state.events.length) askFrame(state);
  else state.time = null;
}

// A change to the realm's documents: a style update is due at the next
// frame for each document that may animate.
const watchedWindows = new Set();
let changesWatched = false;
function frameForChanges() {
  for (const ref of [...watchedWindows]) {
    const window = ref.deref();
    if (!window) {
      watchedWindows.delete(ref);
      continue;
    }
    const state = states.get(window);
    const document = window.document;
    if (!state || !document || !state.ask) continue;
    if (state.tracked || state.animations.size || anyAnimationDeclared()) {
      askFrame(state);
    }
  }
}

// ---------------------------------------------------------------------------
// What style.js and layout.js ask.

// The animated computed values of `element` over `underlying(name)`, in
// composite order; null when none applies.
hooks.animatedValues = (element, underlying, compute) => {
  const set = elementAnimations.get(element);
  if (!set || set.size === 0) return null;
  const applied = [...set].filter((animation) =>
    animation._effectValue && animation._effectValue.target === element &&
    animation.currentTime !== null);
  if (applied.length === 0) return null;
  applied.sort((a, b) => kCssOrder[a._kind] - kCssOrder[b._kind] || a._order - b._order);
  const out = new Map();
  // Transitions stand above animations in the cascade: last.
  for (const animation of [...applied.filter((a) => a._kind !== 'transition'),
    ...applied.filter((a) => a._kind === 'transition')]) {
    const effect = animation._effectValue;
    effect.valuesAt(out, underlying,
      effect._computedFrames ? (name, value) => value : compute);
  }
  return out.size ? out : null;
};

// The style update a style read (of `element`) or a layout waits for.
hooks.styleUpdate = (document, element) => updateStyles(document, element ?? null);

// The declarations of `element`'s animated values for the paint, over
// every other declaration of the element (those of its rules whose var()
// the layout takes from computed style are important too).
hooks.animatedDeclarations = (element) => {
  const set = elementAnimations.get(element);
  if (!set || set.size === 0) return '';
  const view = element.ownerDocument && element.ownerDocument.defaultView;
  if (!view) return '';
  const record = styleRecordOf(element);
  if (!record || !record.base) return '';
  let out = '';
  for (const name of record.base.keys()) {
    out += `${name}:${record.get(name)} !important;`;
  }
  return out;
};

// ---------------------------------------------------------------------------
// The script interfaces on elements and documents.

function relevantAnimations(element) {
  const set = elementAnimations.get(element);
  if (!set) return [];
  const found = [...set].filter((animation) => {
    if (!animation._effectValue || animation._effectValue.target !== element) return false;
    const state = animation.playState;
    if (state === 'idle') return false;
    if (state !== 'finished') return true;
    const fill = animation._effectValue._timing.fill;
    return fill === 'forwards' || fill === 'both';
  });
  return found.sort((a, b) => kCssOrder[a._kind] - kCssOrder[b._kind] ||
    a._order - b._order);
}

export function installAnimations(Element, Document) {
  Object.defineProperties(Element.prototype, {
    animate: {
      value(keyframes, options) {
        const effect = new KeyframeEffect(this, keyframes,
          options && typeof options === 'object' ? options : options);
        effect.target = this;
        const state = stateOfDocument(this.ownerDocument);
        const animation = new Animation(null, null);
        animation._state = state;
        animation.effect = effect;
        if (options && typeof options === 'object' && options.id !== undefined) {
          animation.id = options.id;
        }
        if (state) animation.play();
        return animation;
      },
      writable: true, configurable: true, enumerable: true,
    },
    getAnimations: {
      value() {
        const document = this.ownerDocument;
        if (document) updateStyles(document);
        return relevantAnimations(this);
      },
      writable: true, configurable: true, enumerable: true,
    },
  });
  Object.defineProperties(Document.prototype, {
    getAnimations: {
      value() {
        updateStyles(this);
        const all = [];
        for (const element of this.querySelectorAll('*')) {
          all.push(...relevantAnimations(element));
        }
        return all;
      },
      writable: true, configurable: true, enumerable: true,
    },
    timeline: {
      get() {
        const state = stateOfDocument(this);
        return state ? timelineOf(state) : null;
      },
      configurable: true, enumerable: true,
    },
  });
}

// An `Animation` built by a world's `new Animation(effect, timeline)` in
// `document`.
export function makeAnimation(document, args) {
  const [effect = null, timeline] = args;
  const animation = new Animation(effect, timeline === undefined ? null : timeline);
  const state = timeline && timelineStates.get(timeline)
    ? timelineStates.get(timeline)
    : timeline === null ? null : stateOfDocument(document);
  animation._state = state;
  return animation;
}

export const animationInterfaces = [
  ['AnimationEvent', AnimationEvent, 1],
  ['TransitionEvent', TransitionEvent, 1],
  ['AnimationPlaybackEvent', AnimationPlaybackEvent, 1],
  ['AnimationTimeline', AnimationTimeline, 0],
  ['DocumentTimeline', DocumentTimeline, 0],
  ['AnimationEffect', AnimationEffect, 0],
  ['KeyframeEffect', KeyframeEffect, 1],
  ['Animation', Animation, 1],
  ['CSSAnimation', CSSAnimation, 0],
  ['CSSTransition', CSSTransition, 0],
];
