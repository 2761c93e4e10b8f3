// A shadow tree's slots as the standard gives them: the host's children a
// slot is assigned (by their `slot` attribute, the unnamed slot taking the
// rest, or by the slot's `assign()` in a root made with
// `slotAssignment: 'manual'`), its fallback content only when flattening;
// `slotchange` at a slot whose assigned nodes changed.
import { Element, Event, HTMLSlotElement, ShadowRoot, Text } from 'linkedom';
import { hooks } from './hooks.js';
import { documentChangeCount } from './changes.js';

// Every shadow root made, by its host (closed ones too).
const rootOfHost = new WeakMap();

// The shadow root of `host`, open or closed; null without one.
export function shadowRootOf(host) {
  return rootOfHost.get(host) || null;
}
const manualRoots = new WeakSet();
// Manual assignment: a node's slot, and a slot's nodes in assign() order.
const manualSlotOf = new WeakMap();
const manualNodesOf = new WeakMap();

function slotNameOf(node) {
  if (node.nodeType === 1) return node.getAttribute('slot') || '';
  return node.nodeType === 3 ? '' : null;
}

function assigned(slot) {
  const root = slot.getRootNode();
  const host = root && root.nodeType === 11 ? root.host : null;
  if (!host) return [];
  if (manualRoots.has(root)) {
    return (manualNodesOf.get(slot) || []).filter((node) =>
      node.parentNode === host && manualSlotOf.get(node) === slot);
  }
  const name = slot.getAttribute('name') || '';
  // The first slot of a name in the tree takes the nodes.
  const first = [...root.querySelectorAll('slot')]
    .find((other) => (other.getAttribute('name') || '') === name);
  if (first !== slot) return [];
  return [...host.childNodes].filter((node) => slotNameOf(node) === name);
}

function flattened(slot) {
  const nodes = assigned(slot);
  const list = nodes.length ? nodes : [...slot.childNodes];
  const out = [];
  for (const node of list) {
    if (node.nodeType === 1 && node.localName === 'slot' &&
        node.getRootNode().nodeType === 11) {
      out.push(...flattened(node));
    } else {
      out.push(node);
    }
  }
  return out;
}

Object.defineProperties(HTMLSlotElement.prototype, {
  // Reflects its attribute as a string: "" when absent.
  name: {
    get() { return this.getAttribute('name') || ''; },
    set(value) { this.setAttribute('name', value); },
    configurable: true,
    enumerable: true,
  },
  assignedNodes: {
    value(options) {
      return options && options.flatten ? flattened(this) : assigned(this);
    },
    configurable: true,
    writable: true,
  },
  assignedElements: {
    value(options) {
      return this.assignedNodes(options).filter((node) => node.nodeType === 1);
    },
    configurable: true,
    writable: true,
  },
});

// The slot a host's child is assigned to, closed roots too; null when it
// is no host's child or no slot takes it.
export function assignedSlotOf(node) {
  const host = node && node.parentNode;
  const root = host && rootOfHost.get(host);
  if (!root) return null;
  for (const slot of root.querySelectorAll('slot')) {
    if (assigned(slot).includes(node)) return slot;
  }
  return null;
}

// What a slot shows in the flat tree: its assigned nodes, else its own
// children (its fallback content).
export function slotContent(slot) {
  const nodes = assigned(slot);
  return nodes.length ? nodes : [...slot.childNodes];
}

// Whether any shadow root was made in this realm.
export const anyShadowRoots = () => anyRoots;

// The shadow roots of `document`'s hosts and of theirs, in tree order;
// the same list while the document does not change.
const rootsIn = new WeakMap();
export function shadowRootsIn(document) {
  if (!anyRoots) return [];
  const count = documentChangeCount();
  const known = rootsIn.get(document);
  if (known && known.count === count) return known.roots;
  const out = [];
  const look = (node) => {
    for (const element of node.querySelectorAll('*')) {
      const root = rootOfHost.get(element);
      if (root) {
        out.push(root);
        look(root);
      }
    }
  };
  look(document);
  rootsIn.set(document, { count, roots: out });
  return out;
}

// The slot a host's child is assigned to, only through an open root.
const assignedSlot = {
  get() {
    const host = this.parentNode;
    const root = host && rootOfHost.get(host);
    if (!root || host.shadowRoot !== root) return null;
    for (const slot of root.querySelectorAll('slot')) {
      if (assigned(slot).includes(this)) return slot;
    }
    return null;
  },
  configurable: true,
  enumerable: true,
};
Object.defineProperty(Element.prototype, 'assignedSlot', assignedSlot);
Object.defineProperty(Text.prototype, 'assignedSlot', assignedSlot);

// The roots whose slots may have changed since the last look, and what
// each slot of them was assigned then.
const dirtyRoots = new Set();
const fallbackChanged = new Set();
const lastAssigned = new WeakMap();
const slotsOfRoot = new WeakMap();
let anyRoots = false;
let scheduled = false;

