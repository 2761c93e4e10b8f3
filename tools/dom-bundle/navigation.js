// A page's place in its frame's session history, and what the page does
// by default when it is clicked or submits: `location` and `history` of
// each window, links followed, forms submitted with their data, check
// boxes, radio buttons, details, labels and focus, and the unload events.
//
// Runs in the document realm. URLs are parsed and navigations started by
// the document's host (the frame), which the host hands in with
// `setNavigationHost`; without one (a document of DOMParser) nothing
// navigates.
import { setStateSource, stateChanged } from './state-pseudos.js';
import * as dom from 'linkedom';
import { setVisibility } from './visibility.js';
import {
  chosenRecords, isFileInput, openFileChooser, readChosenFile,
} from './file_input.js';
import { fileInputValue, setFileInputValue } from './file-input-value.js';
import { hooks } from './hooks.js';

const { Event, EventTarget, Document, HTMLElement } = dom;

// What the host gives each document, and the document's own navigation
// state: its URL (changed by fragments and pushState), its history entry's
// serialised state and the history's length.
const states = new WeakMap();

function stateOf(document) {
  return document ? states.get(document) : undefined;
}

// The parts of a parsed URL, in the order the host gives them.
const kParts = ['href', 'protocol', 'username', 'password', 'hostname',
  'port', 'pathname', 'search', 'hash', 'origin'];

function parse(state, input, base) {
  const parts = state.host.parse(String(input), base ?? baseOf(state));
  if (!parts) return null;
  const url = {};
  kParts.forEach((name, i) => { url[name] = parts[i]; });
  url.host = url.port ? `${url.hostname}:${url.port}` : url.hostname;
  return url;
}

function baseOf(state) {
  const base = state.document.querySelector('base[href]');
  if (!base) return state.url;
  const resolved = state.host.parse(base.getAttribute('href'), state.url);
  return resolved ? resolved[0] : state.url;
}

function withoutFragment(href) {
  const at = href.indexOf('#');
  return at < 0 ? href : href.slice(0, at);
}

function throwSyntax(url) {
  throw new classes.DOMException(`'${url}' is not a valid URL.`,
    'SyntaxError');
}

// Classes of window.js, handed in by `installNavigation`.
const classes = {};

// Fires an event at the document's window; true unless cancelled.
function fireAtWindow(document, event) {
  const window = document.defaultView;
  return window ? window.dispatchEvent(event) : true;
}

// The unload steps of the document: pagehide, then unload, once.
export function unloadDocument(document) {
  const state = stateOf(document);
  if (!state || state.unloaded) return;
  state.unloaded = true;
  fireAtWindow(document,
    new classes.PageTransitionEvent('pagehide', { persisted: false }));
  setVisibility(document, true, true);
  fireAtWindow(document, new Event('unload'));
}

export class BeforeUnloadEvent extends Event {
  constructor(type, init = {}) {
    super(type, init);
    this.returnValue = '';
  }
}

// Asks the document's beforeunload listeners; true when the page lets
// itself be unloaded. A listener refuses by cancelling the event or by
// giving it a returnValue.
export function askBeforeUnload(document) {
  const state = stateOf(document);
  if (!state || state.unloaded) return true;
  const event = new BeforeUnloadEvent('beforeunload', { cancelable: true });
  fireAtWindow(document, event);
  const value = event.returnValue;
  return !event.defaultPrevented &&
    (value === '' || value === null || value === undefined || value === true);
}

// Whether the window has anyone to ask before it unloads.
function hasBeforeUnload(document) {
  const window = document.defaultView;
  return !!window && window[kBeforeUnloadListeners] > 0;
}
const kBeforeUnloadListeners = Symbol('beforeUnloadListeners');

// Navigates the document's frame to `input` as the page asks: a fragment
// of the same document stays in it, `javascript:` runs in the page's main
// world, anything else leaves through the host.
function navigate(document, input, options = {}) {
  const state = stateOf(document);
  if (!state) return;
  const url = options.parsed || parse(state, input);
  if (!url) throwSyntax(input);
  if (url.protocol === 'javascript:') {
    state.host.runJavaScriptUrl(url.href);
    return;
  }
  const target = options.target || '';
  if (target && target.toLowerCase() !== '_self') {
    // A frame of this page by its name (or "_parent", "_top") navigates;
    // a name no frame here has opens a window of that name.
    const other = state.host.targetDocument(target, url.href,
      options.method || 'GET', options.body ?? '', options.contentType ?? '');
    if (other === null) return;
    if (other === undefined) {
      state.host.openWindow(url.href, target, options.features || '');
      return;
    }
    if (other !== document) {
      navigate(other, url.href, { ...options, target: '', parsed: undefined });
      return;
    }
  }
  const method = options.method || 'GET';
  if (method === 'GET' && url.href.includes('#') &&
      withoutFragment(url.href) === withoutFragment(state.url)) {
    navigateToFragment(state, url.href, !!options.replace);
    return;
  }
  // The page may be asked first; its answer travels with the request, so
  // that the browser decides.
  const answer = hasBeforeUnload(document)
    ? (askBeforeUnload(document) ? 'proceed' : 'refuse')
    : '';
  state.host.navigate(url.href, method, options.body ?? '',
    options.contentType ?? '', !!options.replace, answer,
    options.referrerPolicy || '');
}

// Navigates `document` to `href` for a script of another frame that may
// navigate it.
export function navigateDocument(document, href) {
  navigate(document, href);
}

function navigateToFragment(state, href, replace) {
  const old = state.url;
  state.url = href;
  state.host.sameDocument(href, replace, 'fragment', '');
  if (!replace) {
    state.index += 1;
    state.length = state.index + 1;
  }
  state.serialized = '';
  state.cached = undefined;
  // The entry changed: popstate at once (hash routers listen to it), then
  // hashchange in a task.
  fireAtWindow(state.document,
    new classes.PopStateEvent('popstate', { state: null }));
  if (old !== href) queueHashChange(state, old, href);
}

