// The editing stand-in of text fields: each field keeps its selection and
// its undo and redo stacks beside its value, and the browser's editing
// commands act on the focused field. Cut and copy answer the text for the
// clipboard; the browser hands paste its text.
import * as dom from 'linkedom';
import { editEditable } from './editable.js';
import { activeElementOf } from './navigation.js';
import { hooks } from './hooks.js';

const kEditing = Symbol('editing');

export function isTextField(element) {
  if (!element) return false;
  if (element.localName === 'textarea') return true;
  if (element.localName !== 'input') return false;
  const type = (element.getAttribute('type') || 'text').toLowerCase();
  return ['text', 'search', 'url', 'tel', 'email', 'password'].includes(type);
}

// A field's state, following its value when the page changed it.
function stateOf(field) {
  const value = String(field.value ?? '');
  let state = field[kEditing];
  if (!state) {
    state = { start: value.length, end: value.length, undo: [], redo: [],
      value };
    field[kEditing] = state;
  }
  if (state.value !== value) {
    state.value = value;
    state.start = state.end = value.length;
  }
  return state;
}

// [start, end] of `field`'s selection.
export function fieldSelection(field) {
  const state = stateOf(field);
  return [state.start, state.end];
}

// Selects [start, end] of `field`'s text, clamped to it.
export function setFieldSelection(field, start, end) {
  const state = stateOf(field);
  const length = state.value.length;
  state.start = Math.max(0, Math.min(start, length));
  state.end = Math.max(state.start, Math.min(end, length));
}

function setValue(field, state, value, caret, inputType, data) {
  field.value = value;
  if (hooks.edited) hooks.edited(field);
  state.value = value;
  state.start = state.end = caret;
  // A deletion's input carries no data.
  field.dispatchEvent(new dom.InputEvent('input',
    { bubbles: true, composed: true, data: data === '' ? null : data,
      inputType }));
}

// Replaces the selection of `field` with `text`, as one undoable step.
export function insertIntoField(field, text, inputType = 'insertText') {
  const state = stateOf(field);
  const value = state.value;
  state.undo.push({ value, start: state.start, end: state.end });
  state.redo = [];
  setValue(field, state,
    value.slice(0, state.start) + text + value.slice(state.end),
    state.start + text.length, inputType, text);
}

function restore(field, state, from, to, inputType) {
  const step = from.pop();
  if (!step) return;
  to.push({ value: state.value, start: state.start, end: state.end });
  setValue(field, state, step.value, step.end, inputType, null);
  state.start = step.start;
  state.end = step.end;
}

// Runs `command` on the focused field of `document`; the text for the
// clipboard for cut and copy, else undefined.
export function editFocused(document, command, text) {
  const field = activeElementOf(document);
  if (!isTextField(field)) return editEditable(document, command, text);
  const state = stateOf(field);
  const selected = state.value.slice(state.start, state.end);
  switch (command) {
    case 'selectAll':
      state.start = 0;
      state.end = state.value.length;
      return undefined;
    case 'unselect':
      state.start = state.end;
      return undefined;
    case 'copy':
      return selected || undefined;
    case 'cut':
      if (!selected) return undefined;
      insertIntoField(field, '', 'deleteByCut');
      return selected;
    case 'delete':
      if (state.start === state.end) {
        if (state.end >= state.value.length) return undefined;
        state.end += 1;
      }
      insertIntoField(field, '', 'deleteContentForward');
      return undefined;
    case 'paste':
    case 'pasteAndMatchStyle':
      if (text) insertIntoField(field, String(text), 'insertFromPaste');
      return undefined;
    case 'insertText':
    case 'replace':
    case 'replaceMisspelling':
      insertIntoField(field, String(text ?? ''),
        command === 'insertText' ? 'insertText' : 'insertReplacementText');
      return undefined;
    case 'undo':
      restore(field, state, state.undo, state.redo, 'historyUndo');
      return undefined;
    case 'redo':
      restore(field, state, state.redo, state.undo, 'historyRedo');
      return undefined;
    default:
      return undefined;
  }
}