const rootOf = (node) => {
  const root = node && node.getRootNode();
  return root && root.nodeType === 11 && rootOfHost.get(root.host) === root
    ? root : null;
};
const isSlot = (node) => node && node.nodeType === 1 &&
  node.localName === 'slot';
const sameList = (a, b) => a.length === b.length &&
  a.every((node, i) => node === b[i]);

function look() {
  scheduled = false;
  const changed = [];
  const note = (slot) => {
    if (!changed.includes(slot)) changed.push(slot);
  };
  for (const root of dirtyRoots) {
    const slots = [...root.querySelectorAll('slot')];
    for (const slot of slots) {
      const now = assigned(slot);
      if (!sameList(now, lastAssigned.get(slot) || [])) note(slot);
      lastAssigned.set(slot, now);
    }
    // A slot taken out of the tree had its nodes taken from it.
    for (const slot of slotsOfRoot.get(root) || []) {
      if (!slots.includes(slot) && (lastAssigned.get(slot) || []).length) {
        note(slot);
        lastAssigned.set(slot, []);
      }
    }
    slotsOfRoot.set(root, slots);
  }
  dirtyRoots.clear();
  for (const slot of fallbackChanged) {
    if (!(lastAssigned.get(slot) || []).length && rootOf(slot)) note(slot);
  }
  fallbackChanged.clear();
  for (const slot of changed) {
    slot.dispatchEvent(new Event('slotchange', { bubbles: true }));
  }
}

function touch(root) {
  dirtyRoots.add(root);
  if (scheduled) return;
  scheduled = true;
  Promise.resolve().then(look);
}

// A node put in or taken out of `parent` (insertions give none: the
// node's parent is it), or an attribute of an element changed.
function treeChanged(node, parent, name) {
  if (!anyRoots) return;
  const at = parent || node.parentNode;
  if (name === undefined) {
    if (!at) return;
    const hostRoot = rootOfHost.get(at);
    if (hostRoot) touch(hostRoot);
    const root = rootOf(at);
    if (root) {
      if (isSlot(node) || (node.nodeType === 1 && node.querySelector('slot'))) {
        touch(root);
      }
      if (isSlot(at)) {
        fallbackChanged.add(at);
        touch(root);
      }
    }
    return;
  }
  if (name === 'slot' && node.parentNode) {
    const hostRoot = rootOfHost.get(node.parentNode);
    if (hostRoot) touch(hostRoot);
  } else if (name === 'name' && isSlot(node)) {
    const root = rootOf(node);
    if (root) touch(root);
  }
}
hooks.slots = treeChanged;

const libraryAttachShadow = Element.prototype.attachShadow;
Object.defineProperty(Element.prototype, 'attachShadow', {
  value: function attachShadow(init) {
    const assignment = init && init.slotAssignment !== undefined
      ? String(init.slotAssignment) : 'named';
    if (assignment !== 'named' && assignment !== 'manual') {
      throw new TypeError("Failed to execute 'attachShadow' on 'Element': " +
        `The provided value '${assignment}' is not a valid enum value of ` +
        "type SlotAssignmentMode.");
    }
    const root = libraryAttachShadow.call(this, init);
    rootOfHost.set(this, root);
    if (assignment === 'manual') manualRoots.add(root);
    anyRoots = true;
    // The host shows its tree in its children's place from now on.
    if (hooks.changed) hooks.changed(this, 'shadowroot');
    return root;
  },
  configurable: true,
  writable: true,
});

Object.defineProperty(ShadowRoot.prototype, 'slotAssignment', {
  get() {
    return manualRoots.has(this) ? 'manual' : 'named';
  },
  configurable: true,
});

Object.defineProperty(HTMLSlotElement.prototype, 'assign', {
  value: function assign(...nodes) {
    for (const node of nodes) {
      if (!node || (node.nodeType !== 1 && node.nodeType !== 3)) {
        throw new TypeError("Failed to execute 'assign' on " +
          "'HTMLSlotElement': The provided value is not of type " +
          "'(Element or Text)'.");
      }
    }
    for (const node of manualNodesOf.get(this) || []) {
      if (manualSlotOf.get(node) === this) manualSlotOf.delete(node);
    }
    const list = [];
    for (const node of nodes) {
      if (list.includes(node)) continue;
      const before = manualSlotOf.get(node);
      if (before && before !== this) {
        manualNodesOf.set(before,
          manualNodesOf.get(before).filter((other) => other !== node));
        const beforeRoot = rootOf(before);
        if (beforeRoot) touch(beforeRoot);
      }
      manualSlotOf.set(node, this);
      list.push(node);
    }
    manualNodesOf.set(this, list);
    const root = rootOf(this);
    if (root) touch(root);
    // What the flat tree shows moved: styles and layout follow.
    if (hooks.changed) hooks.changed(null, 'assign');
  },
  configurable: true,
  writable: true,
});
