// Form controls as web code expects them: a form's listed elements by
// index and name, radio groups, constraint validation with its messages
// and `invalid` events, a field's value apart from its default, number
// and date values with stepping, and the selection of a text field (the
// one typed keys edit).
import * as dom from 'linkedom';
import { hooks } from './hooks.js';
import { HTMLCollection } from './named-access.js';
import { fieldSelection, setFieldSelection } from './editing.js';
import {
  focusElement, formOwner, inputType, isDisabled, isFocusable,
  isSubmitButton, labeledControl, optionValue, radioGroup, selectedOptions,
} from './navigation.js';
import { statePseudos } from './state-pseudos.js';

const classes = {};

// Per-element state, out of every world's reach.
const kValue = Symbol('value');
const kEdited = Symbol('edited');
const kDefaultChecked = Symbol('defaultChecked');
const kIndeterminate = Symbol('indeterminate');
const kCustomError = Symbol('customError');
const kValidity = Symbol('validity');
const kDirection = Symbol('direction');
const kElements = Symbol('elements');

const kListed = new Set(['button', 'fieldset', 'input', 'object', 'output',
  'select', 'textarea']);
const kTextTypes = new Set(['text', 'search', 'url', 'tel', 'email',
  'password']);
// Types whose selection a script may read and set.
const kSelectable = new Set(['text', 'search', 'url', 'tel', 'password']);
const kReadOnlyTypes = new Set(['text', 'search', 'url', 'tel', 'email',
  'password', 'date', 'month', 'week', 'time', 'datetime-local', 'number']);
const kDefaultTypes = new Set(['hidden', 'submit', 'image', 'reset',
  'button']);

function domError(message, name) {
  return new classes.DOMException(message, name);
}

// --- Numbers and dates ----------------------------------------------------

const kNumber = /^-?(?:\d+|\d*\.\d+)(?:[eE][+-]?\d+)?$/;
const pad = (n, width = 2) => String(n).padStart(width, '0');
const daysIn = (year, month) => new Date(Date.UTC(year, month, 0))
  .getUTCDate();
const kDay = 86400000;

function parseDate(text) {
  const match = /^(\d{4,})-(\d\d)-(\d\d)$/.exec(text);
  if (!match) return NaN;
  const [year, month, day] = match.slice(1).map(Number);
  if (year < 1 || month < 1 || month > 12 || day < 1 ||
      day > daysIn(year, month)) {
    return NaN;
  }
  const date = new Date(0);
  date.setUTCFullYear(year, month - 1, day);
  return date.getTime();
}

function parseTime(text) {
  const match = /^(\d\d):(\d\d)(?::(\d\d)(?:\.(\d{1,3}))?)?$/.exec(text);
  if (!match) return NaN;
  const [hour, minute, second] = match.slice(1, 4)
    .map((v) => Number(v ?? 0));
  if (hour > 23 || minute > 59 || second > 59) return NaN;
  const fraction = match[4] ? Number(match[4].padEnd(3, '0')) : 0;
  return ((hour * 60 + minute) * 60 + second) * 1000 + fraction;
}

// The Monday of ISO week 1 of `year`, in milliseconds.
function weekOne(year) {
  const date = new Date(0);
  date.setUTCFullYear(year, 0, 4);
  return date.getTime() - ((date.getUTCDay() + 6) % 7) * kDay;
}

function parseWeek(text) {
  const match = /^(\d{4,})-W(\d\d)$/.exec(text);
  if (!match) return NaN;
  const year = Number(match[1]);
  const week = Number(match[2]);
  const weeks = Math.round((weekOne(year + 1) - weekOne(year)) / (7 * kDay));
  if (year < 1 || week < 1 || week > weeks) return NaN;
  return weekOne(year) + (week - 1) * 7 * kDay;
}

function parseMonth(text) {
  const match = /^(\d{4,})-(\d\d)$/.exec(text);
  if (!match) return NaN;
  const year = Number(match[1]);
  const month = Number(match[2]);
  if (year < 1 || month < 1 || month > 12) return NaN;
  return (year - 1970) * 12 + month - 1;
}

function formatDate(ms) {
  const date = new Date(ms);
  return `${pad(date.getUTCFullYear(), 4)}-${pad(date.getUTCMonth() + 1)}-` +
    pad(date.getUTCDate());
}

function formatTime(ms) {
  const day = ((ms % kDay) + kDay) % kDay;
  const hours = Math.floor(day / 3600000);
  const minutes = Math.floor(day / 60000) % 60;
  const seconds = Math.floor(day / 1000) % 60;
  const millis = Math.round(day % 1000);
  let text = `${pad(hours)}:${pad(minutes)}`;
  if (seconds || millis) text += `:${pad(seconds)}`;
  if (millis) text += `.${pad(millis, 3)}`;
  return text;
}

