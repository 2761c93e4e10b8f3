// The editing stand-in of editable content (`contenteditable` hosts): the
// browser's editing commands and typed characters act on the document's
// selection inside the focused host, each change an undoable step of the
// host's own stacks, and `input` fires at the host as for a field.
import * as dom from 'linkedom';
import { activeElementOf } from './navigation.js';
import { selectionOf } from './selection.js';

const kHistory = Symbol('editableHistory');

function attributeOf(element, name) {
  const value = element.getAttribute && element.getAttribute(name);
  return value === null || value === undefined ? null
    : String(value).toLowerCase();
}

// The outermost editing host `node` is in (a `contenteditable="false"`
// part ends the climb), or null.
export function editingHostOf(node) {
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

function isInside(host, node) {
  return !!node && (node === host || host.contains(node));
}

// The selection's range when it lies inside `host`; else the caret goes to
// the host's end first, as a focused host with no selection in it has.
function rangeIn(host) {
  const selection = selectionOf(host.ownerDocument);
  if (selection.rangeCount) {
    const range = selection.getRangeAt(0);
    if (isInside(host, range.startContainer) &&
        isInside(host, range.endContainer)) {
      return range;
    }
  }
  selection.collapse(host, host.childNodes.length);
  return selection.getRangeAt(0);
}

// Puts the caret at the end of `node`'s content when a press lands in an
// editing host whose content the selection is not in yet; a selection
// already there stays (a press gives no finer point than the element).
export function placeCaret(node) {
  const host = editingHostOf(node);
  if (!host) return;
  const selection = selectionOf(host.ownerDocument);
  if (selection.rangeCount) {
    const range = selection.getRangeAt(0);
    if (isInside(host, range.startContainer) &&
        isInside(host, range.endContainer)) {
      return;
    }
  }
  const at = node.nodeType === 1 ? node : host;
  selection.collapse(at, at.childNodes.length);
}

function historyOf(host) {
  if (!host[kHistory]) host[kHistory] = { undo: [], redo: [] };
  return host[kHistory];
}

function snapshot(host) {
  return host.innerHTML;
}

function changed(host, inputType, data) {
  host.dispatchEvent(new dom.InputEvent('input',
    { bubbles: true, composed: true, data, inputType }));
}

// Removes what the selection's `range` inside `host` holds: the nodes
// wholly inside it and the selected parts of the text nodes at its ends.
function deleteSelected(host, selection, range) {
  const start = range.startContainer;
  const startOffset = range.startOffset;
  const end = range.endContainer;
  const endOffset = range.endOffset;
  if (start === end && start.nodeType === 3) {
    start.data = start.data.slice(0, startOffset) + start.data.slice(endOffset);
    return;
  }
  const inside = [];
  const visit = (node) => {
    for (const child of Array.from(node.childNodes)) {
      if (child !== start && child !== end &&
          selection.containsNode(child, false)) {
        inside.push(child);
      } else {
        visit(child);
      }
    }
  };
  visit(host);
  for (const node of inside) node.remove();
  if (start.nodeType === 3) start.data = start.data.slice(0, startOffset);
  if (end.nodeType === 3 && end !== start) end.data = end.data.slice(endOffset);
}

// Replaces the selection inside `host` with `text`, the caret after it.
export function insertIntoHost(host, text, inputType = 'insertText') {
  const history = historyOf(host);
  history.undo.push(snapshot(host));
  history.redo = [];
  const range = rangeIn(host);
  const selection = selectionOf(host.ownerDocument);
  const node = range.startContainer;
  const offset = range.startOffset;
  if (!range.collapsed) deleteSelected(host, selection, range);
  if (text) {
    if (node.nodeType === 3) {
      node.data = node.data.slice(0, offset) + text + node.data.slice(offset);
      selection.collapse(node, offset + text.length);
    } else {
      const added = host.ownerDocument.createTextNode(text);
      node.insertBefore(added, node.childNodes[offset] || null);
      selection.collapse(added, text.length);
    }
  } else {
    selection.collapse(node, offset);
  }
  changed(host, inputType, text || null);
}

function restore(host, from, to, inputType) {
  const markup = from.pop();
  if (markup === undefined) return;
  to.push(snapshot(host));
  host.innerHTML = markup;
  selectionOf(host.ownerDocument).collapse(host, host.childNodes.length);
  changed(host, inputType, null);
}

// Runs `command` on the editable content `document`'s focus is in; the
// text for the clipboard for cut and copy, else undefined.
export function editEditable(document, command, text) {
  const host = editingHostOf(activeElementOf(document));
  if (!host) return undefined;
  const selection = selectionOf(document);
  const range = rangeIn(host);
  const selected = range.toString();
  switch (command) {
    case 'selectAll':
      selection.selectAllChildren(host);
      return undefined;
    case 'unselect':
      selection.collapse(range.endContainer, range.endOffset);
      return undefined;
    case 'copy':
      return selected || undefined;
    case 'cut':
      if (!selected) return undefined;
      insertIntoHost(host, '', 'deleteByCut');
      return selected;
    case 'delete': {
      if (range.collapsed) {
        // The character after the caret, within its text node.
        const node = range.startContainer;
        if (node.nodeType !== 3 || range.startOffset >= node.data.length) {
          return undefined;
        }
        range.setEnd(node, range.startOffset + 1);
      }
      insertIntoHost(host, '', 'deleteContentForward');
      return undefined;
    }
    case 'paste':
    case 'pasteAndMatchStyle':
      if (text) insertIntoHost(host, String(text), 'insertFromPaste');
      return undefined;
    case 'insertText':
    case 'replace':
    case 'replaceMisspelling':
      insertIntoHost(host, String(text ?? ''),
        command === 'insertText' ? 'insertText' : 'insertReplacementText');
      return undefined;
    case 'undo': {
      const history = historyOf(host);
      restore(host, history.undo, history.redo, 'historyUndo');
      return undefined;
    }
    case 'redo': {
      const history = historyOf(host);
      restore(host, history.redo, history.undo, 'historyRedo');
      return undefined;
    }
    default:
      return undefined;
  }
}
