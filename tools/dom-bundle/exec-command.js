// `document.execCommand` and the `queryCommand*` members: the editing
// commands act where the page's focus is (a text field, or the selection
// in an editing host), as the browser's own commands do (editing.js,
// editable.js), each after a cancelable `beforeinput` and followed by
// `input`, with the standard's input types. Copy and cut reach the
// clipboard only within the user's activation (the host answers both);
// each world puts the clipboard events in front of them (see
// page_editing_commands.cc), and paste from a script does nothing.
import * as dom from 'linkedom';
import { editFocused, fieldSelection, insertIntoField, isTextField,
  setFieldSelection } from './editing.js';
import { editingHostOf, insertIntoHost } from './editable.js';
import { activeElementOf } from './navigation.js';
import { selectionOf } from './selection.js';

// Each document's host: (0) => the frame's transient activation; (1, text)
// writes the text to the clipboard.
const hosts = new WeakMap();
export function watchEditingCommands(document, host) {
  hosts.set(document, host);
}

const kFormats = { bold: ['b', 'strong'], italic: ['i', 'em'],
  underline: ['u'] };
const kInputTypes = {
  insertText: 'insertText', delete: 'deleteContentBackward',
  forwardDelete: 'deleteContentForward', bold: 'formatBold',
  italic: 'formatItalic', underline: 'formatUnderline', cut: 'deleteByCut',
};
const kCommands = ['bold', 'copy', 'cut', 'delete', 'forwardDelete',
  'insertText', 'italic', 'paste', 'selectAll', 'underline'];
const canonical = (command) => {
  const name = String(command).toLowerCase();
  return kCommands.find((known) => known.toLowerCase() === name) || null;
};

// Where the commands act: the focused text field, or the editing host
// the focus and the selection are in; null for neither.
function editTarget(document) {
  const active = activeElementOf(document);
  if (isTextField(active)) {
    return active.hasAttribute('readonly') || active.hasAttribute('disabled')
      ? null : { field: active };
  }
  const host = editingHostOf(active);
  if (!host) return null;
  const selection = selectionOf(document);
  if (selection.rangeCount) {
    const range = selection.getRangeAt(0);
    if (!host.contains(range.startContainer)) return null;
  }
  return { host };
}

function selectedText(document, target) {
  if (target && target.field) {
    const [start, end] = fieldSelection(target.field);
    return String(target.field.value).slice(start, end);
  }
  return selectionOf(document).toString();
}

// The element of the selection's start, or the focus's.
function formatted(document, target, tags) {
  const selection = selectionOf(document);
  let node = selection.rangeCount ? selection.getRangeAt(0).startContainer
    : target.host;
  if (node && node.nodeType !== 1) node = node.parentNode;
  for (let at = node; at && at !== target.host; at = at.parentNode) {
    if (at.nodeType === 1 && tags.includes(at.localName)) return at;
  }
  return null;
}

function isEnabled(document, command) {
  switch (command) {
    case 'selectAll':
      return true;
    case 'copy':
    case 'cut': {
      const host = hosts.get(document);
      if (!host || !host(0)) return false;
      const target = editTarget(document);
      return command === 'copy' ? selectedText(document, target) !== ''
        : !!target && selectedText(document, target) !== '';
    }
    case 'paste':
      return false;
    case 'bold':
    case 'italic':
    case 'underline': {
      const target = editTarget(document);
      return !!target && !!target.host;
    }
    default:
      return !!editTarget(document);
  }
}

function beforeInput(element, inputType, data) {
  return element.dispatchEvent(new dom.InputEvent('beforeinput',
    { bubbles: true, cancelable: true, composed: true, inputType, data }));
}

// The node after `node` in tree order, its subtree skipped or not.
function following(node, skipChildren) {
  if (!skipChildren && node.firstChild) return node.firstChild;
  for (let at = node; at; at = at.parentNode) {
    if (at.nextSibling) return at.nextSibling;
  }
  return null;
}

// The text nodes `range` holds or cuts, each with its part.
function selectedTextParts(range) {
  const { startContainer: sc, startOffset: so, endContainer: ec,
    endOffset: eo } = range;
  if (sc === ec && sc.nodeType === 3) return [{ node: sc, start: so, end: eo }];
  const parts = [];
  if (sc.nodeType === 3) parts.push({ node: sc, start: so, end: sc.data.length });
  let node = sc.nodeType === 3 ? following(sc, true)
    : (sc.childNodes[so] || following(sc, true));
  const stop = ec.nodeType === 3 ? ec : (ec.childNodes[eo] || following(ec, true));
  for (; node && node !== stop; node = following(node, false)) {
    if (node.nodeType === 3) parts.push({ node, start: 0, end: node.data.length });
  }
  if (ec.nodeType === 3 && node === ec) parts.push({ node: ec, start: 0, end: eo });
  return parts;
}

