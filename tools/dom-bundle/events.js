// Event dispatch as a browser does it, in place of the library's simpler
// one: the event path (from the window down to the target and back up),
// capturing and bubbling listeners, the listener options (`capture`,
// `once`, `passive`, `signal`), `stopPropagation` and
// `stopImmediatePropagation`, `composedPath()` and the storage event.
//
// Every world's listener here is the host's hidden callback of the world's
// function (one per function and world), so a listener is known again by
// identity when it is removed.
import { Event, EventTarget } from 'linkedom';
import { hooks } from './hooks.js';
import { anyShadowRoots, assignedSlotOf, shadowRootOf } from './slots.js';

const listenerMaps = new WeakMap();
const kPath = Symbol('path');
const kCurrentTarget = Symbol('currentTarget');
const kComposed = Symbol('composed');
const kPassive = Symbol('passive');
const kDispatching = Symbol('dispatching');

// On a listener the realm made for a world's function (a handler
// property's): that function, whose world the listener is of.
export const listenerOwner = Symbol('listenerOwner');

// Events a listener on the window, the document or its root or body is
// passive for unless it says otherwise: scrolling never waits on them.
const kPassiveByDefault = new Set(['touchstart', 'touchmove', 'wheel',
  'mousewheel']);

function flatten(options) {
  if (options === null || typeof options !== 'object') {
    return { capture: !!options, once: false, passive: null, signal: null };
  }
  return {
    capture: !!options.capture,
    once: !!options.once,
    passive: options.passive === undefined ? null : !!options.passive,
    signal: options.signal ?? null,
  };
}

function listenersOf(target, type, make) {
  let byType = listenerMaps.get(target);
  if (!byType) {
    if (!make) return null;
    listenerMaps.set(target, byType = new Map());
  }
  let list = byType.get(type);
  if (!list && make) byType.set(type, list = []);
  return list || null;
}

function isRootOfDocument(target) {
  if (target && target.nodeType === 9) return true;
  const document = target && target.ownerDocument;
  if (!document) return !!(target && target.document && !target.nodeType);
  return target === document.documentElement || target === document.body;
}

function removeRecord(target, type, record) {
  record.removed = true;
  const list = listenersOf(target, type, false);
  if (!list) return;
  const index = list.indexOf(record);
  if (index >= 0) list.splice(index, 1);
}

EventTarget.prototype.addEventListener = function (type, callback, options) {
  if (callback === null || callback === undefined) return;
  if (typeof callback !== 'function' && typeof callback !== 'object') return;
  type = String(type);
  if (hooks.listenerAdding) hooks.listenerAdding(this, type);
  const { capture, once, passive, signal } = flatten(options);
  if (signal && signal.aborted) return;
  const list = listenersOf(this, type, true);
  if (list.some((r) => r.callback === callback && r.capture === capture)) {
    return;
  }
  const record = {
    callback, capture, once, removed: false,
    passive: passive ?? (kPassiveByDefault.has(type) && isRootOfDocument(this)),
  };
  list.push(record);
  if (signal && typeof signal.addEventListener === 'function') {
    signal.addEventListener('abort', () => removeRecord(this, type, record),
      { once: true });
  }
};

EventTarget.prototype.removeEventListener = function (type, callback,
  options) {
  const { capture } = flatten(options);
  const list = listenersOf(this, String(type), false);
  if (!list) return;
  const record = list.find((r) => r.callback === callback &&
    r.capture === capture);
  if (record) removeRecord(this, String(type), record);
};

// The targets an event at `target` passes, nearest first, each with the
// target its listeners see (the host once the event leaves a shadow tree).
// A node a slot shows passes the slot and its tree on the way to its host.
function pathOf(target, event) {
  const path = [];
  const shadows = anyShadowRoots();
  const targetRoot = shadows && typeof target.getRootNode === 'function'
    ? target.getRootNode() : null;
  let seenAs = target;
  for (let node = target; node;) {
    path.push({ node, target: shadows ? retarget(target, node) : seenAs });
    let parent = typeof node._getParent === 'function' ? node._getParent()
      : null;
    const slot = shadows && parent && parent.nodeType === 1 &&
      shadowRootOf(parent) ? assignedSlotOf(node) : null;
    if (slot) parent = slot;
    if (!parent && node.nodeType === 11 && node.host) {
      if (!event.composed && node === targetRoot) break;
      parent = node.host;
      seenAs = node.host;
    }
    node = parent;
  }
  return path;
}

// `node` as listeners at `at` see it (or as `at`, a document or a shadow
// root, answers it): the host of each shadow tree it is in that does not
// hold `at`.
export function retarget(node, at) {
  const holds = (root) => {
    for (let up = at; up; up = up.parentNode || up.host) {
      if (up === root) return true;
    }
    return false;
  };
  for (let seen = node; seen;) {
    const root = typeof seen.getRootNode === 'function' ? seen.getRootNode()
      : null;
    if (!root || root.nodeType !== 11 || !root.host || holds(root)) return seen;
    seen = root.host;
  }
  return node;
}