function formatWeek(ms) {
  const year = new Date(ms + 3 * kDay).getUTCFullYear();
  const week = Math.floor((ms - weekOne(year)) / (7 * kDay)) + 1;
  return `${pad(year, 4)}-W${pad(week)}`;
}

function formatMonth(months) {
  const year = 1970 + Math.floor(months / 12);
  return `${pad(year, 4)}-${pad(((months % 12) + 12) % 12 + 1)}`;
}

// Per type: the value as a number, the number as a value, the default
// step, its scale and the default step base.
const kNumeric = {
  number: { parse: (t) => (kNumber.test(t) ? Number(t) : NaN),
    format: (n) => String(n), step: 1, scale: 1, base: 0 },
  range: { parse: (t) => (kNumber.test(t) ? Number(t) : NaN),
    format: (n) => String(n), step: 1, scale: 1, base: 0 },
  date: { parse: parseDate, format: formatDate, step: 1, scale: kDay,
    base: 0, asDate: true },
  month: { parse: parseMonth, format: formatMonth, step: 1, scale: 1,
    base: 0, asDate: true },
  week: { parse: parseWeek, format: formatWeek, step: 1, scale: 7 * kDay,
    base: -259200000, asDate: true },
  time: { parse: parseTime, format: formatTime, step: 60, scale: 1000,
    base: 0, asDate: true },
  'datetime-local': {
    parse: (text) => {
      const match = /^(.+)[T ](.+)$/.exec(text);
      if (!match) return NaN;
      return parseDate(match[1]) + parseTime(match[2]);
    },
    format: (ms) => `${formatDate(ms)}T${formatTime(ms)}`,
    step: 60, scale: 1000, base: 0,
  },
};

const tidy = (n) => Number(n.toPrecision(15));

function numericOf(input) {
  return kNumeric[inputType(input)] || null;
}

function attributeNumber(input, name) {
  const kind = numericOf(input);
  const text = input.getAttribute(name);
  if (!kind || text === null) return NaN;
  return kind.parse(text);
}

function minimumOf(input) {
  const min = attributeNumber(input, 'min');
  if (!Number.isNaN(min)) return min;
  return inputType(input) === 'range' ? 0 : NaN;
}

function maximumOf(input) {
  const max = attributeNumber(input, 'max');
  if (!Number.isNaN(max)) return max;
  return inputType(input) === 'range' ? 100 : NaN;
}

// The allowed step in value units; null for "any".
function stepOf(input) {
  const kind = numericOf(input);
  const text = (input.getAttribute('step') || '').trim();
  if (text.toLowerCase() === 'any') return null;
  const step = kNumber.test(text) ? Number(text) : NaN;
  const count = step > 0 ? step : kind.step;
  return inputType(input) === 'month' ? Math.max(1, Math.round(count))
    : count * kind.scale;
}

function stepBaseOf(input) {
  const min = attributeNumber(input, 'min');
  if (!Number.isNaN(min)) return min;
  const value = attributeNumber(input, 'value');
  if (!Number.isNaN(value)) return value;
  return numericOf(input).base;
}

const isMultiple = (value, step) => {
  const ratio = value / step;
  return Math.abs(ratio - Math.round(ratio)) <
    1e-9 * Math.max(1, Math.abs(ratio));
};

// --- Values -------------------------------------------------------------

// A valid e-mail address: a local part, then dot-separated labels.
const kLabel = '[a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?';
const kEmail = new RegExp("^[a-zA-Z0-9.!#$%&'*+/=?^_`{|}~-]+@" +
  `${kLabel}(?:\\.${kLabel})*$`);
const stripNewlines = (text) => text.replace(/[\r\n]/g, '');
const trimSpace = (text) => text.replace(/^[\t\n\f\r ]+|[\t\n\f\r ]+$/g, '');

// The value sanitization of `type`.
function sanitize(input, type, value) {
  if (kTextTypes.has(type) && type !== 'email' && type !== 'url') {
    return stripNewlines(value);
  }
  if (type === 'email') {
    const text = trimSpace(stripNewlines(value));
    return input.hasAttribute('multiple')
      ? text.split(',').map(trimSpace).join(',') : text;
  }
  if (type === 'url') return trimSpace(stripNewlines(value));
  if (type === 'color') {
    return /^#[0-9a-fA-F]{6}$/.test(value) ? value.toLowerCase() : '#000000';
  }
  const kind = kNumeric[type];
  if (!kind) return value;
  if (type === 'datetime-local') {
    const ms = kind.parse(value);
    return Number.isNaN(ms) ? '' : kind.format(ms);
  }
  const number = kind.parse(value);
  if (type !== 'range') return Number.isNaN(number) ? '' : value;
  const min = minimumOf(input);
  const max = Math.max(min, maximumOf(input));
  let result = Number.isNaN(number) ? min + (max - min) / 2 : number;
  result = Math.min(max, Math.max(min, result));
  const step = stepOf(input);
  if (step !== null) {
    const base = stepBaseOf(input);
    let aligned = base + Math.round((result - base) / step) * step;
    if (aligned > max) aligned -= step;
    result = tidy(aligned);
  }
  return String(result);
}