function queueHashChange(state, oldURL, newURL) {
  state.host.queue(() => {
    if (state.unloaded) return;
    fireAtWindow(state.document,
      new classes.HashChangeEvent('hashchange', { oldURL, newURL }));
  });
}

// The window's location: the document's URL, read and set in parts.
export class Location {
  constructor(document) { this[kDocument] = document; }
  get href() { return current(this).href; }
  set href(value) { navigate(this[kDocument], value); }
  get origin() { return current(this).origin; }
  get protocol() { return current(this).protocol; }
  set protocol(value) { setPart(this, 'protocol', value); }
  get host() { return current(this).host; }
  set host(value) { setPart(this, 'host', value); }
  get hostname() { return current(this).hostname; }
  set hostname(value) { setPart(this, 'hostname', value); }
  get port() { return current(this).port; }
  set port(value) { setPart(this, 'port', value); }
  get pathname() { return current(this).pathname; }
  set pathname(value) { setPart(this, 'pathname', value); }
  get search() { return current(this).search; }
  set search(value) { setPart(this, 'search', value); }
  get hash() { return current(this).hash; }
  set hash(value) {
    let text = String(value);
    if (text.startsWith('#')) text = text.slice(1);
    navigate(this[kDocument], withoutFragment(current(this).href) + '#' + text);
  }
  get ancestorOrigins() { return []; }
  assign(url) { navigate(this[kDocument], url); }
  replace(url) { navigate(this[kDocument], url, { replace: true }); }
  reload() {
    const state = stateOf(this[kDocument]);
    if (state) state.host.traverse(0);
  }
  toString() { return this.href; }
}
const kDocument = Symbol('document');

function current(location) {
  const state = stateOf(location[kDocument]);
  if (!state) return parsedBlank;
  return parse(state, state.url, state.url) || parsedBlank;
}
const parsedBlank = {
  href: 'about:blank', protocol: 'about:', username: '', password: '',
  hostname: '', port: '', host: '', pathname: 'blank', search: '', hash: '',
  origin: 'null',
};

// A part set anew: the URL made again from its parts and parsed.
function setPart(location, name, value) {
  const url = { ...current(location) };
  let text = String(value);
  switch (name) {
    case 'protocol':
      url.protocol = text.replace(/:.*$/, '') + ':';
      break;
    case 'search':
      url.search = text === '' ? '' : '?' + text.replace(/^\?/, '');
      break;
    case 'pathname':
      url.pathname = text.startsWith('/') ? text : '/' + text;
      break;
    case 'host':
      [url.hostname, url.port = ''] = text.split(':');
      break;
    default:
      url[name] = text;
  }
  const user = url.username
    ? url.username + (url.password ? ':' + url.password : '') + '@'
    : '';
  const authority = url.hostname
    ? '//' + user + url.hostname + (url.port ? ':' + url.port : '')
    : '';
  navigate(location[kDocument],
    url.protocol + authority + url.pathname + url.search + url.hash);
}

// The window's session history, as far as the page may see it.
export class History {
  constructor(document) { this[kDocument] = document; }
  get length() {
    const state = stateOf(this[kDocument]);
    return state ? state.length : 1;
  }
  get state() {
    const state = stateOf(this[kDocument]);
    if (!state || !state.serialized) return null;
    if (state.cached === undefined) {
      state.cached = state.host.deserialize(state.serialized);
    }
    return state.cached;
  }
  get scrollRestoration() { return 'auto'; }
  set scrollRestoration(value) {}
  pushState(data, unused, url) { changeState(this, data, url, false); }
  replaceState(data, unused, url) { changeState(this, data, url, true); }
  back() { traverse(this, -1); }
  forward() { traverse(this, 1); }
  go(delta = 0) { traverse(this, Math.trunc(Number(delta)) || 0); }
}

function traverse(history, delta) {
  const state = stateOf(history[kDocument]);
  if (!state || !state.document.defaultView) return;
  state.host.traverse(delta);
}

function changeState(history, data, input, replace) {
  const state = stateOf(history[kDocument]);
  if (!state) {
    throw new classes.DOMException('The document is not fully active.',
      'SecurityError');
  }
  refuseInterfaces(data);
  const serialized = state.host.serialize(data ?? null);
  let href = state.url;
  if (input !== undefined && input !== null) {
    const url = parse(state, input);
    if (!url) throwSyntax(input);
    const now = parse(state, state.url, state.url);
    if (!now || url.origin !== now.origin || url.origin === 'null' &&
        withoutFragment(url.href) !== withoutFragment(now.href)) {
      throw new classes.DOMException(
        `A history state object with URL '${url.href}' cannot be created ` +
        `in a document with origin '${now ? now.origin : 'null'}' and URL ` +
        `'${state.url}'.`, 'SecurityError');
    }
    href = url.href;
  }
  state.url = href;
  state.serialized = serialized;
  state.cached = undefined;
  if (!replace) {
    state.index += 1;
    state.length = state.index + 1;
  }
  state.host.sameDocument(href, replace, replace ? 'replace' : 'push',
    serialized);
}

// Nodes, events and the other objects of the document's interfaces are
// not state a history entry can keep.
function refuseInterfaces(value, seen = new Set()) {
  if (value === null || typeof value !== 'object' || seen.has(value)) return;
  seen.add(value);
  if (classes.interfaceKey in value) {
    throw new classes.DOMException('The history state could not be cloned.',
      'DataCloneError');
  }
  const values = value instanceof Map ? [...value.keys(), ...value.values()]
    : value instanceof Set ? [...value] : Object.values(value);
  for (const item of values) refuseInterfaces(item, seen);
}

