// What a custom element reaches through its ElementInternals (its form,
// labels, submission value, validity and custom states), and
// `checkVisibility` and `scrollIntoView` of every element.
import * as dom from 'linkedom';
import { hooks } from './hooks.js';
import { statePseudos } from './state-pseudos.js';
import { shadowRootOf } from './slots.js';
import {
  focusElement, formOwner, isDisabled, isFocusable,
} from './navigation.js';
import { ValidityState, willValidate } from './forms.js';

const classes = {};
let validate = null;
const kInternals = Symbol('internals');
const kState = Symbol('internalsState');
const kElement = Symbol('element');
const kStates = Symbol('states');

// The internals' state of `element`, or null when it has none.
export function internalsStateOf(element) {
  return (element && element[kState]) || null;
}

function formAssociated(element) {
  return !!(element.constructor && element.constructor.formAssociated === true);
}

function notAssociated(member) {
  return new classes.DOMException(`Failed to execute '${member}' on ` +
    "'ElementInternals': The target element is not a form-associated " +
    'custom element.', 'NotSupportedError');
}

function changed(element) {
  if (hooks.changed) hooks.changed(element, ':state');
}

export class CustomStateSet {
  constructor(element) {
    this[kElement] = element;
    this[kStates] = new Set();
  }
  get size() { return this[kStates].size; }
  add(value) {
    this[kStates].add(String(value));
    changed(this[kElement]);
    return this;
  }
  delete(value) {
    const removed = this[kStates].delete(String(value));
    if (removed) changed(this[kElement]);
    return removed;
  }
  has(value) { return this[kStates].has(String(value)); }
  clear() {
    this[kStates].clear();
    changed(this[kElement]);
  }
  // Arrays: a world gets a copy of an array, not of a realm iterator.
  values() { return [...this[kStates]]; }
  keys() { return [...this[kStates]]; }
  entries() { return [...this[kStates]].map((value) => [value, value]); }
  forEach(callback, thisArg) {
    for (const value of [...this[kStates]]) {
      callback.call(thisArg, value, value, this);
    }
  }
  [Symbol.iterator]() { return this[kStates].values(); }
}

const kFlagNames = ['valueMissing', 'typeMismatch', 'patternMismatch',
  'tooLong', 'tooShort', 'rangeUnderflow', 'rangeOverflow', 'stepMismatch',
  'badInput', 'customError'];

export class ElementInternals {
  constructor(element) {
    this[kElement] = element;
    element[kState] = { flags: {}, message: '', value: null, state: null,
      states: new CustomStateSet(element) };
  }
  get shadowRoot() { return shadowRootOf(this[kElement]) || null; }
  get states() { return this[kElement][kState].states; }
  get form() {
    if (!formAssociated(this[kElement])) throw notAssociated('form');
    return formOwner(this[kElement]);
  }
  get labels() {
    const element = this[kElement];
    if (!formAssociated(element)) throw notAssociated('labels');
    const id = element.getAttribute('id');
    const list = new dom.NodeList();
    for (const label of element.ownerDocument.querySelectorAll('label')) {
      const byFor = label.hasAttribute('for');
      if ((byFor && id && label.getAttribute('for') === id) ||
          (!byFor && label.contains(element))) {
        list.push(label);
      }
    }
    return list;
  }
  setFormValue(value, state) {
    const element = this[kElement];
    if (!formAssociated(element)) throw notAssociated('setFormValue');
    const own = element[kState];
    own.value = value === null || value === undefined ? null : String(value);
    own.state = state === undefined ? own.value : state;
  }
  get willValidate() {
    if (!formAssociated(this[kElement])) throw notAssociated('willValidate');
    return willValidate(this[kElement]);
  }
  get validity() {
    if (!formAssociated(this[kElement])) throw notAssociated('validity');
    const element = this[kElement];
    if (!element[kState].validity) {
      element[kState].validity = new ValidityState(element);
    }
    return element[kState].validity;
  }
  get validationMessage() {
    if (!formAssociated(this[kElement])) {
      throw notAssociated('validationMessage');
    }
    return validate.messageOf(this[kElement]);
  }
  setValidity(flags = {}, message, anchor) {
    const element = this[kElement];
    if (!formAssociated(element)) throw notAssociated('setValidity');
    const set = {};
    for (const name of kFlagNames) set[name] = !!(flags && flags[name]);
    const failing = Object.values(set).some(Boolean);
    if (failing && (message === undefined || String(message) === '')) {
      throw new TypeError("Failed to execute 'setValidity' on " +
        "'ElementInternals': The second argument should not be empty if " +
        'one or more flags are true.');
    }
    const own = element[kState];
    own.flags = set;
    own.message = failing ? String(message) : '';
    own.anchor = anchor || null;
    changed(element);
  }
  checkValidity() {
    if (!formAssociated(this[kElement])) throw notAssociated('checkValidity');
    return validate.check(this[kElement]).valid;
  }
  reportValidity() {
    if (!formAssociated(this[kElement])) throw notAssociated('reportValidity');
    const element = this[kElement];
    const result = validate.check(element);
    if (!result.valid && result.report) {
      const anchor = element[kState].anchor;
      const target = anchor && isFocusable(anchor) ? anchor : element;
      if (isFocusable(target)) focusElement(target);
    }
    return result.valid;
  }
}

