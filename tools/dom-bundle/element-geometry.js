// Element geometry that reads the layout: the offset parent and offsets,
// scrolled sizes, the scroll offsets of scroll containers (the scrolling
// element's are the view's) and the used values getComputedStyle answers
// for sizes, margins and paddings of a laid-out box.
import * as dom from 'linkedom';
import {
  boxOf, descendantBoxes, elementScroll, scrollDocumentTo, scrollOffset,
  setElementScroll,
} from './layout.js';
import { hooks } from './hooks.js';
import { hasMath, resolveMath } from './css-math.js';
import { flatParentOf } from './style.js';

const { Element, HTMLElement } = dom;

const styleOf = (element) => {
  const view = element.ownerDocument && element.ownerDocument.defaultView;
  return view ? view.getComputedStyle(element) : null;
};
const px = (value) => {
  const number = parseFloat(value);
  return Number.isFinite(number) ? number : 0;
};

// The offset parent: the nearest positioned ancestor (or a table cell or
// table of a static element), else the body; none for the root, the body,
// a fixed box or an element without a box.
function offsetParentOf(element) {
  const document = element.ownerDocument;
  if (!document || !boxOf(element)) return null;
  if (element === document.documentElement || element === document.body) {
    return null;
  }
  const style = styleOf(element);
  if (style && style.position === 'fixed') return null;
  const isStatic = !style || style.position === 'static';
  for (let node = flatParentOf(element); node; node = flatParentOf(node)) {
    if (node === document.body) return node;
    const nodeStyle = styleOf(node);
    if (nodeStyle && nodeStyle.position !== 'static') return node;
    if (isStatic && ['td', 'th', 'table'].includes(node.localName)) {
      return node;
    }
  }
  return document.body || null;
}

// [left, top] of `element`'s border box from its offset parent's padding
// edge (from the document's origin when that is the body or none).
function offsetOf(element) {
  const box = boxOf(element);
  if (!box) return [0, 0];
  const parent = offsetParentOf(element);
  const document = element.ownerDocument;
  if (!parent || parent === document.body) return [box[0], box[1]];
  const parentBox = boxOf(parent);
  if (!parentBox) return [box[0], box[1]];
  return [box[0] - parentBox[0] - parentBox[4],
    box[1] - parentBox[1] - parentBox[5]];
}

const isScrollingElement = (element) =>
  element.ownerDocument && element === element.ownerDocument.documentElement;

function isScrollContainer(element) {
  const style = styleOf(element);
  if (!style) return false;
  const scrolls = (value) => value && value !== 'visible' && value !== 'clip';
  return scrolls(style.overflowX) || scrolls(style.overflowY);
}

// [width, height] of what `element` holds: its padding box, or more where
// its descendants' boxes reach past it.
function scrollSize(element) {
  const box = boxOf(element);
  if (!box) return [0, 0];
  const clientWidth = Math.max(0, box[2] - box[4] - box[6]);
  const clientHeight = Math.max(0, box[3] - box[5] - box[7]);
  const left = box[0] + box[4];
  const top = box[1] + box[5];
  let right = left + clientWidth;
  let bottom = top + clientHeight;
  const style = styleOf(element);
  const endPadding = [px(style && style.paddingRight),
    px(style && style.paddingBottom)];
  for (const inner of descendantBoxes(element)) {
    right = Math.max(right, inner[0] + inner[2] + endPadding[0]);
    bottom = Math.max(bottom, inner[1] + inner[3] + endPadding[1]);
  }
  return [Math.round(right - left), Math.round(bottom - top)];
}

// The scroll offset `element` can have: within what its content leaves
// past its padding box, and only for a scroll container.
function limitScroll(element, x, y) {
  const box = boxOf(element);
  if (!box || !isScrollContainer(element)) return [0, 0];
  const [width, height] = scrollSize(element);
  const limit = (value, most) => {
    const number = Number(value);
    return Number.isFinite(number)
      ? Math.max(0, Math.min(number, Math.max(0, most))) : 0;
  };
  return [limit(x, width - (box[2] - box[4] - box[6])),
    limit(y, height - (box[3] - box[5] - box[7]))];
}

// Scrolls of one task fire one "scroll" at the element after it.
const pendingScrollEvents = new Set();
function noteScrolled(element) {
  if (pendingScrollEvents.has(element)) return;
  pendingScrollEvents.add(element);
  Promise.resolve().then(() => {
    pendingScrollEvents.delete(element);
    element.dispatchEvent(new dom.Event('scroll'));
  });
}

function scrollElementTo(element, x, y) {
  if (isScrollingElement(element)) {
    scrollDocumentTo(element.ownerDocument, x, y);
    return;
  }
  const old = elementScroll(element) || [0, 0];
  const next = limitScroll(element, x, y);
  if (next[0] === old[0] && next[1] === old[1]) return;
  setElementScroll(element, next);
  noteScrolled(element);
}

function currentScroll(element) {
  if (isScrollingElement(element)) return scrollOffset(element.ownerDocument);
  return elementScroll(element) || [0, 0];
}

// scrollTo(x, y), scrollTo({ left, top }); non-finite numbers count as 0.
function scrollTarget(current, args) {
  if (args.length >= 2) return [Number(args[0]) || 0, Number(args[1]) || 0];
  const options = args[0];
  if (options && typeof options === 'object') {
    return [options.left === undefined ? current[0] : Number(options.left) || 0,
      options.top === undefined ? current[1] : Number(options.top) || 0];
  }
  return current;
}

