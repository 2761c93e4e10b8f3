// The document's mutation observers, in the library's place (build.mjs
// points its module here): records of the standard's three kinds, each
// for the observers registered on the target or, with `subtree`, on an
// ancestor; `characterData` records for text changes (the library gave a
// removal), the parent as a child-list record's target with the siblings
// around the change, old values where asked, the options' checks, and
// one delivery step for all observers in the order they were made.
import { MUTATION_OBSERVER } from './node_modules/linkedom/esm/shared/symbols.js';
import { hooks } from './hooks.js';

let made = 0;
const pending = new Set();
let scheduled = false;

function deliver() {
  scheduled = false;
  const observers = [...pending].sort((a, b) => a.order - b.order);
  pending.clear();
  for (const observer of observers) {
    observer.transient.clear();
    const records = observer.records.splice(0);
    if (records.length === 0) continue;
    try {
      observer.callback.call(observer.self, records, observer.self);
    } catch (error) {
      // As a listener's error: reported, the other observers still run.
      Promise.reject(error);
    }
  }
}

function queue(state, record) {
  state.records.push(record);
  pending.add(state);
  if (!scheduled) {
    scheduled = true;
    Promise.resolve().then(deliver);
  }
}

const record = (type, target, fields) => ({
  type,
  target,
  addedNodes: [],
  removedNodes: [],
  previousSibling: null,
  nextSibling: null,
  attributeName: null,
  attributeNamespace: null,
  oldValue: null,
  ...fields,
});

// Calls `reach(state, options)` once per observer interested in a change
// of `target`, with the options that decided it (any asking for the old
// value wins).
function eachInterested(target, kind, attributeName, reach) {
  const document = target.ownerDocument || target;
  const registry = document && document[MUTATION_OBSERVER];
  if (!registry || !registry.active || !registry.states) return;
  const ancestors = new Set();
  for (let node = target; node; node = node.parentNode) ancestors.add(node);
  for (const state of registry.states) {
    let chosen = null;
    for (const [node, options] of [...state.nodes, ...state.transient]) {
      if (!ancestors.has(node)) continue;
      if (node !== target && !options.subtree) continue;
      if (!options[kind]) continue;
      if (kind === 'attributes' && options.attributeFilter &&
          !options.attributeFilter.includes(attributeName)) continue;
      const old = kind === 'attributes' ? options.attributeOldValue
        : options.characterDataOldValue;
      if (!chosen || old) chosen = options;
    }
    if (chosen) reach(state, chosen);
  }
}

// The siblings a node had just before it left its parent.
let leaving = null;
export function noteRemoval(node) {
  leaving = { node, previousSibling: node.previousSibling,
    nextSibling: node.nextSibling };
}

// A node removed from `parent` stays observed, until the next delivery,
// by the observers watching the subtree it left.
function keepWatching(node, parent) {
  const document = parent.ownerDocument || parent;
  const registry = document && document[MUTATION_OBSERVER];
  if (!registry || !registry.active || !registry.states) return;
  const ancestors = new Set();
  for (let at = parent; at; at = at.parentNode) ancestors.add(at);
  for (const state of registry.states) {
    for (const [at, options] of [...state.nodes, ...state.transient]) {
      if (options.subtree && ancestors.has(at) && at !== node) {
        if (!state.transient.has(node)) state.transient.set(node, options);
        break;
      }
    }
  }
}

// An insertion (`parentNode` null: the node is in place) or a removal
// (the node has left `parentNode`).
export const moCallback = (element, parentNode) => {
  if (hooks.slots) hooks.slots(element, parentNode);
  if (hooks.mutated) hooks.mutated(element, parentNode);
  const removed = !!parentNode;
  const parent = parentNode || element.parentNode;
  const around = removed && leaving && leaving.node === element ? leaving : null;
  if (removed) leaving = null;
  if (!parent) return;
  if (removed) keepWatching(element, parent);
  eachInterested(parent, 'childList', null, (state) => queue(state,
    record('childList', parent, removed ? {
      removedNodes: [element],
      previousSibling: around ? around.previousSibling : null,
      nextSibling: around ? around.nextSibling : null,
    } : {
      addedNodes: [element],
      previousSibling: element.previousSibling,
      nextSibling: element.nextSibling,
    })));
};

