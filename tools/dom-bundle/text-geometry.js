// Geometry of text and ranges from the layout the paint uses: a range's
// client rectangles (a text node's part measured per line box, split at
// the range's offsets by the layout's own text measurement), the caret
// under a point, and scrolling an element into view.
import * as dom from 'linkedom';
import {
  elementAtPoint, layoutOf, scrollOffset,
} from './layout.js';
import { Range } from './selection.js';
import { CaretPosition } from './editing-interfaces.js';
import { domRect } from './dom-rect.js';

const kElement = 1;
const kText = 3;

// The host's text of each document: (markup, index) => the pieces of the
// element's own text, [x, y, width, height, text, edges] each.
const textHosts = new WeakMap();
const kPieces = Symbol('pieces');

export function watchTextLayout(document, host) {
  textHosts.set(document, host);
}

// The laid-out pieces of `element`'s own text, each with the offsets of
// its text node: { node, start, end, x, y, width, height, edges }. Cached
// with the layout.
function piecesOf(element) {
  // A text field shows its value, which no node of its holds.
  if (element.localName === 'input' || element.localName === 'textarea') {
    return [];
  }
  const document = element.ownerDocument;
  const host = textHosts.get(document);
  const layout = host && element.isConnected && layoutOf(document);
  if (!layout || !layout.elements) return [];
  const cache = layout[kPieces] || (layout[kPieces] = new Map());
  // The same markup may come from new text nodes (text set to what it
  // was): pieces of nodes since replaced are made again.
  const cached = cache.get(element);
  if (cached && cached.every((piece) => piece.node.parentNode === element)) {
    return cached;
  }
  const laid = laidTextOf(element);
  // The element's text nodes, one string: each piece is found in it in
  // order (the layout collapses white space and drops nothing else).
  const nodes = [];
  let full = '';
  for (const child of element.childNodes) {
    if (child.nodeType !== kText) continue;
    nodes.push({ node: child, at: full.length });
    full += child.data;
  }
  const pieces = [];
  let cursor = 0;
  for (const [x, y, width, height, text, edges] of laid) {
    let start;
    if (!/[^\t\n\f\r ]/.test(text)) {
      const match = /[\t\n\f\r ]/g;
      match.lastIndex = cursor;
      const found = match.exec(full);
      if (!found) continue;
      start = found.index;
      cursor = start + 1;
      // One collapsed space stands for the whole run.
      while (cursor < full.length && /[\t\n\f\r ]/.test(full[cursor])) cursor++;
    } else {
      start = full.indexOf(text, cursor);
      if (start < 0) continue;
      cursor = start + text.length;
    }
    let owner = nodes[0];
    for (const candidate of nodes) {
      if (candidate.at <= start) owner = candidate;
    }
    const offset = start - owner.at;
    const length = Math.min(cursor - start, owner.node.data.length - offset);
    pieces.push({ node: owner.node, start: offset, end: offset + length, x, y,
      width, height, edges, textLength: text.length });
  }
  cache.set(element, pieces);
  return pieces;
}

// The text `element` shows itself, as laid out (a text field's value
// included): [x, y, width, height, text, edges] per piece, in document
// coordinates.
export function laidTextOf(element) {
  const document = element.ownerDocument;
  const host = textHosts.get(document);
  const layout = host && element.isConnected && layoutOf(document);
  if (!layout || !layout.elements) return [];
  const index = layout.elements.indexOf(element);
  return index >= 0 ? host(layout.markup, index) || [] : [];
}

// The text boundary nearest (x, y) of the view within the word (a piece
// that is not white space) under the point, among the text of `element`
// and its descendants: { node, offset }; null off every word.
export function wordPointIn(element, x, y) {
  const [sx, sy] = scrollOffset(element.ownerDocument);
  const px = Number(x) + sx;
  const py = Number(y) + sy;
  const walk = (at) => {
    for (const piece of piecesOf(at)) {
      if (px < piece.x || px >= piece.x + piece.width || py < piece.y ||
          py >= piece.y + piece.height ||
          !/[^\t\n\f\r ]/.test(piece.node.data.slice(piece.start, piece.end))) {
        continue;
      }
      let best = 0;
      for (let i = 1; i <= piece.end - piece.start; i++) {
        if (Math.abs(edgeAt(piece, piece.start + i) - px) <
            Math.abs(edgeAt(piece, piece.start + best) - px)) {
          best = i;
        }
      }
      return { node: piece.node, offset: piece.start + best };
    }
    for (const child of at.children) {
      const found = walk(child);
      if (found) return found;
    }
    return null;
  };
  return walk(element);
}

