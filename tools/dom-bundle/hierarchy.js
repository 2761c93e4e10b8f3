// Insertion keeps the tree a tree: a node is never put inside itself or its
// own descendants (crossing shadow hosts), and only nodes a parent may hold
// go in, as the standard's pre-insertion check says. The library would
// otherwise link a cycle and every later walk of the tree would never end.
import { CharacterData, Element } from 'linkedom';

const kDocument = 9;
const kFragment = 11;
const kElement = 1;

function hierarchyError(method, text) {
  return new globalThis.DOMException(
    `Failed to execute '${method}' on 'Node': ${text}`,
    'HierarchyRequestError');
}

function isHostIncludingInclusiveAncestor(node, of) {
  for (let at = of; at; ) {
    if (at === node) return true;
    at = at.parentNode || (at.nodeType === kFragment && at.host) || null;
  }
  return false;
}

function check(method, parent, node) {
  if (node === null || typeof node !== 'object' ||
      typeof node.nodeType !== 'number') {
    return;  // strings become text; the library rejects the rest itself
  }
  const kind = parent.nodeType;
  if (kind !== kDocument && kind !== kFragment && kind !== kElement) {
    throw hierarchyError(method,
      'This node type does not support this method.');
  }
  if (isHostIncludingInclusiveAncestor(node, parent)) {
    throw hierarchyError(method,
      'The new child element contains the parent.');
  }
  if (node.nodeType === kDocument) {
    throw hierarchyError(method, "Nodes of type '#document' may not be " +
      `inserted inside nodes of type '${parent.nodeName}'.`);
  }
}

// A node of another document (another window's) becomes the parent's
// document's as it goes in, as `adoptNode` makes it.
function adopt(parent, node) {
  if (node === null || typeof node !== 'object' ||
      typeof node.nodeType !== 'number' || node.host) {
    return;
  }
  const document = parent.nodeType === kDocument ? parent
    : parent.ownerDocument;
  if (document && node.ownerDocument && node.ownerDocument !== document) {
    document.adoptNode(node);
  }
}

function owner(prototype, name) {
  for (let at = prototype; at; at = Object.getPrototypeOf(at)) {
    if (Object.prototype.hasOwnProperty.call(at, name)) return at;
  }
  return null;
}

// Wraps `name` where `prototype`'s chain defines it; `parentOf(self)`
// gives the node the arguments go into, `nodesOf(args)` the nodes.
function guard(prototype, name, parentOf, nodesOf) {
  const at = owner(prototype, name);
  if (!at) return;
  const original = at[name];
  if (original.hierarchyGuarded) return;
  const guarded = {
    [name](...args) {
      const parent = parentOf(this);
      if (parent) {
        for (const node of nodesOf(args)) check(name, parent, node);
        for (const node of nodesOf(args)) adopt(parent, node);
      }
      return original.apply(this, args);
    },
  }[name];
  Object.defineProperty(guarded, 'length', { value: original.length });
  guarded.hierarchyGuarded = true;
  Object.defineProperty(at, name, {
    value: guarded, writable: true, configurable: true, enumerable: false,
  });
}

const self = (node) => node;
const parentOfSelf = (node) => node.parentNode;
const first = (args) => args.slice(0, 1);
const all = (args) => args;

for (const prototype of [Element.prototype, CharacterData.prototype]) {
  guard(prototype, 'appendChild', self, first);
  guard(prototype, 'insertBefore', self, first);
  guard(prototype, 'replaceChild', self, first);
  guard(prototype, 'append', self, all);
  guard(prototype, 'prepend', self, all);
  guard(prototype, 'replaceChildren', self, all);
  guard(prototype, 'before', parentOfSelf, all);
  guard(prototype, 'after', parentOfSelf, all);
  guard(prototype, 'replaceWith', parentOfSelf, all);
}