// The host's word that the frame's history moved inside this document
// (back, forward, or the main script's load of a fragment): the URL and
// state change, popstate fires (for a fragment load too, as for the
// page's own), hashchange when the fragment changed.
export function sameDocumentCommitted(document, href, serialized, traversal,
  index, length) {
  const state = stateOf(document);
  if (!state) return;
  const old = state.url;
  state.url = String(href);
  state.index = index;
  state.length = length;
  state.serialized = String(serialized || '');
  state.cached = undefined;
  if (traversal || old !== state.url) {
    fireAtWindow(document,
      new classes.PopStateEvent('popstate', { state: new History(document).state }));
  }
  if (old !== state.url && withoutFragment(old) === withoutFragment(state.url)) {
    queueHashChange(state, old, state.url);
  }
}

// The host's word of where in the history the document stands, and of
// its entry's state, which a document the history came back to had.
export function historyUpdated(document, index, length, serialized) {
  const state = stateOf(document);
  if (!state) return;
  state.index = index;
  state.length = length;
  if (serialized && !state.serialized) {
    state.serialized = String(serialized);
    state.cached = undefined;
  }
}

export function setNavigationHost(document, host, url, index, length) {
  states.set(document, {
    document, host, url: String(url), serialized: '', cached: undefined,
    index, length, unloaded: false,
  });
}

// --- Forms --------------------------------------------------------------

const kSubmittable = new Set(['button', 'input', 'object', 'select',
  'textarea']);
const kLabelable = 'button, input:not([type=hidden i]), meter, output, ' +
  'progress, select, textarea';

function lower(element, name) {
  return (element.getAttribute(name) || '').trim().toLowerCase();
}

export function inputType(input) {
  const type = lower(input, 'type');
  return kInputTypes.has(type) ? type : 'text';
}
const kInputTypes = new Set(['hidden', 'text', 'search', 'tel', 'url',
  'email', 'password', 'date', 'month', 'week', 'time', 'datetime-local',
  'number', 'range', 'color', 'checkbox', 'radio', 'file', 'submit', 'image',
  'reset', 'button']);

function buttonType(button) {
  const type = lower(button, 'type');
  return type === 'reset' || type === 'button' ? type : 'submit';
}

// The form an element belongs to: its form attribute's, else its nearest
// form ancestor.
export function formOwner(element) {
  if (element.hasAttribute('form')) {
    const found = element.ownerDocument.getElementById(
      element.getAttribute('form'));
    return found && found.localName === 'form' ? found : null;
  }
  return element.closest('form');
}

export function isDisabled(element) {
  if (element.hasAttribute('disabled')) return true;
  for (let fieldset = element.parentElement?.closest('fieldset'); fieldset;
    fieldset = fieldset.parentElement?.closest('fieldset')) {
    if (!fieldset.hasAttribute('disabled')) continue;
    const legend = fieldset.querySelector(':scope > legend');
    if (!legend || !legend.contains(element)) return true;
  }
  return false;
}

export function isSubmitButton(element) {
  if (element.localName === 'button') return buttonType(element) === 'submit';
  if (element.localName === 'input') {
    const type = inputType(element);
    return type === 'submit' || type === 'image';
  }
  return false;
}

function listedElements(form) {
  const document = form.ownerDocument;
  const id = form.getAttribute('id');
  return [...document.querySelectorAll('*')].filter((element) =>
    (kSubmittable.has(element.localName) ||
      (hooks.formAssociated && hooks.formAssociated(element))) &&
    (element.hasAttribute('form')
      ? id !== null && element.getAttribute('form') === id
      : element.closest('form') === form));
}

export function optionValue(option) {
  const value = option.getAttribute('value');
  return value !== null ? value
    : option.textContent.replace(/[\t\n\f\r ]+/g, ' ').trim();
}

export function selectedOptions(select) {
  const options = [...select.querySelectorAll('option')];
  const chosen = options.filter((option) => option.hasAttribute('selected'));
  if (chosen.length || select.hasAttribute('multiple')) return chosen;
  const first = options.find((option) => !option.hasAttribute('disabled'));
  return first ? [first] : [];
}

// The form's entry list, in tree order: [name, value, isFile] each.
function entryList(form, submitter) {
  const entries = [];
  for (const field of listedElements(form)) {
    if (field.closest('datalist') || isDisabled(field)) continue;
    if (isSubmitButton(field) && field !== submitter) continue;
    if (field.localName === 'object') continue;
    if (hooks.formEntries && hooks.formEntries(field, entries)) continue;
    const name = field.getAttribute('name') || '';
    if (field.localName === 'input') {
      const type = inputType(field);
      if (type === 'image') {
        const prefix = name ? name + '.' : '';
        entries.push([prefix + 'x', '0'], [prefix + 'y', '0']);
        continue;
      }
      if (!name) continue;
      if (type === 'reset' || type === 'button') continue;
      if ((type === 'checkbox' || type === 'radio') &&
          !field.hasAttribute('checked')) {
        continue;
      }
      if (type === 'file') {
        const records = chosenRecords(field);
        if (!records.length) entries.push([name, null, true]);
        for (const record of records) entries.push([name, record, true]);
        continue;
      }
      const value = field.getAttribute('value');
      if (type === 'hidden' && name.toLowerCase() === '_charset_') {
        entries.push([name, 'UTF-8']);
      } else if (type === 'checkbox' || type === 'radio') {
        entries.push([name, value === null ? 'on' : value]);
      } else {
        entries.push([name, field.value]);
      }
      continue;
    }
    if (!name) continue;
    if (field.localName === 'select') {
      for (const option of selectedOptions(field)) {
        entries.push([name, optionValue(option)]);
      }
    } else if (field.localName === 'textarea') {
      entries.push([name, field.value]);
    } else if (field.localName === 'button') {
      entries.push([name, field.getAttribute('value') || '']);
    }
  }
  return entries;
}

