// What the frame's host hears of a document's focus and selection (so
// that the browser knows which frame has the focus and whether it has a
// selection), the iframe element the focus is in, and a shadow root's
// active element.
import { ShadowRoot } from 'linkedom';
import { hooks } from './hooks.js';
import { fieldSelection, isTextField } from './editing.js';
import { focusedElementOf, retarget } from './navigation.js';
import { selectionOf } from './selection.js';

// document -> sink(kind), kind 'focus' or 'selection'.
const sinks = new WeakMap();
let wrapped = false;

function tell(document, kind) {
  const sink = document && sinks.get(document);
  if (sink) sink(kind);
}

// The selection's methods tell after they ran; made once, on first use.
function wrapSelection(document) {
  wrapped = true;
  const prototype = Object.getPrototypeOf(selectionOf(document));
  for (const name of Object.getOwnPropertyNames(prototype)) {
    const descriptor = Object.getOwnPropertyDescriptor(prototype, name);
    if (name === 'constructor' || typeof descriptor.value !== 'function' ||
        name === 'toString' || name.startsWith('get') ||
        name === 'containsNode') {
      continue;
    }
    const method = descriptor.value;
    Object.defineProperty(prototype, name, {
      ...descriptor,
      value: {
        [name](...args) {
          try {
            return method.apply(this, args);
          } finally {
            tell(documentOf(this), 'selection');
          }
        },
      }[name],
    });
  }
}

// The document a selection belongs to, read back from the realm's own
// selections.
const selections = new WeakMap();
function documentOf(selection) {
  return selections.get(selection) || null;
}

// `sink(kind)` hears of the document's focus changes ('focus') and of
// calls that may change its selection ('selection'); one sink a document.
export function watchFocus(document, sink) {
  if (!wrapped) wrapSelection(document);
  selections.set(selectionOf(document), document);
  sinks.set(document, sink);
}

hooks.focused = (document) => tell(document, 'focus');

// Whether the document has a selection: a range that is not collapsed, or
// selected text in its focused field.
export function hasSelection(document) {
  const field = focusedElementOf(document);
  if (field && isTextField(field)) {
    const [start, end] = fieldSelection(field);
    if (start !== end) return true;
  }
  const selection = selectionOf(document);
  return selection.toString() !== '';
}

// The place among the document's iframes of the one that has the focus;
// -1 when the focus is not on an iframe.
export function focusedFrameIndex(document) {
  const focused = focusedElementOf(document);
  if (!focused || focused.localName !== 'iframe') return -1;
  return [...document.querySelectorAll('iframe')].indexOf(focused);
}

// Puts the focus on the document's iframe at `index` (the focus moved into
// its frame); false without one.
export function focusFrameElement(document, index) {
  const frame = document.querySelectorAll('iframe')[index];
  if (!frame) return false;
  frame.focus();
  return true;
}

Object.defineProperty(ShadowRoot.prototype, 'activeElement', {
  get() {
    const document = this.ownerDocument;
    const focused = document ? focusedElementOf(document) : null;
    if (!focused) return null;
    const seen = retarget(focused, this);
    return seen.getRootNode() === this ? seen : null;
  },
  configurable: true,
  enumerable: true,
});