function inputValue(input) {
  const type = inputType(input);
  const attribute = input.getAttribute('value');
  if (kDefaultTypes.has(type)) return attribute ?? '';
  if (type === 'checkbox' || type === 'radio') return attribute ?? 'on';
  const raw = input[kValue] !== undefined ? input[kValue] : attribute ?? '';
  return sanitize(input, type, raw);
}

function setInputValue(input, value) {
  const type = inputType(input);
  const text = value === null ? '' : String(value);
  if (kDefaultTypes.has(type) || type === 'checkbox' || type === 'radio') {
    input.setAttribute('value', text);
    return;
  }
  input[kValue] = sanitize(input, type, text);
  input[kEdited] = false;
  changed(input);
}

const textareaValue = (area) => (area[kValue] !== undefined ? area[kValue]
  : area.textContent).replace(/\r\n?/g, '\n');

// Selectors and computed styles hear that a control's state moved (under
// a name no attribute has).
function changed(element) {
  if (hooks.changed) hooks.changed(element, ':state');
}

// --- Constraint validation ---------------------------------------------

function isFormAssociatedCustom(element) {
  return !!(element.constructor &&
    element.constructor.formAssociated === true &&
    element.localName.includes('-'));
}

function isReadOnly(element) {
  if (!element.hasAttribute('readonly')) return false;
  if (element.localName === 'textarea') return true;
  return element.localName === 'input' &&
    kReadOnlyTypes.has(inputType(element));
}

// Whether `element` takes part in constraint validation.
export function willValidate(element) {
  const name = element.localName;
  if (isFormAssociatedCustom(element)) {
    return !isDisabled(element) && !element.closest('datalist') &&
      !element.hasAttribute('readonly');
  }
  if (!['button', 'input', 'select', 'textarea'].includes(name)) return false;
  if (isDisabled(element) || element.closest('datalist')) return false;
  if (name === 'button') {
    const type = (element.getAttribute('type') || '').toLowerCase();
    return type !== 'reset' && type !== 'button';
  }
  if (name === 'input') {
    const type = inputType(element);
    if (['hidden', 'reset', 'button'].includes(type)) return false;
  }
  return !isReadOnly(element);
}

function controlValue(element) {
  if (element.localName === 'textarea') return textareaValue(element);
  if (element.localName === 'input') return inputValue(element);
  return '';
}

function valueMissing(element) {
  if (!element.hasAttribute('required')) return false;
  const name = element.localName;
  if (name === 'select') {
    const chosen = selectedOptions(element);
    return chosen.length === 0 || chosen.every((o) => optionValue(o) === '');
  }
  if (name === 'textarea') return textareaValue(element) === '';
  if (name !== 'input') return false;
  const type = inputType(element);
  if (type === 'checkbox') return !element.hasAttribute('checked');
  if (type === 'radio') {
    return !radioGroup(element).some((r) => r.hasAttribute('checked'));
  }
  if (type === 'file') return !(element.files && element.files.length);
  if (kDefaultTypes.has(type) || type === 'range' || type === 'color') {
    return false;
  }
  return inputValue(element) === '';
}

function isUrl(text) {
  return /^[a-zA-Z][a-zA-Z0-9+.-]*:[^\s]*$/.test(text);
}