// Runs the listeners at one entry of the path: the capturing ones or the
// others, as `phase` says; at the target both kinds see AT_TARGET.
function invoke(event, entry, phase, atTarget, filter) {
  const list = listenersOf(entry.node, event.type, false);
  if (!list) return;
  event.target = entry.target;
  event[kCurrentTarget] = entry.node;
  event.eventPhase = atTarget ? Event.AT_TARGET : phase;
  // Listeners added while the event is at this target wait for the next.
  for (const record of [...list]) {
    if (record.removed) continue;
    if (phase === Event.CAPTURING_PHASE && !record.capture) continue;
    if (phase === Event.BUBBLING_PHASE && record.capture) continue;
    if (filter && !filter(record.callback[listenerOwner] ?? record.callback)) {
      continue;
    }
    if (record.once) removeRecord(entry.node, event.type, record);
    event[kPassive] = record.passive;
    try {
      // A world's listener reports its own exceptions; a realm one's
      // (an abort signal's, say) must not stop the others.
      if (typeof record.callback === 'function') {
        record.callback.call(entry.node, event);
      } else if (typeof record.callback.handleEvent === 'function') {
        record.callback.handleEvent(event);
      }
    } catch {
      // Nothing to report to: no page script ran.
    }
    event[kPassive] = false;
    if (event._stopImmediatePropagationFlag) return;
  }
}

// Dispatches `event` at `target`; with `filter`, only the listeners it
// answers true for hear it (a world's own, for an event made per world).
export function dispatchAt(target, event, filter) {
  if (event[kDispatching]) {
    const error = new Error("Failed to execute 'dispatchEvent' on " +
      "'EventTarget': The event is already being dispatched.");
    error.name = 'InvalidStateError';
    throw error;
  }
  event[kDispatching] = true;
  const path = pathOf(target, event);
  event[kPath] = path;
  event.cancelBubble = false;
  event._stopImmediatePropagationFlag = false;
  const stopped = () => event.cancelBubble;
  for (let i = path.length - 1; i > 0 && !stopped(); i--) {
    invoke(event, path[i], Event.CAPTURING_PHASE, false, filter);
  }
  // At the target its non-capturing listeners follow the capturing ones.
  if (!stopped()) {
    invoke(event, path[0], Event.CAPTURING_PHASE, true, filter);
  }
  if (!stopped()) {
    invoke(event, path[0], Event.BUBBLING_PHASE, true, filter);
  }
  if (event.bubbles) {
    for (let i = 1; i < path.length && !stopped(); i++) {
      invoke(event, path[i], Event.BUBBLING_PHASE, false, filter);
    }
  }
  // Out of a shadow tree, the event keeps no target inside it.
  event.target = path.every((entry) => entry.target === target) ? target
    : null;
  event.eventPhase = Event.NONE;
  event[kCurrentTarget] = null;
  event[kPath] = null;
  event[kDispatching] = false;
  event._stopImmediatePropagationFlag = false;
  return !event.defaultPrevented;
}

EventTarget.prototype.dispatchEvent = function (event) {
  if (!(event instanceof Event)) {
    throw new TypeError("Failed to execute 'dispatchEvent' on " +
      "'EventTarget': parameter 1 is not of type 'Event'.");
  }
  return dispatchAt(this, event, null);
};

Object.defineProperties(Event.prototype, {
  currentTarget: {
    get() { return this[kCurrentTarget] ?? null; },
    set(value) { this[kCurrentTarget] = value; },
    configurable: true,
  },
  // Set from the init dictionary by the library's constructor.
  composed: {
    get() { return this[kComposed] === true; },
    set(value) { this[kComposed] = !!value; },
    configurable: true,
  },
  composedPath: {
    value() {
      const path = this[kPath];
      return path ? path.map((entry) => entry.node) : [];
    },
    configurable: true,
    writable: true,
  },
  preventDefault: {
    value() {
      if (this.cancelable && !this[kPassive]) this.defaultPrevented = true;
    },
    configurable: true,
    writable: true,
  },
  stopPropagation: {
    value() { this.cancelBubble = true; },
    configurable: true,
    writable: true,
  },
  stopImmediatePropagation: {
    value() {
      this.cancelBubble = true;
      this._stopImmediatePropagationFlag = true;
    },
    configurable: true,
    writable: true,
  },
});

export class StorageEvent extends Event {
  constructor(type, init = {}) {
    super(type, init);
    this.key = init.key ?? null;
    this.oldValue = init.oldValue ?? null;
    this.newValue = init.newValue ?? null;
    this.url = String(init.url ?? '');
    // A page's own area comes back to it as itself. The host puts the
    // area of the events it sends on each world's own event object.
    this[kStorageArea] = init.storageArea ?? null;
  }
  get storageArea() { return this[kStorageArea]; }
}
const kStorageArea = Symbol('storageArea');