const normalizeNewlines = (text) => String(text).replace(/\r\n|\r|\n/g, '\r\n');

// The application/x-www-form-urlencoded serialiser over UTF-8.
function urlencode(entries) {
  const encoder = (text) => {
    let out = '';
    for (const byte of utf8(normalizeNewlines(text))) {
      const c = String.fromCharCode(byte);
      if (/[A-Za-z0-9*\-._]/.test(c)) out += c;
      else if (c === ' ') out += '+';
      else out += '%' + byte.toString(16).toUpperCase().padStart(2, '0');
    }
    return out;
  };
  return entries.map(([name, value, isFile]) => encoder(name) + '=' +
    encoder(isFile ? (value ? value.name : '') : value)).join('&');
}

function utf8(text) {
  const bytes = [];
  for (const char of text) {
    let code = char.codePointAt(0);
    if (code >= 0xd800 && code <= 0xdfff) code = 0xfffd;
    if (code < 0x80) {
      bytes.push(code);
    } else if (code < 0x800) {
      bytes.push(0xc0 | (code >> 6), 0x80 | (code & 63));
    } else if (code < 0x10000) {
      bytes.push(0xe0 | (code >> 12), 0x80 | ((code >> 6) & 63),
        0x80 | (code & 63));
    } else {
      bytes.push(0xf0 | (code >> 18), 0x80 | ((code >> 12) & 63),
        0x80 | ((code >> 6) & 63), 0x80 | (code & 63));
    }
  }
  return bytes;
}

