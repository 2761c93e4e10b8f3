// The document's TreeWalker, as the DOM standard walks: live over the
// tree from `currentNode` (which a script may set to any node), with
// `whatToShow` and the script's filter deciding which nodes it stops at.

const FILTER_ACCEPT = 1;
const FILTER_REJECT = 2;
const FILTER_SKIP = 3;

export class TreeWalker {
  #root;
  #whatToShow;
  #filter;

  constructor(root, whatToShow = 0xffffffff, filter = null) {
    if (!root || typeof root.nodeType !== 'number') {
      throw new TypeError("Failed to execute 'createTreeWalker' on " +
        "'Document': parameter 1 is not of type 'Node'.");
    }
    this.#root = root;
    this.#whatToShow = whatToShow >>> 0;
    this.#filter = filter ?? null;
    this.currentNode = root;
  }

  get root() { return this.#root; }
  get whatToShow() { return this.#whatToShow; }
  get filter() { return this.#filter; }

  #accepts(node) {
    if (!(this.#whatToShow & (1 << (node.nodeType - 1)))) return FILTER_SKIP;
    const filter = this.#filter;
    if (filter === null) return FILTER_ACCEPT;
    const result = typeof filter === 'function' ? filter(node)
      : filter.acceptNode(node);
    return Number(result);
  }

  parentNode() {
    let node = this.currentNode;
    while (node && node !== this.#root) {
      node = node.parentNode;
      if (node && this.#accepts(node) === FILTER_ACCEPT) {
        this.currentNode = node;
        return node;
      }
    }
    return null;
  }

  firstChild() { return this.#children(true); }
  lastChild() { return this.#children(false); }
  nextSibling() { return this.#siblings(true); }
  previousSibling() { return this.#siblings(false); }

  #children(first) {
    let node = first ? this.currentNode.firstChild : this.currentNode.lastChild;
    while (node) {
      const result = this.#accepts(node);
      if (result === FILTER_ACCEPT) {
        this.currentNode = node;
        return node;
      }
      if (result === FILTER_SKIP) {
        const child = first ? node.firstChild : node.lastChild;
        if (child) {
          node = child;
          continue;
        }
      }
      while (node) {
        const sibling = first ? node.nextSibling : node.previousSibling;
        if (sibling) {
          node = sibling;
          break;
        }
        const parent = node.parentNode;
        if (!parent || parent === this.#root || parent === this.currentNode) {
          return null;
        }
        node = parent;
      }
    }
    return null;
  }

  #siblings(next) {
    let node = this.currentNode;
    if (node === this.#root) return null;
    for (;;) {
      let sibling = next ? node.nextSibling : node.previousSibling;
      while (sibling) {
        node = sibling;
        const result = this.#accepts(node);
        if (result === FILTER_ACCEPT) {
          this.currentNode = node;
          return node;
        }
        sibling = next ? node.firstChild : node.lastChild;
        if (result === FILTER_REJECT || !sibling) {
          sibling = next ? node.nextSibling : node.previousSibling;
        }
      }
      node = node.parentNode;
      if (!node || node === this.#root) return null;
      if (this.#accepts(node) === FILTER_ACCEPT) return null;
    }
  }

  previousNode() {
    let node = this.currentNode;
    while (node !== this.#root) {
      let sibling = node.previousSibling;
      while (sibling) {
        node = sibling;
        let result = this.#accepts(node);
        while (result !== FILTER_REJECT && node.lastChild) {
          node = node.lastChild;
          result = this.#accepts(node);
        }
        if (result === FILTER_ACCEPT) {
          this.currentNode = node;
          return node;
        }
        sibling = node.previousSibling;
      }
      if (node === this.#root || !node.parentNode) return null;
      node = node.parentNode;
      if (this.#accepts(node) === FILTER_ACCEPT) {
        this.currentNode = node;
        return node;
      }
    }
    return null;
  }

  nextNode() {
    let node = this.currentNode;
    let result = FILTER_ACCEPT;
    for (;;) {
      while (result !== FILTER_REJECT && node.firstChild) {
        node = node.firstChild;
        result = this.#accepts(node);
        if (result === FILTER_ACCEPT) {
          this.currentNode = node;
          return node;
        }
      }
      let sibling = null;
      for (let at = node; at; at = at.parentNode) {
        if (at === this.#root) return null;
        sibling = at.nextSibling;
        if (sibling) break;
      }
      if (!sibling) return null;
      node = sibling;
      result = this.#accepts(node);
      if (result === FILTER_ACCEPT) {
        this.currentNode = node;
        return node;
      }
    }
  }
}
Object.defineProperty(TreeWalker.prototype, Symbol.toStringTag,
  { value: 'TreeWalker', configurable: true });
