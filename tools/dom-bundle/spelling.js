// What the spell checker reads of a page: the focused editable element
// (a text field, or a contenteditable host) with its text and caret, the
// replacement of a marked word, and the context menu's opening. The marks
// themselves stay with the host: the page never sees them.
import * as dom from 'linkedom';
import { MouseEvent } from './window.js';
import { elementAtPoint } from './layout.js';
import {
  fieldSelection, insertIntoField, isTextField, setFieldSelection,
} from './editing.js';
import { selectionOf } from './selection.js';
import { activeElementOf } from './navigation.js';

function attributeOf(element, name) {
  const value = element.getAttribute(name);
  return value === null ? null : String(value).toLowerCase();
}

// The contenteditable host `node` is in, or null.
function editableHost(node) {
  let host = null;
  for (let at = node; at && at.nodeType === 1; at = at.parentNode) {
    const value = attributeOf(at, 'contenteditable');
    if (value === 'false') break;
    if (value === '' || value === 'true' || value === 'plaintext-only') {
      host = at;
    }
  }
  return host;
}

// Whether `element`'s text is to be checked: the nearest spellcheck
// attribute decides, on when none is set.
function spellcheckOn(element) {
  for (let at = element; at && at.nodeType === 1; at = at.parentNode) {
    const value = attributeOf(at, 'spellcheck');
    if (value === 'false') return false;
    if (value === '' || value === 'true') return true;
  }
  return true;
}

function editableOf(element) {
  if (isTextField(element)) return element;
  return element && element.nodeType === 1 ? editableHost(element) : null;
}

// The offset in `host`'s text of a point (`node`, `offset`) inside it.
function textOffset(host, node, offset) {
  if (!node || !(node === host || host.contains(node))) return null;
  let total = 0;
  const walk = (at) => {
    if (at === node) {
      if (at.nodeType === 3) return total + Math.min(offset, at.data.length);
      let inside = 0;
      for (let i = 0; i < offset && i < at.childNodes.length; i++) {
        inside += String(at.childNodes[i].textContent ?? '').length;
      }
      return total + inside;
    }
    if (at.nodeType === 3) {
      total += at.data.length;
      return null;
    }
    for (const child of at.childNodes) {
      const found = walk(child);
      if (found !== null) return found;
    }
    return null;
  };
  return walk(host);
}

function caretOf(document, field) {
  if (isTextField(field)) return fieldSelection(field);
  const selection = selectionOf(document);
  const start = textOffset(field, selection?.anchorNode,
    selection?.anchorOffset ?? 0);
  const end = textOffset(field, selection?.focusNode,
    selection?.focusOffset ?? 0);
  const text = String(field.textContent ?? '');
  if (start === null || end === null) return [text.length, text.length];
  return [Math.min(start, end), Math.max(start, end)];
}

function textOf(field) {
  return String((isTextField(field) ? field.value : field.textContent) ?? '');
}

// Calls `notify` whenever an element gains the focus or a field's text
// changes by input, ahead of the page's own listeners.
export function watchSpelling(document, notify) {
  const tell = () => {
    try {
      notify();
    } catch {
      // The checker's trouble is not the page's.
    }
  };
  document.addEventListener('focusin', tell, true);
  document.addEventListener('input', tell, true);
}

// [field, text, caret start, caret end] of the focused element whose text
// is checked, or null (none focused, a password, or spellcheck off).
export function spellingField(document) {
  const field = editableOf(activeElementOf(document));
  if (!field || !spellcheckOn(field)) return null;
  if (isTextField(field) && attributeOf(field, 'type') === 'password') {
    return null;
  }
  const [start, end] = caretOf(document, field);
  return [field, textOf(field), start, end];
}

// Puts `text` in place of [start, end] of `field`'s text, as the user's
// replacement, with its input event.
export function replaceSpellingRange(field, start, end, text) {
  if (isTextField(field)) {
    setFieldSelection(field, start, end);
    insertIntoField(field, String(text), 'insertReplacementText');
    return;
  }
  // In a contenteditable host: within the one text node the word is in.
  let total = 0;
  const nodes = [];
  const collect = (at) => {
    if (at.nodeType === 3) nodes.push(at);
    else for (const child of at.childNodes) collect(child);
  };
  collect(field);
  for (const node of nodes) {
    const length = node.data.length;
    if (start >= total && end <= total + length) {
      const data = node.data;
      node.data = data.slice(0, start - total) + String(text) +
        data.slice(end - total);
      field.dispatchEvent(new dom.InputEvent('input', { bubbles: true,
        composed: true, data: String(text),
        inputType: 'insertReplacementText' }));
      return;
    }
    total += length;
  }
}

// The user asked for the context menu at (x, y): the page's contextmenu
// event, then, unless it was prevented, [editable, whether the point is
// in the focused checked field, whether spelling is checked there].
export function openContextMenu(document, x, y) {
  const target = elementAtPoint(document, x, y) || document.documentElement;
  if (!target) return null;
  const allowed = target.dispatchEvent(new MouseEvent('contextmenu', {
    bubbles: true, cancelable: true, composed: true,
    view: document.defaultView, clientX: x, clientY: y, screenX: x,
    screenY: y, button: 2, buttons: 2, detail: 1 }));
  if (!allowed) return null;
  const editable = editableOf(target);
  const focused = editableOf(activeElementOf(document));
  return [!!editable, !!editable && editable === focused,
    !!editable && spellcheckOn(editable)];
}
