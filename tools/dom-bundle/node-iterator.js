// `NodeFilter` (its constants) and the document's `NodeIterator`: walks
// the nodes under its root in tree order with `whatToShow` and the
// script's filter (a function or an object with acceptNode) deciding
// which it stops at, and moves off a node that leaves the tree.
import { Document, DocumentType } from 'linkedom';
import { hooks } from './hooks.js';

// The library keeps a doctype outside its document's child list, so that
// walks by siblings stopped there; it is followed by the node after it.
Object.defineProperty(DocumentType.prototype, 'nextSibling', {
  get() {
    const parent = this.parentNode || this.ownerDocument;
    if (!parent || !parent.childNodes) return null;
    const children = parent.childNodes;
    const index = children.indexOf(this);
    return index >= 0 ? children[index + 1] ?? null : null;
  },
  configurable: true,
});

// A doctype's node name is its name ("html"), as its interface says.
Object.defineProperty(DocumentType.prototype, 'nodeName', {
  get() { return this.name; },
  configurable: true,
});

export class NodeFilter {}
for (const [name, value] of Object.entries({
  FILTER_ACCEPT: 1, FILTER_REJECT: 2, FILTER_SKIP: 3,
  SHOW_ALL: 0xffffffff, SHOW_ELEMENT: 0x1, SHOW_ATTRIBUTE: 0x2,
  SHOW_TEXT: 0x4, SHOW_CDATA_SECTION: 0x8, SHOW_ENTITY_REFERENCE: 0x10,
  SHOW_ENTITY: 0x20, SHOW_PROCESSING_INSTRUCTION: 0x40, SHOW_COMMENT: 0x80,
  SHOW_DOCUMENT: 0x100, SHOW_DOCUMENT_TYPE: 0x200,
  SHOW_DOCUMENT_FRAGMENT: 0x400, SHOW_NOTATION: 0x800,
})) {
  Object.defineProperty(NodeFilter, name, { value, enumerable: true });
}

const following = (node, root) => {
  if (node.firstChild) return node.firstChild;
  for (let at = node; at && at !== root; at = at.parentNode) {
    if (at.nextSibling) return at.nextSibling;
  }
  return null;
};
const preceding = (node, root) => {
  if (node === root) return null;
  let at = node.previousSibling;
  if (!at) return node.parentNode;
  while (at.lastChild) at = at.lastChild;
  return at;
};

export class NodeIterator {
  #root;
  #whatToShow;
  #filter;
  #reference;
  #before = true;
  #active = false;
  constructor(root, whatToShow, filter) {
    this.#root = root;
    this.#whatToShow = whatToShow >>> 0;
    this.#filter = filter ?? null;
    this.#reference = root;
  }
  get root() { return this.#root; }
  get referenceNode() { return this.#reference; }
  get pointerBeforeReferenceNode() { return this.#before; }
  get whatToShow() { return this.#whatToShow; }
  get filter() { return this.#filter; }
  detach() {}
  #accepts(node) {
    if (!(this.#whatToShow & (1 << (node.nodeType - 1)))) return 3;
    const filter = this.#filter;
    if (filter === null) return 1;
    if (this.#active) {
      throw new globalThis.DOMException('The filter is already running.',
        'InvalidStateError');
    }
    this.#active = true;
    try {
      return Number(typeof filter === 'function' ? filter(node)
        : filter.acceptNode(node));
    } finally {
      this.#active = false;
    }
  }
  #traverse(next) {
    let node = this.#reference;
    let before = this.#before;
    for (;;) {
      if (next) {
        if (!before) {
          node = following(node, this.#root);
          if (!node) return null;
        }
        before = false;
      } else {
        if (before) {
          node = preceding(node, this.#root);
          if (!node) return null;
        }
        before = true;
      }
      if (this.#accepts(node) === 1) break;
    }
    this.#reference = node;
    this.#before = before;
    return node;
  }
  nextNode() { return this.#traverse(true); }
  previousNode() { return this.#traverse(false); }
  // `node` is about to leave its parent: the reference moves off it as the
  // standard's pre-removing steps say.
  static removing(iterator, node) { iterator.#removing(node); }
  #removing(node) {
    if (node === this.#root || !node.contains(this.#reference) ||
        node.contains(this.#root)) {
      return;
    }
    if (this.#before) {
      let next = null;
      for (let at = node; at && at !== this.#root; at = at.parentNode) {
        if (at.nextSibling) {
          next = at.nextSibling;
          break;
        }
      }
      if (next) {
        this.#reference = next;
        return;
      }
      this.#before = false;
    }
    let at = node.previousSibling;
    if (!at) {
      this.#reference = node.parentNode;
      return;
    }
    while (at.lastChild) at = at.lastChild;
    this.#reference = at;
  }
}

// Live iterators, held weakly.
const live = new Set();
const removing = NodeIterator.removing;
delete NodeIterator.removing;
{
  const before = hooks.removing;
  hooks.removing = (node) => {
    if (before) before(node);
    for (const ref of live) {
      const iterator = ref.deref();
      if (iterator) removing(iterator, node);
      else live.delete(ref);
    }
  };
}

Object.defineProperty(Document.prototype, 'createNodeIterator', {
  value: function createNodeIterator(root, whatToShow = 0xffffffff,
    filter = null) {
    if (!root || typeof root.nodeType !== 'number') {
      throw new TypeError("Failed to execute 'createNodeIterator' on " +
        "'Document': parameter 1 is not of type 'Node'.");
    }
    const iterator = new NodeIterator(root, whatToShow, filter);
    live.add(new WeakRef(iterator));
    return iterator;
  },
  configurable: true,
  writable: true,
});
