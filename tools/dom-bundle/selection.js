// Boundary points for the library's ranges (start and end as a node and
// an offset, `collapsed`, `toString()`), and the document's selection over
// them: `document.getSelection()` and the window's `getSelection()`.
import { DOMParser, Document } from 'linkedom';

const kStart = Symbol('start');
const kEnd = Symbol('end');
const kSelection = Symbol('selection');

const Range = new DOMParser().parseFromString('<html></html>', 'text/html')
  .createRange().constructor;

function domError(name, message) {
  const error = new Error(message);
  error.name = name;
  return error;
}

const isCharacterData = (node) => node.nodeType === 3 || node.nodeType === 4 ||
  node.nodeType === 7 || node.nodeType === 8;

function lengthOf(node) {
  if (isCharacterData(node)) return node.data.length;
  return node.childNodes ? node.childNodes.length : 0;
}

function check(method, node, offset) {
  if (!node || typeof node.nodeType !== 'number') {
    throw new TypeError(`Failed to execute '${method}': parameter 1 is not ` +
      "of type 'Node'.");
  }
  if (node.nodeType === 10) {
    throw domError('InvalidNodeTypeError', `Failed to execute '${method}': ` +
      'The node provided is a doctype.');
  }
  const at = Number(offset) >>> 0;
  if (at > lengthOf(node)) {
    throw domError('IndexSizeError', `Failed to execute '${method}': The ` +
      `offset ${at} is larger than the node's length (${lengthOf(node)}).`);
  }
  return at;
}

function indexIn(node) {
  const parent = node.parentNode;
  return parent ? Array.prototype.indexOf.call(parent.childNodes, node) : 0;
}

// Tree order of two boundary points: negative when `a` comes first.
function compare(a, b) {
  if (a.node === b.node) return a.offset - b.offset;
  const chain = (node) => {
    const nodes = [];
    for (let n = node; n; n = n.parentNode) nodes.unshift(n);
    return nodes;
  };
  const left = chain(a.node);
  const right = chain(b.node);
  let i = 0;
  while (i < left.length && i < right.length && left[i] === right[i]) i++;
  if (i === left.length) {
    // `a`'s node holds `b`'s: by the offset against `b`'s ancestor's place.
    return a.offset <= indexIn(right[i]) ? -1 : 1;
  }
  if (i === right.length) return indexIn(left[i]) < b.offset ? -1 : 1;
  return indexIn(left[i]) - indexIn(right[i]);
}

function boundary(range, key) {
  if (!range[key]) {
    const container = range.commonAncestorContainer;
    const document = container && container.nodeType === 9 ? container
      : container?.ownerDocument ?? null;
    range[key] = { node: document, offset: 0 };
  }
  return range[key];
}

function setBoundary(range, key, node, offset) {
  range[key] = { node, offset };
  const other = key === kStart ? kEnd : kStart;
  if (!range[other] || range[other].node === null ||
      (key === kStart ? compare(range[key], range[other]) > 0
        : compare(range[other], range[key]) > 0)) {
    range[other] = { node, offset };
  }
}

const kBoundaryMembers = {
  startContainer: { get() { return boundary(this, kStart).node; } },
  startOffset: { get() { return boundary(this, kStart).offset; } },
  endContainer: { get() { return boundary(this, kEnd).node; } },
  endOffset: { get() { return boundary(this, kEnd).offset; } },
  collapsed: {
    get() {
      const start = boundary(this, kStart);
      const end = boundary(this, kEnd);
      return start.node === end.node && start.offset === end.offset;
    },
  },
  setStart: {
    value(node, offset) {
      setBoundary(this, kStart, node, check('setStart', node, offset));
    },
  },
  setEnd: {
    value(node, offset) {
      setBoundary(this, kEnd, node, check('setEnd', node, offset));
    },
  },
  collapse: {
    value(toStart = false) {
      if (toStart) this[kEnd] = { ...boundary(this, kStart) };
      else this[kStart] = { ...boundary(this, kEnd) };
    },
  },
  toString: {
    value() { return textBetween(boundary(this, kStart), boundary(this, kEnd)); },
  },
};
for (const [name, descriptor] of Object.entries(kBoundaryMembers)) {
  Object.defineProperty(Range.prototype, name,
    { ...descriptor, configurable: true, ...('value' in descriptor
      ? { writable: true } : {}) });
}