// A text, comment or processing instruction node given new data.
export function characterDataChanged(node, oldValue) {
  if (hooks.slots) hooks.slots(node, node.parentNode);
  if (hooks.mutated) hooks.mutated(node, node.parentNode);
  eachInterested(node, 'characterData', null, (state, options) =>
    queue(state, record('characterData', node, {
      oldValue: options.characterDataOldValue ? oldValue : null })));
}

export const attributeChangedCallback = (element, attributeName, oldValue) => {
  eachInterested(element, 'attributes', attributeName, (state, options) =>
    queue(state, record('attributes', element, { attributeName,
      oldValue: options.attributeOldValue ? oldValue ?? null : null })));
};

const typeError = (text) =>
  new TypeError(`Failed to execute 'observe' on 'MutationObserver': ${text}`);

function checkedOptions(given) {
  const options = { ...Object(given) };
  for (const name of ['childList', 'subtree', 'attributes', 'characterData',
    'attributeOldValue', 'characterDataOldValue']) {
    if (options[name] !== undefined) options[name] = !!options[name];
  }
  if (options.attributeFilter !== undefined && options.attributeFilter !== null) {
    options.attributeFilter = Array.from(options.attributeFilter, String);
  } else {
    options.attributeFilter = null;
  }
  if (options.attributes === undefined &&
      (options.attributeOldValue !== undefined || options.attributeFilter)) {
    options.attributes = true;
  }
  if (options.characterData === undefined &&
      options.characterDataOldValue !== undefined) {
    options.characterData = true;
  }
  if (!options.childList && !options.attributes && !options.characterData) {
    throw typeError("The options object must set at least one of " +
      "'attributes', 'characterData', or 'childList' to true.");
  }
  if (options.attributeOldValue && !options.attributes) {
    throw typeError("The options object may only set 'attributeOldValue' " +
      "to true when 'attributes' is true or not present.");
  }
  if (options.attributeFilter && !options.attributes) {
    throw typeError("The options object may only set 'attributeFilter' " +
      "when 'attributes' is true or not present.");
  }
  if (options.characterDataOldValue && !options.characterData) {
    throw typeError("The options object may only set " +
      "'characterDataOldValue' to true when 'characterData' is true or " +
      'not present.');
  }
  return options;
}

// The registry of the document a target belongs to: whether any observer
// is registered there, and the observers (an observer may watch nodes of
// several documents).
function registryOf(document) {
  const registry = document[MUTATION_OBSERVER];
  if (!registry.states) registry.states = new Set();
  return registry;
}

// What the library's document keeps under its observer symbol; its class
// is made once per document.
export class MutationObserverClass {
  constructor(ownerDocument) {
    const before = ownerDocument[MUTATION_OBSERVER];
    this.active = !!before.active;
    this.states = before.states || new Set();
    const states = new WeakMap();
    this.class = class MutationObserver {
      constructor(callback) {
        states.set(this, { callback, self: this, order: made++,
          nodes: new Map(), transient: new Map(), records: [],
          documents: new Set() });
      }

      observe(target, options) {
        if (!target || typeof target.nodeType !== 'number') {
          throw typeError("parameter 1 is not of type 'Node'.");
        }
        const state = states.get(this);
        state.nodes.set(target, checkedOptions(options));
        const document = target.ownerDocument || target;
        const registry = registryOf(document);
        registry.states.add(state);
        registry.active = true;
        state.documents.add(document);
      }

      disconnect() {
        const state = states.get(this);
        state.nodes.clear();
        state.transient.clear();
        state.records.length = 0;
        for (const document of state.documents) {
          const registry = registryOf(document);
          registry.states.delete(state);
          registry.active = registry.states.size > 0;
        }
        state.documents.clear();
      }

      takeRecords() { return states.get(this).records.splice(0); }
    };
  }
}