// The x of the boundary `offset` (of the piece's text node) in `piece`.
function edgeAt(piece, offset) {
  const into = Math.max(0, Math.min(offset - piece.start, piece.textLength));
  return piece.x + (piece.edges[into] ?? piece.width);
}

function rect(x, y, width, height) {
  return {
    x, y, width, height, left: x, top: y, right: x + width,
    bottom: y + height,
    toJSON() {
      return { x, y, width, height, top: y, right: x + width,
        bottom: y + height, left: x };
    },
  };
}

// The rectangles (document coordinates) of [start, end) of `node`, one per
// line box; a collapsed part gives a caret's zero-width rectangle.
function textRects(node, start, end) {
  const parent = node.parentNode;
  if (!parent || parent.nodeType !== kElement) return [];
  const pieces = piecesOf(parent).filter((piece) => piece.node === node);
  const rects = [];
  if (start === end) {
    const piece = pieces.find((p) => start >= p.start && start < p.end) ||
      pieces.findLast((p) => start === p.end);
    if (piece) rects.push([edgeAt(piece, start), piece.y, 0, piece.height]);
    return rects;
  }
  for (const piece of pieces) {
    if (piece.end <= start || piece.start >= end) continue;
    const left = edgeAt(piece, Math.max(start, piece.start));
    const right = edgeAt(piece, Math.min(end, piece.end));
    const last = rects[rects.length - 1];
    if (last && last[1] === piece.y && last[3] === piece.height &&
        Math.abs(last[0] + last[2] - left) <= 1) {
      last[2] = right - last[0];
    } else {
      rects.push([left, piece.y, right - left, piece.height]);
    }
  }
  return rects;
}

const lengthOf = (node) =>
  node.nodeType === kText || node.nodeType === 8 ? node.data.length
    : node.childNodes.length;

// The node after `node` in tree order, its subtree skipped or not.
function following(node, skipChildren) {
  if (!skipChildren && node.firstChild) return node.firstChild;
  for (let n = node; n; n = n.parentNode) {
    if (n.nextSibling) return n.nextSibling;
  }
  return null;
}

// Each text node the range holds or cuts, with its part; and each element
// it holds whole whose parent it does not.
function rangeParts(range) {
  const { startContainer: sc, startOffset: so, endContainer: ec,
    endOffset: eo } = range;
  const parts = [];
  if (!sc || !ec) return parts;
  if (sc === ec && sc.nodeType === kText) {
    parts.push({ text: sc, start: so, end: eo });
    return parts;
  }
  if (sc.nodeType === kText) parts.push({ text: sc, start: so, end: sc.data.length });
  let node = sc.nodeType === kText ? following(sc, true)
    : (sc.childNodes[so] || following(sc, true));
  const stop = ec.nodeType === kText ? ec
    : (ec.childNodes[eo] || following(ec, true));
  const held = new Set();
  for (; node && node !== stop; node = following(node, false)) {
    if (node.contains && node.contains(stop)) continue;
    if (node.nodeType === kText) {
      parts.push({ text: node, start: 0, end: node.data.length });
    } else if (node.nodeType === kElement) {
      held.add(node);
      if (!held.has(node.parentNode)) parts.push({ element: node });
    }
  }
  if (ec.nodeType === kText && node === ec && ec !== sc) {
    parts.push({ text: ec, start: 0, end: eo });
  }
  return parts;
}