// The library's node-wise members move the boundary points as well.
for (const [name, points] of Object.entries({
  selectNode: (node) => [[node.parentNode, indexIn(node)],
    [node.parentNode, indexIn(node) + 1]],
  selectNodeContents: (node) => [[node, 0], [node, lengthOf(node)]],
  setStartBefore: (node) => [[node.parentNode, indexIn(node)], null],
  setStartAfter: (node) => [[node.parentNode, indexIn(node) + 1], null],
  setEndBefore: (node) => [null, [node.parentNode, indexIn(node)]],
  setEndAfter: (node) => [null, [node.parentNode, indexIn(node) + 1]],
})) {
  const original = Range.prototype[name];
  Object.defineProperty(Range.prototype, name, {
    value(node) {
      // After the library's own, which may call the others.
      const result = original.call(this, node);
      const [start, end] = points(node);
      if (start) setBoundary(this, kStart, ...start);
      if (end) setBoundary(this, kEnd, ...end);
      return result;
    },
    configurable: true,
    writable: true,
  });
}
{
  const cloneRange = Range.prototype.cloneRange;
  Range.prototype.cloneRange = function () {
    const copy = cloneRange.call(this);
    copy[kStart] = this[kStart] && { ...this[kStart] };
    copy[kEnd] = this[kEnd] && { ...this[kEnd] };
    copy.commonAncestorContainer = this.commonAncestorContainer;
    return copy;
  };
}

// The node after `node` in tree order, its subtree skipped or not.
function following(node, skipChildren) {
  if (!skipChildren && node.firstChild) return node.firstChild;
  for (let n = node; n; n = n.parentNode) {
    if (n.nextSibling) return n.nextSibling;
  }
  return null;
}

// The text of the Text nodes between two boundary points.
function textBetween(start, end) {
  if (!start.node || !end.node || compare(start, end) >= 0) return '';
  if (start.node === end.node && isCharacterData(start.node)) {
    return start.node.nodeType === 3
      ? start.node.data.slice(start.offset, end.offset) : '';
  }
  let text = '';
  let node;
  if (start.node.nodeType === 3) {
    text += start.node.data.slice(start.offset);
    node = following(start.node, true);
  } else {
    node = start.node.childNodes[start.offset] ||
      following(start.node, true);
  }
  const stop = end.node.nodeType === 3 ? end.node
    : end.node.childNodes[end.offset] || following(end.node, true);
  for (; node && node !== stop; node = following(node, false)) {
    if (node.nodeType === 3) text += node.data;
  }
  if (end.node.nodeType === 3 && node === end.node) {
    text += end.node.data.slice(0, end.offset);
  }
  return text;
}