// The validity flags of `element` (all false when it is valid).
function flagsOf(element) {
  const flags = {
    valueMissing: false, typeMismatch: false, patternMismatch: false,
    tooLong: false, tooShort: false, rangeUnderflow: false,
    rangeOverflow: false, stepMismatch: false, badInput: false,
    customError: !!element[kCustomError],
  };
  if (isFormAssociatedCustom(element)) {
    return { ...flags, ...(internalsOf(element)?.flags || {}) };
  }
  if (!willValidate(element) || isSubmitButton(element)) return flags;
  flags.valueMissing = valueMissing(element);
  const value = controlValue(element);
  if (element.localName === 'input' || element.localName === 'textarea') {
    const type = element.localName === 'input' ? inputType(element) : 'text';
    if (value !== '' && element[kEdited]) {
      const max = Number.parseInt(element.getAttribute('maxlength'), 10);
      const min = Number.parseInt(element.getAttribute('minlength'), 10);
      if (max >= 0 && value.length > max) flags.tooLong = true;
      if (min >= 0 && value.length < min) flags.tooShort = true;
    }
    if (element.localName === 'input' && value !== '') {
      if (type === 'email') {
        const list = element.hasAttribute('multiple') ? value.split(',')
          : [value];
        flags.typeMismatch = !list.every((address) => kEmail.test(address));
      } else if (type === 'url') {
        flags.typeMismatch = !isUrl(value);
      }
      const pattern = element.getAttribute('pattern');
      if (pattern !== null && kTextTypes.has(type)) {
        let expression = null;
        try {
          expression = new RegExp(`^(?:${pattern})$`, 'u');
        } catch {}
        if (expression) {
          const parts = type === 'email' && element.hasAttribute('multiple')
            ? value.split(',') : [value];
          flags.patternMismatch = !parts.every((part) => expression.test(part));
        }
      }
      const kind = kNumeric[type];
      if (kind) {
        const number = kind.parse(value);
        if (!Number.isNaN(number)) {
          const min = minimumOf(element);
          const max = maximumOf(element);
          if (number < min) flags.rangeUnderflow = true;
          if (number > max) flags.rangeOverflow = true;
          const step = stepOf(element);
          if (step !== null &&
              !isMultiple(number - stepBaseOf(element), step)) {
            flags.stepMismatch = true;
          }
        }
      }
    }
  }
  return flags;
}

const isValid = (flags) => !Object.values(flags).some(Boolean);

export class ValidityState {
  constructor(element) { this[kValidity] = element; }
}
for (const name of ['valueMissing', 'typeMismatch', 'patternMismatch',
  'tooLong', 'tooShort', 'rangeUnderflow', 'rangeOverflow', 'stepMismatch',
  'badInput', 'customError']) {
  Object.defineProperty(ValidityState.prototype, name, {
    get() { return flagsOf(this[kValidity])[name]; },
    configurable: true, enumerable: true,
  });
}
Object.defineProperty(ValidityState.prototype, 'valid', {
  get() { return isValid(flagsOf(this[kValidity])); },
  configurable: true, enumerable: true,
});

function suffix(count) {
  return count === 1 ? 'character' : 'characters';
}

// The message a browser shows for the first failing constraint.
export function messageOf(element) {
  if (!willValidate(element)) return '';
  const flags = flagsOf(element);
  if (flags.customError) return element[kCustomError];
  if (isFormAssociatedCustom(element)) {
    return isValid(flags) ? '' : internalsOf(element)?.message || '';
  }
  const type = element.localName === 'input' ? inputType(element) : '';
  const value = controlValue(element);
  if (flags.valueMissing) {
    if (type === 'checkbox') {
      return 'Please check this box if you want to proceed.';
    }
    if (type === 'radio') return 'Please select one of these options.';
    if (type === 'file') return 'Please select a file.';
    if (element.localName === 'select') {
      return 'Please select an item in the list.';
    }
    return 'Please fill out this field.';
  }
  if (flags.typeMismatch) {
    return type === 'email' ? 'Please enter an email address.'
      : 'Please enter a URL.';
  }
  if (flags.patternMismatch) return 'Please match the requested format.';
  if (flags.tooLong) {
    const max = element.getAttribute('maxlength');
    return `Please shorten this text to ${max} ${suffix(Number(max))} or ` +
      `less (you are currently using ${value.length} ${suffix(value.length)}).`;
  }
  if (flags.tooShort) {
    const min = element.getAttribute('minlength');
    return `Please lengthen this text to ${min} ${suffix(Number(min))} or ` +
      `more (you are currently using ${value.length} ${suffix(value.length)}).`;
  }
  const kind = kNumeric[type];
  if (flags.rangeUnderflow) {
    return 'Value must be greater than or equal to ' +
      `${kind.format(minimumOf(element))}.`;
  }
  if (flags.rangeOverflow) {
    return 'Value must be less than or equal to ' +
      `${kind.format(maximumOf(element))}.`;
  }
  if (flags.stepMismatch) {
    const step = stepOf(element);
    const base = stepBaseOf(element);
    const number = kind.parse(value);
    const low = tidy(base + Math.floor((number - base) / step) * step);
    const high = tidy(low + step);
    return 'Please enter a valid value. The two nearest valid values are ' +
      `${kind.format(low)} and ${kind.format(high)}.`;
  }
  return '';
}

// Fires `invalid` at `element` when it fails; answers whether it passed
// and, when it failed, whether the page let the browser report it.
export function check(element) {
  if (!willValidate(element) || isValid(flagsOf(element))) {
    return { valid: true, report: false };
  }
  const report = element.dispatchEvent(
    new classes.Event('invalid', { cancelable: true }));
  return { valid: false, report };
}