{
  Object.defineProperties(HTMLElement.prototype, {
    offsetParent: {
      get() { return offsetParentOf(this); },
      configurable: true,
    },
    offsetLeft: { get() { return offsetOf(this)[0]; }, configurable: true },
    offsetTop: { get() { return offsetOf(this)[1]; }, configurable: true },
  });
  const scrollTo = function (...args) {
    scrollElementTo(this, ...scrollTarget(currentScroll(this), args));
  };
  Object.defineProperties(Element.prototype, {
    scrollWidth: { get() { return scrollSize(this)[0]; }, configurable: true },
    scrollHeight: { get() { return scrollSize(this)[1]; }, configurable: true },
    scrollLeft: {
      get() { return currentScroll(this)[0]; },
      set(value) { scrollElementTo(this, value, currentScroll(this)[1]); },
      configurable: true,
    },
    scrollTop: {
      get() { return currentScroll(this)[1]; },
      set(value) { scrollElementTo(this, currentScroll(this)[0], value); },
      configurable: true,
    },
    scrollTo: { value: scrollTo, writable: true, configurable: true },
    scroll: { value: scrollTo, writable: true, configurable: true },
    scrollBy: {
      value(...args) {
        const [x, y] = currentScroll(this);
        const [dx, dy] = scrollTarget([0, 0], args);
        scrollElementTo(this, x + dx, y + dy);
      },
      writable: true,
      configurable: true,
    },
  });
}

// ---------------------------------------------------------------------------
// Used values: a laid-out box answers its sizes in pixels (the content box,
// or the border box under `box-sizing: border-box`), and percentages and
// `auto` of its margins and paddings as the pixels they came to; an inline
// box's width and height stay `auto`.

const kSides = ['top', 'right', 'bottom', 'left'];
const kUsed = new Set(['width', 'height',
  ...kSides.map((side) => `margin-${side}`),
  ...kSides.map((side) => `padding-${side}`)]);

const formatPx = (number) =>
  `${Math.round(number * 1000) / 1000}px`;

// The width percentages of margins and paddings resolve against: the
// parent's content width.
function containingWidth(element) {
  const parent = flatParentOf(element);
  const box = parent && boxOf(parent);
  if (!box) return 0;
  const style = styleOf(parent);
  return Math.max(0, box[2] - box[4] - box[6] -
    px(style && style.paddingLeft) - px(style && style.paddingRight));
}

function resolveLength(value, element) {
  if (typeof value !== 'string') return 0;
  if (hasMath(value)) {
    return px(resolveMath(value, { percent: containingWidth(element) }));
  }
  if (value.endsWith('%')) {
    return (containingWidth(element) * parseFloat(value)) / 100;
  }
  return px(value);
}

hooks.usedValue = (element, name, read) => {
  if (!kUsed.has(name)) return null;
  const box = boxOf(element);
  if (!box) return null;
  const value = read(name);
  if (name === 'width' || name === 'height') {
    const display = read('display');
    if (display === 'inline' || display === 'contents') return 'auto';
    const horizontal = name === 'width';
    const border = horizontal ? box[4] + box[6] : box[5] + box[7];
    const padding = horizontal
      ? resolveLength(read('padding-left'), element) +
        resolveLength(read('padding-right'), element)
      : resolveLength(read('padding-top'), element) +
        resolveLength(read('padding-bottom'), element);
    const size = horizontal ? box[2] : box[3];
    return formatPx(read('box-sizing') === 'border-box'
      ? size : Math.max(0, size - border - padding));
  }
  if (typeof value === 'string' && (value.endsWith('%') || hasMath(value))) {
    return formatPx(resolveLength(value, element));
  }
  if (value === 'auto' && name.startsWith('margin-') &&
      (name === 'margin-left' || name === 'margin-right')) {
    // What the box's place leaves on that side within its parent.
    const parent = flatParentOf(element);
    const parentBox = parent && boxOf(parent);
    if (!parentBox) return '0px';
    const style = styleOf(parent);
    const innerLeft = parentBox[0] + parentBox[4] +
      px(style && style.paddingLeft);
    const innerRight = parentBox[0] + parentBox[2] - parentBox[6] -
      px(style && style.paddingRight);
    return formatPx(Math.max(0, name === 'margin-left'
      ? box[0] - innerLeft : innerRight - (box[0] + box[2])));
  }
  return null;
};

// A wheel turned over `target` scrolls the nearest scroll container
// around it that can still move that way, else the view.
export function scrollByWheel(target, deltaX, deltaY) {
  for (let node = target; node && node.nodeType === 1; node = flatParentOf(node)) {
    if (isScrollingElement(node) || !isScrollContainer(node)) continue;
    const [x, y] = currentScroll(node);
    const next = limitScroll(node, x + deltaX, y + deltaY);
    if (next[0] !== x || next[1] !== y) {
      scrollElementTo(node, next[0], next[1]);
      return;
    }
  }
  const document = target.ownerDocument;
  const [left, top] = scrollOffset(document);
  scrollDocumentTo(document, left + deltaX, top + deltaY);
}