// How far the view moves along one axis to bring [at, at + size) to
// `how` ('start', 'center', 'end' or 'nearest') of a view `extent` long.
function scrollDelta(at, size, extent, how) {
  switch (how) {
    case 'start': return at;
    case 'end': return at + size - extent;
    case 'center': return at + size / 2 - extent / 2;
    default:
      if (at >= 0 && at + size <= extent) return 0;
      return (at < 0) === (size <= extent) ? at : at + size - extent;
  }
}

const kAlignments = new Set(['start', 'center', 'end', 'nearest']);

function isVisibleBox(style) {
  return style.getPropertyValue('display') !== 'none';
}

// The submission entries of `form`'s form-associated custom elements, in
// tree order: [element, name, value] for those with a name and a value
// that are neither disabled nor in a datalist.
export function formAssociatedEntries(form, listed) {
  const entries = [];
  for (const element of listed) {
    const own = element[kState];
    if (!formAssociated(element) || !own || own.value === null) continue;
    const name = element.getAttribute('name') || '';
    if (!name || element.closest('datalist') ||
        isDisabled(element)) {
      continue;
    }
    entries.push([element, name, own.value]);
  }
  return entries;
}

export function installInternals(deps, validation) {
  Object.assign(classes, deps);
  validate = validation;
  define(dom.HTMLElement.prototype, {
    attachInternals() {
      const where = "Failed to execute 'attachInternals' on 'HTMLElement': ";
      if (this.hasAttribute('is') || !this.localName.includes('-') ||
          this.constructor === dom.HTMLElement) {
        throw new classes.DOMException(where + 'Unable to attach ' +
          'ElementInternals to non-custom elements.', 'NotSupportedError');
      }
      if (this[kInternals]) {
        throw new classes.DOMException(where + 'ElementInternals for the ' +
          'specified element was already attached.', 'NotSupportedError');
      }
      this[kInternals] = new ElementInternals(this);
      return this[kInternals];
    },
  });

  define(dom.Element.prototype, {
    scrollIntoView(options) {
      const document = this.ownerDocument;
      const view = document.defaultView;
      if (!this.isConnected || !view) return;
      let block = 'start';
      let inline = 'nearest';
      if (options === false) {
        block = 'end';
      } else if (options && typeof options === 'object') {
        block = String(options.block ?? 'start');
        inline = String(options.inline ?? 'nearest');
        for (const [name, value] of [['block', block], ['inline', inline]]) {
          if (!kAlignments.has(value)) {
            throw new TypeError("Failed to execute 'scrollIntoView' on " +
              `'Element': The provided value '${value}' is not a valid ` +
              `enum value of type ScrollLogicalPosition (${name}).`);
          }
        }
      }
      // Each scroll container around the element, innermost first, then
      // the window.
      const scrolls = (value) => value && value !== 'visible' &&
        value !== 'clip';
      for (let node = this.parentElement; node &&
        node !== document.body && node !== document.documentElement;
        node = node.parentElement) {
        const style = view.getComputedStyle(node);
        if (!scrolls(style.getPropertyValue('overflow-x')) &&
            !scrolls(style.getPropertyValue('overflow-y'))) {
          continue;
        }
        const outer = node.getBoundingClientRect();
        const inner = this.getBoundingClientRect();
        node.scrollTo(
          node.scrollLeft + scrollDelta(inner.left - outer.left -
            node.clientLeft, inner.width, node.clientWidth, inline),
          node.scrollTop + scrollDelta(inner.top - outer.top - node.clientTop,
            inner.height, node.clientHeight, block));
      }
      const box = this.getBoundingClientRect();
      view.scrollTo(
        view.scrollX + scrollDelta(box.left, box.width, view.innerWidth,
          inline),
        view.scrollY + scrollDelta(box.top, box.height, view.innerHeight,
          block));
    },
    checkVisibility(options = {}) {
      if (!this.isConnected) return false;
      const window = this.ownerDocument.defaultView;
      if (!window || typeof window.getComputedStyle !== 'function') return true;
      for (let at = this; at && at.nodeType === 1;
        at = at.parentElement || (at.parentNode && at.parentNode.host)) {
        const style = window.getComputedStyle(at);
        if (!isVisibleBox(style)) return false;
        if (options && (options.checkOpacity || options.opacityProperty) &&
            Number(style.getPropertyValue('opacity') || 1) === 0) {
          return false;
        }
      }
      if (options && (options.checkVisibilityCSS ||
          options.visibilityProperty)) {
        const visibility = window.getComputedStyle(this)
          .getPropertyValue('visibility');
        if (visibility === 'hidden' || visibility === 'collapse') return false;
      }
      return true;
    },
  });

  hooks.formEntries = (element, entries) => {
    if (!formAssociated(element) || !element.localName.includes('-')) {
      return false;
    }
    const own = element[kState];
    const name = element.getAttribute('name') || '';
    if (own && own.value !== null && name) entries.push([name, own.value]);
    return true;
  };
  statePseudos.state = (element, name) =>
    !!element[kState] && element[kState].states.has(String(name).trim());
}

function define(prototype, members) {
  for (const [name, descriptor] of Object.entries(
    Object.getOwnPropertyDescriptors(members))) {
    Object.defineProperty(prototype, name,
      { ...descriptor, configurable: true, enumerable: true });
  }
}