function reportFirst(elements) {
  let valid = true;
  let focused = false;
  for (const element of elements) {
    const result = check(element);
    if (result.valid) continue;
    valid = false;
    if (result.report && !focused && isFocusable(element)) {
      focusElement(element);
      focused = true;
    }
  }
  return valid;
}

// --- Forms ----------------------------------------------------------------

// Every change to the realm's trees and attributes, counted: a form's
// listed elements are gathered again only after one. Joined to the other
// modules' hook on first use, once they all set theirs.
let generation = 0;
let watching = false;
function watch() {
  watching = true;
  const previous = hooks.changed;
  hooks.changed = (element, name) => {
    generation++;
    if (previous) previous(element, name);
  };
}
const kListedCache = Symbol('listed');

// The form's listed elements in tree order (image buttons left out, as
// `elements` has them), within the form's tree (a form out of its
// document keeps its own); the same array until a tree changes.
export function listedOf(form) {
  if (!watching) watch();
  const cached = form[kListedCache];
  if (cached && cached.generation === generation &&
      cached.document === form.ownerDocument) {
    return cached.list;
  }
  let root = form;
  while (root.parentNode) root = root.parentNode;
  const owned = [];
  for (const element of root.querySelectorAll('*')) {
    if (!kListed.has(element.localName) && !isFormAssociatedCustom(element)) {
      continue;
    }
    if (element.localName === 'input' && inputType(element) === 'image') {
      continue;
    }
    if (formOwner(element) === form) owned.push(element);
  }
  form[kListedCache] = { generation, document: form.ownerDocument,
    list: owned };
  return owned;
}

const namesOf = (element) => [element.getAttribute('id'),
  element.getAttribute('name')].filter((key) => key);

export class HTMLFormControlsCollection extends HTMLCollection {
  namedItem(name) {
    const key = String(name);
    if (key === '') return null;
    const found = this.filter((element) => namesOf(element).includes(key));
    if (found.length === 0) return null;
    if (found.length === 1) return found[0];
    return radioNodeList(found);
  }
}

export class RadioNodeList extends dom.NodeList {
  get value() {
    const checked = this.find((element) => element.localName === 'input' &&
      inputType(element) === 'radio' && element.hasAttribute('checked'));
    return checked ? inputValue(checked) : '';
  }
  set value(value) {
    const text = String(value);
    const radio = this.find((element) => element.localName === 'input' &&
      inputType(element) === 'radio' && inputValue(element) === text);
    if (radio) radio.checked = true;
  }
  item(index) { return index < this.length ? this[index] : null; }
}

function radioNodeList(elements) {
  const list = new RadioNodeList();
  list.push(...elements);
  return list;
}

// The live collection of a form: refilled whenever it is read (a proxy,
// as the host reads named interfaces' items through their traps).
function elementsOf(form) {
  if (form[kElements]) return form[kElements];
  const target = new HTMLFormControlsCollection();
  let filled = null;
  const fill = () => {
    const list = listedOf(form);
    if (list === filled) return target;
    filled = list;
    target.length = 0;
    target.push(...list);
    return target;
  };
  const proxy = new Proxy(target, {
    get(_, key) {
      fill();
      if (typeof key === 'string' && !/^\d+$/.test(key) && !(key in target)) {
        return target.namedItem(key) ?? undefined;
      }
      const value = Reflect.get(target, key, target);
      return typeof value === 'function' ? value.bind(target) : value;
    },
    has(_, key) {
      fill();
      return key in target ||
        (typeof key === 'string' && target.namedItem(key) !== null);
    },
    getOwnPropertyDescriptor(_, key) {
      fill();
      return Reflect.getOwnPropertyDescriptor(target, key);
    },
    ownKeys() {
      fill();
      return Reflect.ownKeys(target);
    },
    set() { return true; },
  });
  form[kElements] = proxy;
  return proxy;
}

// `form.name`: the form's control of that id or name (the list of them
// when several share it); undefined for none.
export function formNamedItem(form, name) {
  if (!form || form.localName !== 'form') return undefined;
  const key = String(name);
  const found = listedOf(form).filter((element) =>
    namesOf(element).includes(key));
  if (found.length === 0) return undefined;
  return found.length === 1 ? found[0] : radioNodeList(found);
}

function resetControl(element) {
  if (element.localName === 'input' || element.localName === 'textarea') {
    delete element[kValue];
    element[kEdited] = false;
  }
  if (element.localName === 'input' && element[kDefaultChecked] !== undefined) {
    element.toggleAttribute('checked', element[kDefaultChecked]);
    delete element[kDefaultChecked];
  }
  if (isFormAssociatedCustom(element) && element.formResetCallback) {
    element.formResetCallback();
  }
  changed(element);
}