export class Selection {
  get rangeCount() { return this[kSelection].range ? 1 : 0; }
  get anchorNode() { return this[kSelection].anchor?.node ?? null; }
  get anchorOffset() { return this[kSelection].anchor?.offset ?? 0; }
  get focusNode() { return this[kSelection].focus?.node ?? null; }
  get focusOffset() { return this[kSelection].focus?.offset ?? 0; }
  get isCollapsed() {
    const { range } = this[kSelection];
    return !range || range.collapsed;
  }
  get type() {
    const { range } = this[kSelection];
    if (!range) return 'None';
    return range.collapsed ? 'Caret' : 'Range';
  }
  get direction() {
    const { range, backward } = this[kSelection];
    if (!range || range.collapsed) return 'none';
    return backward ? 'backward' : 'forward';
  }
  getRangeAt(index) {
    const { range } = this[kSelection];
    if (!range || Number(index) !== 0) {
      throw domError('IndexSizeError', "Failed to execute 'getRangeAt' on " +
        `'Selection': ${index} is not a valid index.`);
    }
    return range;
  }
  addRange(range) {
    if (!(range instanceof Range)) {
      throw new TypeError("Failed to execute 'addRange' on 'Selection': " +
        "parameter 1 is not of type 'Range'.");
    }
    if (this[kSelection].range) return;
    this[kSelection].range = range;
    this[kSelection].backward = false;
    follow(this);
  }
  removeRange(range) {
    if (this[kSelection].range !== range) {
      throw domError('NotFoundError', "Failed to execute 'removeRange' on " +
        "'Selection': the given range isn't in the selection.");
    }
    this.removeAllRanges();
  }
  removeAllRanges() {
    Object.assign(this[kSelection],
      { range: null, anchor: null, focus: null, backward: false });
  }
  empty() { this.removeAllRanges(); }
  collapse(node, offset = 0) {
    if (node === null) {
      this.removeAllRanges();
      return;
    }
    const at = check('collapse', node, offset);
    const range = this[kSelection].document.createRange();
    range.setStart(node, at);
    range.setEnd(node, at);
    this[kSelection].range = range;
    this[kSelection].backward = false;
    follow(this);
  }
  setPosition(node, offset) { this.collapse(node, offset); }
  collapseToStart() { collapseTo(this, 'collapseToStart', true); }
  collapseToEnd() { collapseTo(this, 'collapseToEnd', false); }
  extend(node, offset = 0) {
    const { anchor } = this[kSelection];
    if (!anchor) {
      throw domError('InvalidStateError', "Failed to execute 'extend' on " +
        "'Selection': there is no selection.");
    }
    this.setBaseAndExtent(anchor.node, anchor.offset, node, offset);
  }
  setBaseAndExtent(anchorNode, anchorOffset, focusNode, focusOffset) {
    const anchor = { node: anchorNode,
      offset: check('setBaseAndExtent', anchorNode, anchorOffset) };
    const focus = { node: focusNode,
      offset: check('setBaseAndExtent', focusNode, focusOffset) };
    const backward = compare(anchor, focus) > 0;
    const [start, end] = backward ? [focus, anchor] : [anchor, focus];
    const range = this[kSelection].document.createRange();
    range.setStart(start.node, start.offset);
    range.setEnd(end.node, end.offset);
    Object.assign(this[kSelection], { range, anchor, focus, backward });
  }
  selectAllChildren(node) {
    check('selectAllChildren', node, 0);
    this.setBaseAndExtent(node, 0, node, lengthOf(node));
  }
  deleteFromDocument() {
    const { range } = this[kSelection];
    if (range && !range.collapsed) range.deleteContents();
  }
  containsNode(node, allowPartial = false) {
    const { range } = this[kSelection];
    if (!range || !node || !node.parentNode) return false;
    const before = { node: node.parentNode, offset: indexIn(node) };
    const after = { node: node.parentNode, offset: indexIn(node) + 1 };
    const start = { node: range.startContainer, offset: range.startOffset };
    const end = { node: range.endContainer, offset: range.endOffset };
    if (allowPartial) return compare(before, end) < 0 && compare(after, start) > 0;
    return compare(start, before) <= 0 && compare(after, end) <= 0;
  }
  toString() {
    const { range } = this[kSelection];
    return range ? range.toString() : '';
  }
}

function collapseTo(selection, method, toStart) {
  const { range } = selection[kSelection];
  if (!range) {
    throw domError('InvalidStateError', `Failed to execute '${method}' on ` +
      "'Selection': there is no selection.");
  }
  const point = toStart ? [range.startContainer, range.startOffset]
    : [range.endContainer, range.endOffset];
  selection.collapse(...point);
}

// The anchor and focus of a range the page added: its start and end.
function follow(selection) {
  const { range } = selection[kSelection];
  selection[kSelection].anchor =
    { node: range.startContainer, offset: range.startOffset };
  selection[kSelection].focus =
    { node: range.endContainer, offset: range.endOffset };
}

export function selectionOf(document) {
  if (!document[kSelection]) {
    const selection = Object.create(Selection.prototype);
    selection[kSelection] = { document, range: null, anchor: null,
      focus: null, backward: false };
    document[kSelection] = selection;
  }
  return document[kSelection];
}

Object.defineProperty(Document.prototype, 'getSelection', {
  value() { return selectionOf(this); },
  configurable: true,
  writable: true,
});

export { Range };