function toggleFormat(document, target, command) {
  const tags = kFormats[command];
  const selection = selectionOf(document);
  const inside = formatted(document, target, tags);
  if (inside) {
    // Unwrapped: its children take its place.
    const parent = inside.parentNode;
    const first = inside.firstChild;
    const last = inside.lastChild;
    while (inside.firstChild) parent.insertBefore(inside.firstChild, inside);
    inside.remove();
    if (first && last) {
      const range = document.createRange();
      range.setStartBefore(first);
      range.setEndAfter(last);
      selection.removeAllRanges();
      selection.addRange(range);
    }
  } else {
    if (!selection.rangeCount || selection.getRangeAt(0).collapsed) return false;
    // Each text node's selected part gets a wrapper of its own.
    const wrappers = [];
    for (const { node, start, end } of selectedTextParts(selection.getRangeAt(0))) {
      if (start >= end) continue;
      const wrapper = document.createElement(tags[0]);
      const data = node.data;
      if (end < data.length) {
        node.parentNode.insertBefore(document.createTextNode(data.slice(end)),
          node.nextSibling);
      }
      node.parentNode.insertBefore(wrapper, node.nextSibling);
      wrapper.appendChild(document.createTextNode(data.slice(start, end)));
      if (start > 0) node.data = data.slice(0, start);
      else node.remove();
      wrappers.push(wrapper);
    }
    if (!wrappers.length) return false;
    const range = document.createRange();
    range.setStart(wrappers[0], 0);
    const last = wrappers[wrappers.length - 1];
    range.setEnd(last, last.childNodes.length);
    selection.removeAllRanges();
    selection.addRange(range);
  }
  target.host.dispatchEvent(new dom.InputEvent('input',
    { bubbles: true, composed: true, inputType: kInputTypes[command],
      data: null }));
  return true;
}

function run(document, command, value) {
  const target = editTarget(document);
  switch (command) {
    case 'selectAll': {
      if (target) editFocused(document, 'selectAll');
      else if (document.body) selectionOf(document).selectAllChildren(document.body);
      return true;
    }
    case 'paste':
      return false;
    case 'copy':
    case 'cut': {
      const host = hosts.get(document);
      if (!host || !host(0)) return false;
      if (command === 'cut' && !target) return false;
      const text = selectedText(document, target);
      if (text === '') return true;
      if (command === 'cut') {
        const element = target.field || target.host;
        if (!beforeInput(element, 'deleteByCut', null)) return true;
        editFocused(document, 'cut');
      }
      host(1, text);
      return true;
    }
  }
  if (!target) return false;
  const element = target.field || target.host;
  const inputType = kInputTypes[command];
  const data = command === 'insertText' ? String(value ?? '') : null;
  if (kFormats[command]) {
    if (!target.host) return false;
    if (!beforeInput(element, inputType, null)) return true;
    return toggleFormat(document, target, command);
  }
  if (!beforeInput(element, inputType, data)) return true;
  if (command === 'insertText') {
    if (target.field) insertIntoField(target.field, data);
    else insertIntoHost(target.host, data);
    return true;
  }
  // delete (backward) and forwardDelete: the selection, else the
  // character before or after the caret.
  const forward = command === 'forwardDelete';
  if (target.field) {
    const [start, end] = fieldSelection(target.field);
    const length = String(target.field.value).length;
    if (start === end) {
      if (forward ? end >= length : start === 0) return true;
      setFieldSelection(target.field, forward ? start : start - 1,
        forward ? end + 1 : end);
    }
    insertIntoField(target.field, '', inputType);
    return true;
  }
  const selection = selectionOf(document);
  if (selection.rangeCount && selection.getRangeAt(0).collapsed) {
    const range = selection.getRangeAt(0);
    const node = range.startContainer;
    const offset = range.startOffset;
    if (node.nodeType !== 3) return true;
    if (forward ? offset >= node.data.length : offset === 0) return true;
    if (forward) range.setEnd(node, offset + 1);
    else range.setStart(node, offset - 1);
  }
  insertIntoHost(target.host, '', inputType);
  return true;
}

const members = {
  execCommand(command, showUI = false, value = '') {
    if (arguments.length === 0) {
      throw new TypeError("Failed to execute 'execCommand' on 'Document': " +
        '1 argument required, but only 0 present.');
    }
    const name = canonical(command);
    if (!name || !isEnabled(this, name) && name !== 'copy' && name !== 'cut') {
      return false;
    }
    return run(this, name, value);
  },
  queryCommandSupported(command) { return canonical(command) !== null; },
  queryCommandEnabled(command) {
    const name = canonical(command);
    return !!name && isEnabled(this, name);
  },
  queryCommandState(command) {
    const name = canonical(command);
    if (!name || !kFormats[name]) return false;
    const target = editTarget(this);
    return !!(target && target.host && formatted(this, target, kFormats[name]));
  },
  queryCommandIndeterm() { return false; },
  queryCommandValue(command) {
    const name = canonical(command);
    return name && kFormats[name]
      ? String(this.queryCommandState(name)) : '';
  },
};
for (const [name, value] of Object.entries(members)) {
  Object.defineProperty(dom.Document.prototype, name, {
    value, configurable: true, writable: true,
  });
}