// --- Selection ------------------------------------------------------------

function selectable(field) {
  return field.localName === 'textarea' ||
    (field.localName === 'input' && kSelectable.has(inputType(field)));
}

function refuseSelection(field, member) {
  if (!selectable(field)) {
    throw domError(`Failed to ${member.startsWith('set') ? 'execute' : 'set'}` +
      ` '${member}' on '${field.localName === 'input' ? 'HTMLInputElement'
        : 'HTMLTextAreaElement'}': The input element's type ` +
      `('${inputType(field)}') does not support selection.`,
    'InvalidStateError');
  }
}

function fireSelect(field) {
  Promise.resolve().then(() => field.dispatchEvent(
    new classes.Event('select', { bubbles: true })));
}

function setRange(field, start, end, direction) {
  const length = field.value.length;
  const to = Math.min(Math.max(0, Number(end) >>> 0), length);
  const from = Math.min(Math.max(0, Number(start) >>> 0), to);
  setFieldSelection(field, from, to);
  field[kDirection] = direction === 'forward' || direction === 'backward'
    ? direction : 'none';
  fireSelect(field);
}

const selectionMembers = {
  get selectionStart() {
    return selectable(this) ? fieldSelection(this)[0] : null;
  },
  set selectionStart(value) {
    refuseSelection(this, 'selectionStart');
    const [, end] = fieldSelection(this);
    const start = Number(value) >>> 0;
    setRange(this, start, Math.max(start, end), this[kDirection]);
  },
  get selectionEnd() {
    return selectable(this) ? fieldSelection(this)[1] : null;
  },
  set selectionEnd(value) {
    refuseSelection(this, 'selectionEnd');
    const [start] = fieldSelection(this);
    const end = Number(value) >>> 0;
    setRange(this, Math.min(start, end), end, this[kDirection]);
  },
  get selectionDirection() {
    return selectable(this) ? this[kDirection] || 'none' : null;
  },
  set selectionDirection(value) {
    refuseSelection(this, 'selectionDirection');
    const [start, end] = fieldSelection(this);
    setRange(this, start, end, String(value));
  },
  setSelectionRange(start, end, direction = 'none') {
    refuseSelection(this, 'setSelectionRange');
    setRange(this, start, end, direction);
  },
  select() {
    if (!selectable(this) && !(this.localName === 'input' &&
        kTextTypes.has(inputType(this)))) {
      return;
    }
    setFieldSelection(this, 0, this.value.length);
    this[kDirection] = 'none';
    fireSelect(this);
  },
  setRangeText(replacement, start, end, mode = 'preserve') {
    refuseSelection(this, 'setRangeText');
    const value = this.value;
    let [from, to] = fieldSelection(this);
    const [oldStart, oldEnd] = [from, to];
    if (arguments.length >= 3) {
      from = Math.min(Number(start) >>> 0, value.length);
      to = Math.min(Number(end) >>> 0, value.length);
      if (from > to) {
        throw domError("Failed to execute 'setRangeText': The provided " +
          `start value (${from}) is larger than the provided end value ` +
          `(${to}).`, 'IndexSizeError');
      }
    }
    const text = String(replacement);
    this.value = value.slice(0, from) + text + value.slice(to);
    this[kEdited] = false;
    const length = this.value.length;
    const added = text.length - (to - from);
    let selStart = oldStart;
    let selEnd = oldEnd;
    switch (String(mode)) {
      case 'select':
        selStart = from;
        selEnd = from + text.length;
        break;
      case 'start':
        selStart = selEnd = from;
        break;
      case 'end':
        selStart = selEnd = from + text.length;
        break;
      default: {
        const shift = (at) => (at > to ? at + added
          : at > from ? from : at);
        selStart = shift(oldStart);
        selEnd = oldEnd > to ? oldEnd + added
          : oldEnd > from ? from + text.length : oldEnd;
      }
    }
    setFieldSelection(this, Math.min(selStart, length),
      Math.min(selEnd, length));
    fireSelect(this);
  },
};

// --- Installation -------------------------------------------------------

function define(prototype, members) {
  for (const [name, descriptor] of Object.entries(
    Object.getOwnPropertyDescriptors(members))) {
    Object.defineProperty(prototype, name,
      { ...descriptor, configurable: true, enumerable: true });
  }
}

const validationMembers = {
  get willValidate() { return willValidate(this); },
  get validity() {
    if (!this[kValidity]) this[kValidity] = new ValidityState(this);
    return this[kValidity];
  },
  get validationMessage() { return messageOf(this); },
  checkValidity() { return check(this).valid; },
  reportValidity() {
    const result = check(this);
    if (!result.valid && result.report && isFocusable(this)) {
      focusElement(this);
    }
    return result.valid;
  },
  setCustomValidity(message) {
    if (arguments.length === 0) {
      throw new TypeError("Failed to execute 'setCustomValidity': 1 " +
        'argument required, but only 0 present.');
    }
    this[kCustomError] = String(message);
    changed(this);
  },
};

