// What the spell checker reads of a page: the focused editable element
// (a text field, or a contenteditable host) with its text and caret, the
// replacement of a marked word, and the context menu's opening. The marks
// themselves stay with the host: the page never sees them.
import * as dom from 'linkedom';
import { MouseEvent } from './window.js';
import {
  fieldSelection, insertIntoField, isTextField, setFieldSelection,
} from './editing.js';
import { selectionOf } from './selection.js';
import { activeElementOf } from './navigation.js';
import {
  checkedTextOf, editableHost, isPassword, spellcheckOn,
} from './spelling-marks.js';
import { laidTextOf, wordPointIn } from './text-geometry.js';
import { elementAtPoint, scrollOffset } from './layout.js';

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

const textOf = checkedTextOf;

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
  if (isPassword(field)) return null;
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

const isSpace = (unit) => unit === ' ' || unit === '\t' || unit === '\n' ||
  unit === '\f' || unit === '\r';
const nonSpaces = (text) => [...text].reduce(
  (count, unit) => count + (isSpace(unit) ? 0 : unit.length), 0);

// The offset in `field`'s value of the boundary nearest (x, y) of the view
// in the word shown under the point; -1 off its words. Its shown text
// keeps every unit of the value but white space.
function fieldPointOffset(field, x, y) {
  const [sx, sy] = scrollOffset(field.ownerDocument);
  const px = x + sx;
  const py = y + sy;
  const value = textOf(field);
  const units = [];
  for (let i = 0; i < value.length; i++) if (!isSpace(value[i])) units.push(i);
  let seen = 0;
  for (const [left, top, width, height, text, edges] of laidTextOf(field)) {
    const shown = String(text);
    if (px >= left && px < left + width && py >= top && py < top + height &&
        nonSpaces(shown) > 0) {
      let best = 0;
      for (let i = 1; i <= shown.length; i++) {
        if (Math.abs(left + edges[i] - px) < Math.abs(left + edges[best] - px)) {
          best = i;
        }
      }
      const before = seen + nonSpaces(shown.slice(0, best));
      return best === 0 ? units[before] ?? value.length
        : (units[before - 1] ?? -1) + 1;
    }
    seen += nonSpaces(shown);
  }
  return -1;
}

// The offset in `editable`'s checked text of the word boundary under
// (x, y); -1 off its words.
function pointOffset(editable, x, y) {
  if (isTextField(editable)) return fieldPointOffset(editable, x, y);
  const point = wordPointIn(editable, x, y);
  const offset = point && textOffset(editable, point.node, point.offset);
  return offset ?? -1;
}

// The user asked for the context menu at (x, y): the page's contextmenu
// event, then, unless it was prevented, [editable, whether the point is
// in the focused checked field, whether spelling is checked there, the
// offset in that field's text of the word under the point or -1].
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
  const inFocused = !!editable && editable === focused;
  return [!!editable, inFocused, !!editable && spellcheckOn(editable),
    inFocused ? pointOffset(editable, Number(x), Number(y)) : -1];
}

// Selects [start, end] of `field`'s checked text (the menu's word).
export function selectSpellingRange(field, start, end) {
  if (isTextField(field)) {
    setFieldSelection(field, start, end);
    return;
  }
  const points = [];
  let total = 0;
  const walk = (at) => {
    if (at.nodeType === 3) {
      const length = at.data.length;
      for (const [index, offset] of [[0, start], [1, end]]) {
        if (!points[index] && offset >= total && offset <= total + length) {
          points[index] = [at, offset - total];
        }
      }
      total += length;
      return;
    }
    for (const child of at.childNodes) walk(child);
  };
  walk(field);
  const selection = selectionOf(field.ownerDocument);
  if (points[0] && points[1] && selection) {
    selection.setBaseAndExtent(...points[0], ...points[1]);
  }
}

// The selected text a context menu reports: the focused text field's
// (none of a password's), else the document's.
export function contextMenuSelection(document) {
  const focused = activeElementOf(document);
  if (isTextField(focused)) {
    if (isPassword(focused)) return '';
    const [start, end] = fieldSelection(focused);
    return String(focused.value ?? '').slice(start, end);
  }
  const selection = selectionOf(document);
  return selection ? String(selection.toString()) : '';
}
