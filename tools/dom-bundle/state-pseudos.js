// The pseudo-classes of an element's state, for selectors in scripts and
// sheets: focus, hover and press, the URL's target, and the states of
// form controls read from their live values (not their attributes).
// Imported by the selector engine's module, so it imports nothing of the
// page document; the modules that know the states register them here.

// Per document: the focused element, the hovered one and the pressed one.
const sources = {
  focused: () => null,
  focusedByPointer: () => false,
  hovered: () => null,
  pressed: () => null,
};
const listeners = [];

export function setStateSource(name, read) {
  sources[name] = read;
}

// A state changed: computed styles of the document go stale.
export function stateChanged() {
  for (const listener of listeners) listener();
}

export function onStateChange(listener) {
  listeners.push(listener);
}

const isElement = (node) => node && node.nodeType === 1;

// Whether `element` is `node` or holds it, across shadow roots.
function holds(element, node) {
  for (let at = node; at; at = at.parentNode || at.host) {
    if (at === element) return true;
  }
  return false;
}

const kTextTypes = new Set(['', 'text', 'search', 'url', 'tel', 'email',
  'password', 'number', 'date', 'month', 'week', 'time', 'datetime-local']);
const typeOf = (element) =>
  String(element.getAttribute('type') || '').toLowerCase();
const isTextControl = (element) =>
  element.localName === 'textarea' ||
  (element.localName === 'input' && kTextTypes.has(typeOf(element)));

function isDisabled(element) {
  if (!['button', 'input', 'select', 'textarea', 'optgroup', 'option',
    'fieldset'].includes(element.localName)) {
    return false;
  }
  if (element.hasAttribute('disabled')) return true;
  for (let at = element.parentElement; at; at = at.parentElement) {
    if (at.localName === 'fieldset' && at.hasAttribute('disabled')) {
      const legend = [...at.children].find((c) => c.localName === 'legend');
      return !(legend && legend.contains(element));
    }
  }
  return false;
}

function isEditable(element) {
  if (isTextControl(element)) {
    return !element.hasAttribute('readonly') && !isDisabled(element);
  }
  for (let at = element; at; at = at.parentElement) {
    const value = at.getAttribute('contenteditable');
    if (value !== null) return value.toLowerCase() !== 'false';
  }
  return false;
}

function valueOf(element) {
  const value = element.value;
  return typeof value === 'string' ? value : element.getAttribute('value') || '';
}

// Invalid by the control's own validity when it keeps one, else by the
// required rule.
function isInvalid(element) {
  if (element.localName === 'form' || element.localName === 'fieldset') {
    return [...element.querySelectorAll('input, select, textarea')]
      .some(isInvalid);
  }
  if (!['input', 'select', 'textarea'].includes(element.localName)) {
    return false;
  }
  if (isDisabled(element) || element.hasAttribute('readonly')) return false;
  const validity = element.validity;
  if (validity && typeof validity.valid === 'boolean') return !validity.valid;
  if (!element.hasAttribute('required')) return false;
  const type = typeOf(element);
  if (type === 'checkbox' || type === 'radio') return !element.checked;
  return valueOf(element) === '';
}

const isCheckable = (element) => element.localName === 'input' &&
  (typeOf(element) === 'checkbox' || typeOf(element) === 'radio');

export const statePseudos = {
  focus: (element) => sources.focused(element.ownerDocument) === element,
  'focus-visible': (element) =>
    sources.focused(element.ownerDocument) === element &&
    (isTextControl(element) || !sources.focusedByPointer(element.ownerDocument)),
  'focus-within': (element) => {
    const focused = sources.focused(element.ownerDocument);
    return !!focused && holds(element, focused);
  },
  hover: (element) => {
    const hovered = sources.hovered(element.ownerDocument);
    return !!hovered && holds(element, hovered);
  },
  active: (element) => {
    const pressed = sources.pressed(element.ownerDocument);
    return !!pressed && holds(element, pressed);
  },
  visited: () => false,
  target: (element) => {
    const document = element.ownerDocument;
    const view = document && document.defaultView;
    const hash = view && view.location ? String(view.location.hash) : '';
    if (hash.length < 2 || !element.id) return false;
    let id = hash.slice(1);
    try { id = decodeURIComponent(id); } catch { /* as written */ }
    return element.id === id;
  },
  checked: (element) => (isCheckable(element) ? element.checked === true
    : element.localName === 'option' && element.selected === true),
  indeterminate: (element) => isCheckable(element) &&
    typeOf(element) === 'checkbox' && element.indeterminate === true,
  default: (element) => {
    if (isCheckable(element)) return element.hasAttribute('checked');
    if (element.localName === 'option') return element.hasAttribute('selected');
    const form = element.form || element.closest('form');
    if (!form || !['button', 'input'].includes(element.localName)) return false;
    const submit = [...form.querySelectorAll('button, input')].find((c) =>
      c.localName === 'button'
        ? ['', 'submit'].includes(typeOf(c))
        : ['submit', 'image'].includes(typeOf(c)));
    return submit === element;
  },
  'placeholder-shown': (element) => isTextControl(element) &&
    element.hasAttribute('placeholder') && valueOf(element) === '',
  'read-write': (element) => isEditable(element),
  'read-only': (element) => !isEditable(element),
  invalid: (element) => isInvalid(element),
  valid: (element) => ['form', 'fieldset', 'input', 'select', 'textarea']
    .includes(element.localName) && !isInvalid(element),
  'user-invalid': () => false,
  'user-valid': () => false,
  autofill: () => false,
  defined: (element) => {
    if (!element.localName.includes('-')) return true;
    const view = element.ownerDocument && element.ownerDocument.defaultView;
    const registry = view && view.customElements;
    return !!(registry && typeof registry.get === 'function' &&
      registry.get(element.localName));
  },
  fullscreen: (element) => isElement(element) &&
    element.ownerDocument.fullscreenElement === element,
};