let internalsOf = () => null;

// Gives the element classes what this module makes; `deps` holds
// window.js's classes and `internals` answers an element's
// ElementInternals state.
export function installForms(deps, internals) {
  Object.assign(classes, deps);
  internalsOf = internals;
  for (const Class of [dom.HTMLInputElement, dom.HTMLButtonElement,
    dom.HTMLSelectElement, dom.HTMLTextAreaElement, dom.HTMLOutputElement,
    dom.HTMLFieldSetElement, dom.HTMLObjectElement]) {
    if (Class) define(Class.prototype, validationMembers);
  }
  const labels = {
    get labels() {
      const found = [...this.ownerDocument.querySelectorAll('label')]
        .filter((label) => labeledControl(label) === this);
      const list = new dom.NodeList();
      list.push(...found);
      return list;
    },
  };
  for (const Class of [dom.HTMLInputElement, dom.HTMLButtonElement,
    dom.HTMLSelectElement, dom.HTMLTextAreaElement, dom.HTMLOutputElement,
    dom.HTMLMeterElement, dom.HTMLProgressElement]) {
    if (Class) define(Class.prototype, labels);
  }

  const fileValue = Object.getOwnPropertyDescriptor(
    dom.HTMLInputElement.prototype, 'value');
  const checkedSet = Object.getOwnPropertyDescriptor(
    dom.HTMLInputElement.prototype, 'checked').set;
  define(dom.HTMLInputElement.prototype, {
    get value() {
      return inputType(this) === 'file' ? fileValue.get.call(this)
        : inputValue(this);
    },
    set value(value) {
      if (inputType(this) === 'file') fileValue.set.call(this, value);
      else setInputValue(this, value);
    },
    get defaultValue() { return this.getAttribute('value') ?? ''; },
    set defaultValue(value) { this.setAttribute('value', String(value)); },
    get checked() { return this.hasAttribute('checked'); },
    set checked(value) {
      checkedSet.call(this, value);
      changed(this);
    },
    get defaultChecked() {
      return this[kDefaultChecked] ?? this.hasAttribute('checked');
    },
    set defaultChecked(value) {
      if (this[kDefaultChecked] === undefined) {
        this.toggleAttribute('checked', !!value);
      } else {
        this[kDefaultChecked] = !!value;
      }
    },
    get indeterminate() { return !!this[kIndeterminate]; },
    set indeterminate(value) {
      this[kIndeterminate] = !!value;
      changed(this);
    },
    get list() {
      const id = this.getAttribute('list');
      const found = id ? this.ownerDocument.getElementById(id) : null;
      return found && found.localName === 'datalist' ? found : null;
    },
    get valueAsNumber() {
      const kind = numericOf(this);
      return kind ? kind.parse(inputValue(this)) : NaN;
    },
    set valueAsNumber(value) {
      const kind = numericOf(this);
      if (!kind) {
        throw domError("Failed to set the 'valueAsNumber' property on " +
          "'HTMLInputElement': This input element does not support Number " +
          'values.', 'InvalidStateError');
      }
      const number = Number(value);
      if (number === Infinity || number === -Infinity) {
        throw new TypeError("Failed to set the 'valueAsNumber' property on " +
          "'HTMLInputElement': The value provided is infinite.");
      }
      setInputValue(this, Number.isNaN(number) ? '' : kind.format(number));
    },
    // The date's milliseconds; the world makes its own Date of them.
    get valueAsDateTime() {
      const kind = numericOf(this);
      if (!kind || !kind.asDate) return null;
      const number = kind.parse(inputValue(this));
      if (Number.isNaN(number)) return null;
      if (inputType(this) === 'month') {
        return Date.UTC(1970 + Math.floor(number / 12), number % 12, 1);
      }
      return number;
    },
    set valueAsDateTime(ms) {
      const kind = numericOf(this);
      if (!kind || !kind.asDate) {
        throw domError("Failed to set the 'valueAsDate' property on " +
          "'HTMLInputElement': This input element does not support Date " +
          'values.', 'InvalidStateError');
      }
      if (ms === null || Number.isNaN(Number(ms))) {
        setInputValue(this, '');
        return;
      }
      let number = Number(ms);
      if (inputType(this) === 'month') {
        const date = new Date(number);
        number = (date.getUTCFullYear() - 1970) * 12 + date.getUTCMonth();
      } else if (inputType(this) === 'time') {
        number = ((number % kDay) + kDay) % kDay;
      } else if (inputType(this) === 'week') {
        const day = Math.floor(number / kDay) * kDay;
        number = day - ((new Date(day).getUTCDay() + 6) % 7) * kDay;
      }
      setInputValue(this, kind.format(number));
    },
    stepUp(n = 1) { step(this, Number(n) >> 0, 'stepUp'); },
    stepDown(n = 1) { step(this, -(Number(n) >> 0), 'stepDown'); },
  });
  define(dom.HTMLInputElement.prototype, selectionMembers);
  define(dom.HTMLTextAreaElement.prototype, selectionMembers);
  define(dom.HTMLTextAreaElement.prototype, {
    get value() { return textareaValue(this); },
    set value(value) {
      this[kValue] = value === null ? '' : String(value);
      this[kEdited] = false;
      changed(this);
    },
    get defaultValue() { return this.textContent; },
    set defaultValue(value) { this.textContent = String(value); },
    get textLength() { return textareaValue(this).length; },
    get type() { return 'textarea'; },
  });
  define(dom.HTMLFieldSetElement.prototype, {
    get elements() {
      const list = new HTMLCollection();
      list.push(...[...this.querySelectorAll('*')].filter((element) =>
        kListed.has(element.localName) || isFormAssociatedCustom(element)));
      return list;
    },
    get type() { return 'fieldset'; },
  });

  const form = dom.HTMLFormElement.prototype;
  define(form, {
    get elements() { return elementsOf(this); },
    get length() { return listedOf(this).length; },
    checkValidity() {
      return listedOf(this).map((element) => check(element).valid)
        .every(Boolean);
    },
    reportValidity() { return reportFirst(listedOf(this)); },
  });

  hooks.validateForm = (target) => reportFirst(listedOf(target));
  hooks.resetControls = (target) => listedOf(target).forEach(resetControl);
  hooks.checkedChanging = (input) => {
    if (input[kDefaultChecked] === undefined) {
      input[kDefaultChecked] = input.hasAttribute('checked');
    }
  };
  hooks.activating = (input) => {
    if (input[kIndeterminate]) input[kIndeterminate] = false;
  };
  hooks.edited = (field) => { field[kEdited] = true; };
  hooks.formAssociated = isFormAssociatedCustom;

  const validOf = (element) => willValidate(element) &&
    !isSubmitButton(element) ? isValid(flagsOf(element)) : null;
  const formValid = (element) => listedOf(element)
    .every((control) => validOf(control) !== false);
  // A form counts its listed controls (also those outside it by their
  // form attribute), a form-associated custom element its internals.
  const { valid, invalid } = statePseudos;
  statePseudos.valid = (element) => (element.localName === 'form'
    ? formValid(element)
    : isFormAssociatedCustom(element) ? validOf(element) === true
      : valid(element));
  statePseudos.invalid = (element) => (element.localName === 'form'
    ? !formValid(element)
    : isFormAssociatedCustom(element) ? validOf(element) === false
      : invalid(element));
  const outOfRange = (element) => {
    const flags = flagsOf(element);
    return flags.rangeUnderflow || flags.rangeOverflow;
  };
  statePseudos['in-range'] = (element) => element.localName === 'input' &&
    !!numericOf(element) && willValidate(element) && !outOfRange(element);
  statePseudos['out-of-range'] = (element) => element.localName === 'input' &&
    !!numericOf(element) && willValidate(element) && outOfRange(element);
}

