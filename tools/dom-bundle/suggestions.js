// What a frame's suggestion agent learns of the document's form fields:
// text the user changed, keys, how and where the focus moved, scrolls;
// the field's state it reads (value, selection, the datalist options the
// typed text matches, the box of the last layout); and the value it sets
// as the user would.
import * as dom from 'linkedom';
import { fieldSelection, isTextField } from './editing.js';
import { activeElementOf } from './navigation.js';

const kTextChanged = 0;
const kKeyDown = 1;
const kFocusCause = 2;
const kFocusChanged = 3;
const kLostFocus = 4;
const kScrolled = 5;

const kKeyCodes = { ArrowUp: 38, Up: 38, ArrowDown: 40, Down: 40 };
const kSetting = Symbol('settingSuggestion');

function isInput(element) {
  return !!element && element.localName === 'input';
}

export function setFormFieldHost(document, notify) {
  const tell = (kind, element, number) => {
    try {
      notify(kind, element || null, number | 0);
    } catch {
      // The agent's trouble is not the page's.
    }
  };
  document.addEventListener('input', (event) => {
    if (!document[kSetting] && isTextField(event.target)) {
      tell(kTextChanged, event.target, 0);
    }
  }, true);
  document.addEventListener('keydown', (event) => {
    if (!isTextField(event.target)) return;
    tell(kKeyDown, event.target,
      event.keyCode || kKeyCodes[event.key] || 0);
  }, true);
  document.addEventListener('mousedown', (event) => {
    tell(kFocusCause, null, isTextField(event.target) ? 1 : 0);
  }, true);
  document.addEventListener('focusin', (event) => {
    tell(kFocusChanged, event.target, 0);
  }, true);
  document.addEventListener('focusout', () => tell(kLostFocus, null, 0),
    true);
  document.addEventListener('scroll', () => tell(kScrolled, null, 0), true);
}

// The typed text matches an option whose value or label starts with it,
// whatever the case.
function matches(typed, option) {
  if (!typed) return true;
  const lower = typed.toLowerCase();
  return option.value.toLowerCase().startsWith(lower) ||
    option.label.toLowerCase().startsWith(lower);
}

function optionsOf(input, typed) {
  const id = input.getAttribute('list');
  const list = id && input.ownerDocument.getElementById(id);
  if (!list || list.localName !== 'datalist') return [];
  const out = [];
  for (const option of list.querySelectorAll('option')) {
    if (option.hasAttribute('disabled')) continue;
    const value = option.hasAttribute('value')
      ? String(option.getAttribute('value')) : String(option.textContent);
    if (!value) continue;
    const label = option.hasAttribute('label')
      ? String(option.getAttribute('label')) : String(option.textContent);
    const entry = { value, label: label.trim() };
    if (matches(typed, entry)) out.push(entry.value, entry.label);
  }
  return out;
}

// [textField, input, textInput, excluded, value, selectionStart,
// selectionEnd, [value, label, ...], x, y, width, height]
export function formFieldState(element) {
  const textField = isTextField(element);
  const input = isInput(element);
  const value = textField ? String(element.value ?? '') : '';
  const [start, end] = textField ? fieldSelection(element) : [0, 0];
  const excluded = !!element && (element.hasAttribute('readonly') ||
    element.hasAttribute('disabled'));
  const box = element && typeof element.getBoundingClientRect === 'function'
    ? element.getBoundingClientRect() : null;
  return [textField, input, input && textField, excluded, value, start, end,
    input && textField ? optionsOf(element, value) : [],
    box ? box.x : 0, box ? box.y : 0, box ? box.width : 0,
    box ? box.height : 0];
}

export function setFocusedFieldValue(document, value) {
  const field = activeElementOf(document);
  if (!isInput(field) || !isTextField(field)) return false;
  document[kSetting] = true;
  try {
    field.value = String(value);
    field.dispatchEvent(new dom.InputEvent('input',
      { bubbles: true, composed: true, inputType: 'insertReplacementText' }));
    field.dispatchEvent(new dom.Event('change', { bubbles: true }));
  } finally {
    document[kSetting] = false;
  }
  return true;
}