// A text, or the bytes of text and chosen files (`read(path)` gives a
// file's bytes, a number when it cannot be read: it is sent empty).
function multipart(entries, boundary, read) {
  const escape = (text) => normalizeNewlines(text)
    .replace(/\n/g, '%0A').replace(/\r/g, '%0D').replace(/"/g, '%22');
  const parts = [];
  let body = '';
  for (const [name, value, isFile] of entries) {
    body += `--${boundary}\r\nContent-Disposition: form-data; ` +
      `name="${escape(name)}"`;
    if (isFile) {
      body += `; filename="${value ? escape(value.name) : ''}"\r\n` +
        `Content-Type: ${(value && value.type) || 'application/octet-stream'}` +
        '\r\n\r\n';
      if (value) {
        const bytes = Array.isArray(value.bytes) ? Uint8Array.from(value.bytes)
          : read(value.path);
        parts.push(Uint8Array.from(utf8(body)),
          bytes instanceof Uint8Array ? bytes : new Uint8Array(0));
        body = '';
      }
      body += '\r\n';
      continue;
    }
    body += `\r\n\r\n${normalizeNewlines(value)}\r\n`;
  }
  body += `--${boundary}--\r\n`;
  if (!parts.length) return body;
  parts.push(Uint8Array.from(utf8(body)));
  const whole = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
  let at = 0;
  for (const part of parts) {
    whole.set(part, at);
    at += part.length;
  }
  return whole;
}

function plainText(entries) {
  return entries.map(([name, value, isFile]) =>
    `${name}=${isFile ? (value ? value.name : '') : value}\r\n`).join('');
}

function formAttribute(form, submitter, name, formName) {
  if (submitter && submitter.hasAttribute(formName)) {
    return submitter.getAttribute(formName);
  }
  return form.getAttribute(name);
}

function formMethod(form, submitter) {
  const method = (formAttribute(form, submitter, 'method', 'formmethod') || '')
    .trim().toLowerCase();
  return method === 'post' || method === 'dialog' ? method : 'get';
}

function formEnctype(form, submitter) {
  const type = (formAttribute(form, submitter, 'enctype', 'formenctype') || '')
    .trim().toLowerCase();
  return type === 'multipart/form-data' || type === 'text/plain'
    ? type : 'application/x-www-form-urlencoded';
}

// A form's interactive validation: the form controls' module's, else
// only that a required field must have a value. Fires `invalid` at each
// failing one.
function checkValidity(form) {
  if (hooks.validateForm) return hooks.validateForm(form);
  let valid = true;
  for (const field of listedElements(form)) {
    if (!field.hasAttribute('required') || isDisabled(field)) continue;
    let missing = false;
    if (field.localName === 'input') {
      const type = inputType(field);
      if (type === 'checkbox') {
        missing = !field.hasAttribute('checked');
      } else if (type === 'radio') {
        const name = field.getAttribute('name');
        missing = !listedElements(form).some((other) =>
          other.localName === 'input' && inputType(other) === 'radio' &&
          other.getAttribute('name') === name && other.hasAttribute('checked'));
      } else if (!['hidden', 'submit', 'image', 'reset', 'button']
        .includes(type)) {
        missing = (field.getAttribute('value') || '') === '';
      }
    } else if (field.localName === 'select') {
      missing = selectedOptions(field).every((o) => optionValue(o) === '');
    } else if (field.localName === 'textarea') {
      missing = field.value === '';
    }
    if (missing) {
      valid = false;
      field.dispatchEvent(new Event('invalid', { cancelable: true }));
    }
  }
  return valid;
}

export class SubmitEvent extends Event {
  constructor(type, init = {}) {
    super(type, init);
    this.submitter = init.submitter ?? null;
  }
}

// Submits `form` as the standard's form submission does; `fromSubmit`
// for form.submit(), which skips validation and the submit event.
function submitForm(form, submitter, fromSubmit) {
  const document = form.ownerDocument;
  const state = stateOf(document);
  // A form out of its document cannot navigate.
  if (!state || form[kSubmitting] || !form.isConnected) return;
  // Nor one of a document sandboxed without allow-forms.
  if (state.host.formRefused) {
    const action = formAttribute(form, submitter, 'action', 'formaction');
    const url = parse(state, action === null || action === '' ? state.url
                                                               : action);
    if (state.host.formRefused(url ? url.href : String(action))) return;
  }
  if (!fromSubmit) {
    const novalidate = form.hasAttribute('novalidate') ||
      (submitter && submitter.hasAttribute('formnovalidate'));
    if (!novalidate && !checkValidity(form)) return;
    form[kSubmitting] = true;
    let proceed;
    try {
      proceed = form.dispatchEvent(new SubmitEvent('submit',
        { bubbles: true, cancelable: true, submitter }));
    } finally {
      form[kSubmitting] = false;
    }
    if (!proceed) return;
  }
  const method = formMethod(form, submitter);
  if (method === 'dialog') {
    const dialog = form.closest('dialog');
    if (dialog && hooks.closeDialog) hooks.closeDialog(dialog, submitter);
    else if (dialog) dialog.removeAttribute('open');
    return;
  }
  let action = formAttribute(form, submitter, 'action', 'formaction');
  if (action === null || action === '') action = state.url;
  const url = parse(state, action);
  if (!url) return;
  const target = formAttribute(form, submitter, 'target', 'formtarget') ||
    document.querySelector('base[target]')?.getAttribute('target') || '';
  const enctype = formEnctype(form, submitter);
  const entries = submissionEntries(state, form, submitter);
  // Its listeners may have taken the form out, or the document away.
  if (!entries || !form.isConnected || stateOf(document) !== state) return;
  const scheme = url.protocol.slice(0, -1);
  if (scheme === 'javascript') {
    navigate(document, url.href, { parsed: url, target });
    return;
  }
  const bodyless = scheme === 'data' || scheme === 'file' ||
    scheme === 'about' || scheme === 'blob';
  if (method === 'get' || bodyless) {
    const href = method === 'get'
      ? withoutQuery(url) + '?' + urlencode(entries) + url.hash
      : url.href;
    navigate(document, href, { target });
    return;
  }
  let body;
  let contentType = enctype;
  if (enctype === 'multipart/form-data') {
    const boundary = '----VireoFormBoundary' + state.host.boundary();
    body = multipart(entries, boundary,
      (path) => readChosenFile(document, path));
    contentType += '; boundary=' + boundary;
  } else if (enctype === 'text/plain') {
    body = plainText(entries);
  } else {
    body = urlencode(entries);
  }
  navigate(document, url.href,
    { parsed: url, method: 'POST', body, contentType, target });
}
const kSubmitting = Symbol('submitting');

// The entry list as the page's world makes it for `new FormData(form)`,
// after its `formdata` listeners; the library's own where the page has no
// world. Null while the form's list is being made already.
function submissionEntries(state, form, submitter) {
  const made = state.host.submissionEntries
    ? state.host.submissionEntries(form, submitter) : undefined;
  if (made === null) return null;
  if (!Array.isArray(made)) return entryList(form, submitter);
  return made.map(([name, value]) => (typeof value === 'string'
    ? [String(name), value] : [String(name), value, true]));
}

function withoutQuery(url) {
  const href = withoutFragment(url.href);
  const at = href.indexOf('?');
  return at < 0 ? href : href.slice(0, at);
}

// A reset fires its event, then (unless it was cancelled) the form
// controls' module puts the controls back to their defaults.
function resetForm(form) {
  const proceed = form.dispatchEvent(
    new Event('reset', { bubbles: true, cancelable: true }));
  if (proceed && hooks.resetControls) hooks.resetControls(form);
}

// --- Activation ---------------------------------------------------------

function checkable(element) {
  if (element.localName !== 'input' || isDisabled(element)) return null;
  const type = inputType(element);
  return type === 'checkbox' || type === 'radio' ? type : null;
}

export function radioGroup(radio) {
  const name = radio.getAttribute('name');
  if (!name) return [radio];
  const form = formOwner(radio);
  const scope = form ? listedElements(form)
    : [...radio.ownerDocument.querySelectorAll('input')]
      .filter((other) => !formOwner(other));
  return scope.filter((other) => other.localName === 'input' &&
    inputType(other) === 'radio' && other.getAttribute('name') === name);
}

function setChecked(input, checked) {
  if (hooks.checkedChanging) hooks.checkedChanging(input);
  if (checked) {
    if (checkable(input) === 'radio' || inputType(input) === 'radio') {
      for (const other of radioGroup(input)) {
        if (other === input) continue;
        if (hooks.checkedChanging) hooks.checkedChanging(other);
        other.removeAttribute('checked');
      }
    }
    input.setAttribute('checked', '');
  } else {
    input.removeAttribute('checked');
  }
}

// The element whose activation behaviour a click on `target` runs: the
// target itself or its nearest ancestor that has one.
function activationTarget(target) {
  for (let node = target; node && node.nodeType === 1;
    node = node.parentElement) {
    const name = node.localName;
    if ((name === 'a' || name === 'area') && node.hasAttribute('href')) {
      return node;
    }
    if (name === 'button' && !isDisabled(node)) return node;
    if (name === 'input' && !isDisabled(node)) {
      const type = inputType(node);
      if (['checkbox', 'radio', 'submit', 'image', 'reset', 'button', 'file']
        .includes(type)) {
        return node;
      }
    }
    if (name === 'label') return node;
    if (name === 'summary' && isDetailsSummary(node)) return node;
  }
  return null;
}

function isDetailsSummary(summary) {
  const details = summary.parentElement;
  return !!details && details.localName === 'details' &&
    details.querySelector(':scope > summary') === summary;
}

export function labeledControl(label) {
  if (label.hasAttribute('for')) {
    const control = label.ownerDocument.getElementById(
      label.getAttribute('for'));
    return control && control.matches(kLabelable) ? control : null;
  }
  return label.querySelector(kLabelable);
}

function followLink(link, event) {
  const document = link.ownerDocument;
  const state = stateOf(document);
  // An anchor navigates even out of its document; an area does not.
  if (!state || (link.localName === 'area' && !link.isConnected)) return;
  const url = parse(state, link.getAttribute('href'));
  if (!url) return;
  const target = link.getAttribute('target') ||
    document.querySelector('base[target]')?.getAttribute('target') || '';
  // A modified click opens the link elsewhere, as a browser's does.
  const elsewhere = event && (event.ctrlKey || event.metaKey || event.shiftKey);
  if (link.hasAttribute('download')) {
    state.host.download(url.href, link.getAttribute('download'));
    return;
  }
  const noreferrer = rel(link).includes('noreferrer');
  navigate(document, url.href, {
    parsed: url,
    target: elsewhere && !target ? '_blank' : target,
    features: noreferrer ? 'noopener,noreferrer'
      : rel(link).includes('noopener') ? 'noopener' : '',
    referrerPolicy: noreferrer ? 'no-referrer'
      : lower(link, 'referrerpolicy').trim(),
  });
}

function rel(link) {
  return lower(link, 'rel').split(/[\t\n\f\r ]+/);
}

function toggleDetails(details) {
  if (details.hasAttribute('open')) details.removeAttribute('open');
  else details.setAttribute('open', '');
}

// Runs before listeners: check boxes and radio buttons change at once,
// and go back when the click is cancelled.
function preActivate(element) {
  const kind = checkable(element);
  if (!kind) return null;
  const group = kind === 'radio' ? radioGroup(element) : [element];
  const before = group.map((input) => input.hasAttribute('checked'));
  if (hooks.activating) hooks.activating(element);
  setChecked(element, kind === 'radio' ? true : !before[0]);
  return () => group.forEach((input, i) => {
    if (before[i]) input.setAttribute('checked', '');
    else input.removeAttribute('checked');
  });
}

// `target` is the click's: the event forgets it once dispatched.
function activate(element, event, changed, target) {
  const name = element.localName;
  if (name === 'a' || name === 'area') {
    followLink(element, event);
    return;
  }
  if (name === 'input' && isFileInput(element)) {
    openFileChooser(element);
    return;
  }
  if (name === 'input' && checkable(element)) {
    if (changed) {
      element.dispatchEvent(new Event('input', { bubbles: true }));
      element.dispatchEvent(new Event('change', { bubbles: true }));
    }
    return;
  }
  if (name === 'label') {
    // A click inside the label on its control, or on another interactive
    // element, does not reach the control twice.
    const control = labeledControl(element);
    if (!control || control === target || control.contains(target)) return;
    if (target !== element && target.closest &&
        target.closest('a[href], button, input, select, textarea') !== null &&
        element.contains(target.closest('a[href], button, input, select, textarea'))) {
      return;
    }
    if (isFocusable(control)) focusElement(control);
    control.click();
    return;
  }
  if (name === 'summary') {
    toggleDetails(element.parentElement);
    return;
  }
  if (hooks.activateButton && hooks.activateButton(element)) return;
  const form = formOwner(element);
  if (!form) return;
  const type = name === 'button' ? buttonType(element) : inputType(element);
  if (type === 'submit' || type === 'image') submitForm(form, element, false);
  else if (type === 'reset') resetForm(form);
}

// The default actions of a click, around its dispatch.
function dispatchWithActivation(dispatch, target, event) {
  if (event.type !== 'click' || !(target instanceof HTMLElement)) {
    return dispatch.call(target, event);
  }
  const element = activationTarget(target);
  const undo = element ? preActivate(element) : null;
  const result = dispatch.call(target, event);
  if (!element) return result;
  if (event.defaultPrevented) {
    if (undo) undo();
    return result;
  }
  activate(element, event, !!undo, target);
  return result;
}

// --- Focus --------------------------------------------------------------

const kFocused = Symbol('focused');

export function isFocusable(element) {
  if (!element || element.nodeType !== 1 || !element.isConnected) return false;
  if (hooks.inert && hooks.inert(element)) return false;
  if (element.hasAttribute('tabindex')) return true;
  const name = element.localName;
  if ((name === 'a' || name === 'area') && element.hasAttribute('href')) {
    return true;
  }
  if (['button', 'select', 'textarea', 'iframe'].includes(name)) {
    return !isDisabled(element);
  }
  if (name === 'input') return inputType(element) !== 'hidden' &&
    !isDisabled(element);
  if (name === 'summary') return isDetailsSummary(element);
  return element.hasAttribute('contenteditable') &&
    lower(element, 'contenteditable') !== 'false';
}

export function focusElement(element) {
  const document = element.ownerDocument;
  const previous = document[kFocused];
  if (previous === element) return;
  if (previous && previous.isConnected) {
    document[kFocused] = null;
    previous.dispatchEvent(new classes.FocusEvent('blur',
      { relatedTarget: element }));
    previous.dispatchEvent(new classes.FocusEvent('focusout',
      { bubbles: true, relatedTarget: element }));
  }
  document[kFocused] = element;
  stateChanged();
  element.dispatchEvent(new classes.FocusEvent('focus',
    { relatedTarget: previous || null }));
  element.dispatchEvent(new classes.FocusEvent('focusin',
    { bubbles: true, relatedTarget: previous || null }));
  if (hooks.focused) hooks.focused(document);
}

// The element that has the focus, inside shadow trees too; null for none.
export function focusedElementOf(document) {
  const focused = document[kFocused];
  return focused && focused.isConnected ? focused : null;
}
setStateSource('focused', (document) => document && focusedElementOf(document));

// The document's active element as the engine sees it, not retargeted:
// the focused element, else the body.
export function activeElementOf(document) {
  return focusedElementOf(document) || document.body ||
    document.documentElement || null;
}

// `element` as seen from `scope` (a document or shadow root): the host of
// the outermost shadow tree holding it that `scope` is not inside.
export function retarget(element, scope) {
  let at = element;
  for (;;) {
    const root = at.getRootNode();
    if (!root || root.nodeType !== 11) return at;
    let inside = false;
    for (let node = scope; node; node = node.nodeType === 11 ? node.host
      : node.parentNode) {
      if (node === root) { inside = true; break; }
    }
    if (inside) return at;
    at = root.host;
  }
}

function blurElement(element) {
  const document = element.ownerDocument;
  if (document[kFocused] !== element) return;
  document[kFocused] = null;
  stateChanged();
  element.dispatchEvent(new classes.FocusEvent('blur'));
  element.dispatchEvent(new classes.FocusEvent('focusout', { bubbles: true }));
}

// --- Installation -------------------------------------------------------

function define(prototype, members) {
  for (const [name, descriptor] of Object.entries(
    Object.getOwnPropertyDescriptors(members))) {
    Object.defineProperty(prototype, name,
      { ...descriptor, configurable: true, enumerable: true });
  }
}

function reflect(prototype, names) {
  for (const name of names) {
    Object.defineProperty(prototype, name, {
      get() { return this.getAttribute(name.toLowerCase()) ?? ''; },
      set(value) { this.setAttribute(name.toLowerCase(), String(value)); },
      configurable: true,
      enumerable: true,
    });
  }
}

// Gives the window, the document and the element classes what this module
// makes; `deps` holds window.js's classes.
export function installNavigation(deps) {
  Object.assign(classes, deps);
  const { Window } = deps;
  const locations = new WeakMap();
  const histories = new WeakMap();
  const made = (map, Class, document) => {
    if (!map.has(document)) map.set(document, new Class(document));
    return map.get(document);
  };
  define(Window.prototype, {
    get location() { return made(locations, Location, this.document); },
    set location(value) { navigate(this.document, value); },
    get history() { return made(histories, History, this.document); },
  });
  define(Document.prototype, {
    get location() {
      return this.defaultView ? made(locations, Location, this) : null;
    },
    set location(value) { navigate(this, value); },
    get URL() {
      const state = stateOf(this);
      return state ? state.url : 'about:blank';
    },
    get documentURI() { return this.URL; },
    get activeElement() {
      const focused = focusedElementOf(this);
      if (focused) return retarget(focused, this);
      return this.body || this.documentElement || null;
    },
    hasFocus() {
      return hooks.hasFocus ? hooks.hasFocus(this) : !!this.defaultView;
    },
  });

  // Listeners of beforeunload count, so that the browser knows to ask.
  const add = Window.prototype.addEventListener ||
    EventTarget.prototype.addEventListener;
  const remove = Window.prototype.removeEventListener ||
    EventTarget.prototype.removeEventListener;
  const tracked = new WeakMap();
  const notify = (window) => {
    const state = stateOf(window.document);
    if (state) state.host.beforeUnloadListeners(window[kBeforeUnloadListeners] > 0);
  };
  define(Window.prototype, {
    addEventListener(type, listener, options) {
      if (type === 'beforeunload' && listener) {
        const set = tracked.get(this) || new Set();
        tracked.set(this, set);
        if (!set.has(listener)) {
          set.add(listener);
          this[kBeforeUnloadListeners] = set.size;
          if (set.size === 1) notify(this);
        }
      }
      return add.call(this, type, listener, options);
    },
    removeEventListener(type, listener, options) {
      if (type === 'beforeunload') {
        const set = tracked.get(this);
        if (set && set.delete(listener)) {
          this[kBeforeUnloadListeners] = set.size;
          if (set.size === 0) notify(this);
        }
      }
      return remove.call(this, type, listener, options);
    },
  });

  const dispatch = EventTarget.prototype.dispatchEvent;
  EventTarget.prototype.dispatchEvent = function (event) {
    return dispatchWithActivation(dispatch, this, event);
  };

  define(HTMLElement.prototype, {
    click() {
      if (this[kClicking] || (this.hasAttribute('disabled') &&
          ['button', 'input', 'select', 'textarea'].includes(this.localName))) {
        return;
      }
      this[kClicking] = true;
      try {
        this.dispatchEvent(new classes.MouseEvent('click', {
          bubbles: true, cancelable: true, composed: true, detail: 1,
          view: this.ownerDocument.defaultView,
        }));
      } finally {
        this[kClicking] = false;
      }
    },
    focus() { if (isFocusable(this)) focusElement(this); },
    blur() { blurElement(this); },
  });

  const form = dom.HTMLFormElement.prototype;
  define(form, {
    submit() { submitForm(this, null, true); },
    requestSubmit(submitter) {
      if (submitter !== undefined && submitter !== null) {
        if (!isSubmitButton(submitter)) {
          throw new TypeError("Failed to execute 'requestSubmit' on " +
            "'HTMLFormElement': The specified element is not a submit button.");
        }
        if (formOwner(submitter) !== this) {
          throw new classes.DOMException("Failed to execute 'requestSubmit' " +
            "on 'HTMLFormElement': The specified element is not owned by " +
            'this form element.', 'NotFoundError');
        }
      }
      submitForm(this, submitter ?? null, false);
    },
    reset() { resetForm(this); },
    checkValidity() { return checkValidity(this); },
    reportValidity() { return checkValidity(this); },
    get elements() {
      return listedElements(this).filter((e) => e.localName !== 'object');
    },
    get length() { return this.elements.length; },
    get method() { return formMethod(this, null); },
    set method(value) { this.setAttribute('method', String(value)); },
    get enctype() { return formEnctype(this, null); },
    set enctype(value) { this.setAttribute('enctype', String(value)); },
    get encoding() { return formEnctype(this, null); },
    get action() {
      const state = stateOf(this.ownerDocument);
      const action = this.getAttribute('action');
      if (!state) return action || '';
      const url = action ? parse(state, action) : null;
      return url ? url.href : state.url;
    },
    set action(value) { this.setAttribute('action', String(value)); },
    get noValidate() { return this.hasAttribute('novalidate'); },
    set noValidate(value) { this.toggleAttribute('novalidate', !!value); },
  });
  reflect(form, ['target', 'name', 'autocomplete']);

  const inputLike = {
    get form() { return formOwner(this); },
    get labels() {
      const id = this.getAttribute('id');
      return [...this.ownerDocument.querySelectorAll('label')]
        .filter((label) => labeledControl(label) === this &&
          (label.hasAttribute('for') ? label.getAttribute('for') === id : true));
    },
  };
  for (const Class of [dom.HTMLInputElement, dom.HTMLButtonElement,
    dom.HTMLSelectElement, dom.HTMLTextAreaElement, dom.HTMLOutputElement,
    dom.HTMLFieldSetElement, dom.HTMLObjectElement]) {
    if (Class) define(Class.prototype, inputLike);
  }
  define(dom.HTMLInputElement.prototype, {
    get checked() { return this.hasAttribute('checked'); },
    set checked(value) { setChecked(this, !!value); },
    get defaultChecked() { return this.hasAttribute('checked'); },
    set defaultChecked(value) { this.toggleAttribute('checked', !!value); },
    get type() { return inputType(this); },
    set type(value) { this.setAttribute('type', String(value)); },
    get defaultValue() { return this.getAttribute('value') ?? ''; },
    set defaultValue(value) { this.setAttribute('value', String(value)); },
    get value() {
      const value = this.getAttribute('value');
      const type = inputType(this);
      if (value === null && (type === 'checkbox' || type === 'radio')) {
        return 'on';
      }
      if (type === 'file') return fileInputValue(this);
      return value ?? '';
    },
    set value(value) {
      if (inputType(this) === 'file') {
        setFileInputValue(this, value, classes.DOMException);
        return;
      }
      this.setAttribute('value', value === null ? '' : String(value));
    },
    get required() { return this.hasAttribute('required'); },
    set required(value) { this.toggleAttribute('required', !!value); },
  });
  define(dom.HTMLButtonElement.prototype, {
    get type() { return buttonType(this); },
    set type(value) { this.setAttribute('type', String(value)); },
    get value() { return this.getAttribute('value') ?? ''; },
    set value(value) { this.setAttribute('value', String(value)); },
  });
  for (const Class of [dom.HTMLInputElement, dom.HTMLButtonElement]) {
    reflect(Class.prototype, ['formAction', 'formMethod', 'formEnctype',
      'formTarget']);
  }
  define(dom.HTMLSelectElement.prototype, {
    get value() {
      const [first] = selectedOptions(this);
      return first ? optionValue(first) : '';
    },
    set value(value) {
      for (const option of this.querySelectorAll('option')) {
        option.toggleAttribute('selected', optionValue(option) === String(value));
      }
    },
    get selectedIndex() {
      const [first] = selectedOptions(this);
      return first ? [...this.querySelectorAll('option')].indexOf(first) : -1;
    },
    set selectedIndex(value) {
      const index = Number(value) | 0;
      [...this.querySelectorAll('option')].forEach((option, i) => {
        option.toggleAttribute('selected', i === index);
      });
    },
    get selectedOptions() { return selectedOptions(this); },
  });
  define(dom.HTMLDetailsElement.prototype, {
    get open() { return this.hasAttribute('open'); },
    set open(value) { this.toggleAttribute('open', !!value); },
  });
  define(dom.HTMLLabelElement.prototype, {
    get control() { return labeledControl(this); },
    get htmlFor() { return this.getAttribute('for') ?? ''; },
    set htmlFor(value) { this.setAttribute('for', String(value)); },
    get form() { const control = labeledControl(this); return control ? formOwner(control) : null; },
  });
  define(dom.HTMLAnchorElement.prototype, linkMembers());
  if (dom.HTMLAreaElement) define(dom.HTMLAreaElement.prototype, linkMembers());
}
const kClicking = Symbol('clicking');

// `value` resolved against the document's base URL (or `base`); null when
// it does not parse (or the document has no URL of its own).
export function resolveInDocument(document, value, base) {
  const state = stateOf(document);
  const url = state ? parse(state, value, base) : null;
  return url ? url.href : null;
}

// A link's URL, read in parts as `location` is.
function linkMembers() {
  const partsOf = (link) => {
    const state = stateOf(link.ownerDocument);
    const href = link.getAttribute('href');
    if (href === null) return null;
    return state ? parse(state, href) : null;
  };
  const members = {
    get href() {
      const url = partsOf(this);
      return url ? url.href : (this.getAttribute('href') ?? '');
    },
    set href(value) { this.setAttribute('href', String(value)); },
    toString() { return this.href; },
  };
  for (const name of ['origin', 'protocol', 'username', 'password', 'host',
    'hostname', 'port', 'pathname', 'search', 'hash']) {
    Object.defineProperty(members, name, {
      get() {
        const url = partsOf(this);
        return url ? url[name] : (name === 'origin' ? 'null' : '');
      },
      enumerable: true,
      configurable: true,
    });
  }
  return members;
}