function step(input, count, member) {
  const kind = numericOf(input);
  const where = `Failed to execute '${member}' on 'HTMLInputElement': `;
  if (!kind) {
    throw domError(where + 'This form element is not steppable.',
      'InvalidStateError');
  }
  const allowed = stepOf(input);
  if (allowed === null) {
    throw domError(where + "This form element does not have an allowed " +
      'value step.', 'InvalidStateError');
  }
  const min = minimumOf(input);
  const max = maximumOf(input);
  if (min > max) return;
  const base = stepBaseOf(input);
  const before = kind.parse(inputValue(input));
  let value = Number.isNaN(before) ? 0 : before;
  const original = value;
  if (!isMultiple(value - base, allowed)) {
    const below = base + Math.floor((value - base) / allowed) * allowed;
    value = count > 0 ? below + allowed : below;
  } else {
    value += allowed * count;
  }
  value = tidy(value);
  if (!Number.isNaN(min) && value < min) {
    value = tidy(base + Math.ceil((min - base) / allowed) * allowed);
  }
  if (!Number.isNaN(max) && value > max) {
    value = tidy(base + Math.floor((max - base) / allowed) * allowed);
  }
  if ((count < 0 && value > original) || (count > 0 && value < original)) {
    return;
  }
  setInputValue(input, kind.format(value));
}