function clientRectsOf(range) {
  const document = (range.startContainer && range.startContainer.ownerDocument) ||
    null;
  const [sx, sy] = scrollOffset(document);
  const out = [];
  for (const part of rangeParts(range)) {
    if (part.element) {
      for (const r of part.element.getClientRects()) {
        out.push(rect(r.x, r.y, r.width, r.height));
      }
      continue;
    }
    const start = Math.max(0, Math.min(part.start, lengthOf(part.text)));
    const end = Math.max(start, Math.min(part.end, lengthOf(part.text)));
    for (const [x, y, w, h] of textRects(part.text, start, end)) {
      out.push(rect(x - sx, y - sy, w, h));
    }
  }
  return out;
}

function boundingOf(rects) {
  if (rects.length === 0) return rect(0, 0, 0, 0);
  const filled = rects.filter((r) => r.width > 0 && r.height > 0);
  if (filled.length === 0) {
    const r = rects[0];
    return rect(r.x, r.y, r.width, r.height);
  }
  const left = Math.min(...filled.map((r) => r.left));
  const top = Math.min(...filled.map((r) => r.top));
  const right = Math.max(...filled.map((r) => r.right));
  const bottom = Math.max(...filled.map((r) => r.bottom));
  return rect(left, top, right - left, bottom - top);
}

Object.defineProperties(Range.prototype, {
  getClientRects: {
    value: function getClientRects() {
      return clientRectsOf(this).map(domRect);
    },
    configurable: true,
    writable: true,
  },
  getBoundingClientRect: {
    value: function getBoundingClientRect() {
      return domRect(boundingOf(clientRectsOf(this)));
    },
    configurable: true,
    writable: true,
  },
});

// The caret nearest (x, y) of the view: the text node and offset whose
// boundary is closest on the line under the point, in the element there;
// null off the page's boxes or without text nearby.
function caretAt(document, x, y) {
  x = Number(x);
  y = Number(y);
  if (!Number.isFinite(x) || !Number.isFinite(y)) return null;
  const element = elementAtPoint(document, x, y);
  if (!element) return null;
  const [sx, sy] = scrollOffset(document);
  const px = x + sx;
  const py = y + sy;
  // The element's own text and that of its inline descendants.
  let pieces = [];
  const walk = (at) => {
    pieces = pieces.concat(piecesOf(at));
    for (const child of at.children) walk(child);
  };
  walk(element);
  if (pieces.length === 0) {
    const parent = element.parentNode;
    const index = parent ? [...parent.childNodes].indexOf(element) : 0;
    return parent ? { node: parent, offset: index } : null;
  }
  // The line: the pieces whose vertical span holds the point, else the
  // nearest ones.
  const distanceY = (p) => py < p.y ? p.y - py
    : py >= p.y + p.height ? py - (p.y + p.height) + 1 : 0;
  const nearestLine = Math.min(...pieces.map(distanceY));
  const line = pieces.filter((p) => distanceY(p) === nearestLine);
  let best = null;
  for (const piece of line) {
    for (let i = 0; i <= piece.textLength && piece.start + i <= piece.end; i++) {
      const distance = Math.abs(piece.x + piece.edges[i] - px);
      if (!best || distance < best.distance) {
        best = { distance, node: piece.node, offset: piece.start + i };
      }
    }
  }
  return best && { node: best.node, offset: best.offset };
}

Object.defineProperties(dom.Document.prototype, {
  caretPositionFromPoint: {
    value: function caretPositionFromPoint(x, y) {
      const caret = caretAt(this, x, y);
      return caret ? new CaretPosition(caret.node, caret.offset) : null;
    },
    configurable: true,
    writable: true,
  },
  caretRangeFromPoint: {
    value: function caretRangeFromPoint(x, y) {
      const caret = caretAt(this, x, y);
      if (!caret) return null;
      const range = this.createRange();
      range.setStart(caret.node, caret.offset);
      range.setEnd(caret.node, caret.offset);
      return range;
    },
    configurable: true,
    writable: true,
  },
});

CaretPosition.rectOf = (position) => {
  const range = position.offsetNode.ownerDocument.createRange();
  range.setStart(position.offsetNode, position.offset);
  range.setEnd(position.offsetNode, position.offset);
  const rects = clientRectsOf(range);
  return rects.length ? domRect(rects[0]) : null;
};

// Element.scrollIntoView is the form controls' module's (internals.js):
// it scrolls the scroll containers around the element too.
