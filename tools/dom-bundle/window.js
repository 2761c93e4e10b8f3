// The window around a page document, as a browser gives it: the window as
// an event target, the document's ready state, the event classes pages
// construct, and the list of interfaces every world of a page sees.
//
// Runs in the document realm, a context no page script ever runs in: each
// world reaches these objects only through wrappers of its own, made by the
// host from the interface list below.
import * as dom from 'linkedom';
import { StorageEvent, listenerOwner } from './events.js';
import { hooks } from './hooks.js';
import { factInterfaces } from './document-facts.js';
import { Selection, selectionOf } from './selection.js';
import './slots.js';
import './adopt.js';
import './hierarchy.js';
import './template-contents.js';
import { installCustomizedBuiltIns } from './custom-elements.js';
import { Navigator, makeNavigator, updateNavigator } from './navigator.js';
import {
  makePerformance, noteDocumentTiming, originOf, performanceInterfaces,
} from './performance.js';
import { htmlClasses } from
  './node_modules/linkedom/esm/shared/register-html-class.js';
import {
  BeforeUnloadEvent, History, Location, SubmitEvent, installNavigation,
} from './navigation.js';
import { installWindowStyle, styleInterfaces } from './style.js';
import { installWindowScreen, screenInterfaces } from './screen.js';
import { CloseEvent, ProgressEvent } from './network_events.js';
import { HTMLCollection } from './named-access.js';
import {
  HTMLFormControlsCollection, RadioNodeList, ValidityState, check, installForms,
  messageOf,
} from './forms.js';
import { HTMLDialogElement, ToggleEvent, installDialogs } from './dialogs.js';
import {
  CustomStateSet, ElementInternals, installInternals, internalsStateOf,
} from './internals.js';
import { editingInterfaces } from './editing-interfaces.js';
import { documentInterfaces } from './document-members.js';
import { svgInterfaces } from './svg.js';
import { matrixInterfaces } from './dom-matrix.js';
import { rectInterfaces } from './dom-rect.js';
import { fontInterfaces, makeFontFace } from './font-faces.js';
import {
  animationInterfaces, installAnimations, makeAnimation,
} from './animations.js';

const { Event, EventTarget, Document } = dom;

// The window's own state, out of every world's reach (the host never
// forwards symbol keys).
const kDocument = Symbol('document');
const kWindow = Symbol('window');
const kReadyState = Symbol('readyState');
const kHandlers = Symbol('handlers');
const kCurrentScript = Symbol('currentScript');

// The interface each prototype stands for, by its index in `interfaces`;
// looked up through the prototype chain.
export const interfaceKey = Symbol('interface');

// Handler properties (`onload`, ...) of a target: one listener per name,
// replaced when the property is set again.
function handlerGet(target, name) {
  const handlers = target[kHandlers];
  return (handlers && handlers[name]) || null;
}

function handlerSet(target, name, value) {
  markAttributeSeen(target, name);
  const handlers = target[kHandlers] || (target[kHandlers] = { __proto__: null });
  const type = name.slice(2);
  const listeners = target[kHandlerListeners] ||
    (target[kHandlerListeners] = { __proto__: null });
  if (listeners[name]) target.removeEventListener(type, listeners[name]);
  handlers[name] = typeof value === 'function' ? value : null;
  listeners[name] = handlers[name] ? handlerListener(handlers[name], type) : null;
  if (listeners[name]) target.addEventListener(type, listeners[name]);
}

// A handler's return value speaks as a browser reads it: false cancels
// the event, and a beforeunload handler's value asks to stay.
const kHandlerListeners = Symbol('handlerListeners');
function handlerListener(handler, type) {
  const listener = function (event) {
    // The window's onerror takes the error's parts, and true cancels it.
    if (type === 'error' && event instanceof ErrorEvent &&
        event.currentTarget instanceof Window) {
      const value = handler.call(this, event.message, event.filename,
        event.lineno, event.colno, event.error);
      if (value === true) event.preventDefault();
      return value;
    }
    const value = handler.call(this, event);
    if (type === 'beforeunload') {
      if (value !== undefined && value !== null) {
        event.returnValue = String(value);
        event.preventDefault();
      }
    } else if (value === false && type !== 'error') {
      event.preventDefault();
    }
    return value;
  };
  listener[listenerOwner] = handler;
  return listener;
}

function defineHandlers(prototype, names) {
  for (const name of names) {
    Object.defineProperty(prototype, name, {
      get() { return handlerGet(this, name); },
      set(value) { handlerSet(this, name, value); },
      configurable: true,
      enumerable: true,
    });
  }
}

const kCommonHandlers = ['onabort', 'onblur', 'onchange', 'onclick',
  'oncontextmenu', 'ondblclick', 'onerror', 'onfocus', 'oninput',
  'onkeydown', 'onkeypress', 'onkeyup', 'onload', 'onmousedown',
  'onmousemove', 'onmouseout', 'onmouseover', 'onmouseup', 'onpointerdown',
  'onpointerup', 'onresize', 'onscroll', 'onsubmit', 'onwheel',
  'onpointermove', 'onpointerover', 'onpointerout', 'onpointerenter',
  'onpointerleave', 'onpointercancel', 'ongotpointercapture',
  'onlostpointercapture', 'onmouseenter', 'onmouseleave', 'onauxclick',
  'ondrag', 'ondragend', 'ondragenter', 'ondragleave', 'ondragover',
  'ondragstart', 'ondrop', 'oncopy', 'oncut', 'onpaste',
  'onanimationend', 'onanimationstart', 'ontransitionend',
  'onanimationiteration', 'onanimationcancel', 'ontransitionrun',
  'ontransitionstart', 'ontransitioncancel'];
const kWindowHandlers = ['onbeforeunload', 'onhashchange', 'onmessage',
  'onoffline', 'ononline', 'onpagehide', 'onpageshow', 'onpopstate',
  'onrejectionhandled', 'onstorage', 'onunhandledrejection', 'onunload'];

export class UIEvent extends Event {
  constructor(type, init = {}) {
    super(type, init);
    this.view = init.view ?? null;
    this.detail = init.detail ?? 0;
  }
}

const kModifiers = ['altKey', 'ctrlKey', 'metaKey', 'shiftKey'];

function paddingEdgeOf(target) {
  if (!target || target.nodeType !== 1 ||
      typeof target.getBoundingClientRect !== 'function') {
    return [0, 0];
  }
  const box = target.getBoundingClientRect();
  return [box.left + (target.clientLeft || 0), box.top + (target.clientTop || 0)];
}

export class MouseEvent extends UIEvent {
  constructor(type, init = {}) {
    super(type, init);
    for (const name of ['screenX', 'screenY', 'clientX', 'clientY', 'button',
      'buttons', 'movementX', 'movementY']) {
      this[name] = Number(init[name] ?? 0);
    }
    for (const name of kModifiers) this[name] = !!init[name];
    this.relatedTarget = init.relatedTarget ?? null;
  }
  // Page coordinates add the view's scroll; offsets count from the
  // target's padding edge.
  get pageX() { return this.clientX + (this.view ? this.view.scrollX || 0 : 0); }
  get pageY() { return this.clientY + (this.view ? this.view.scrollY || 0 : 0); }
  get offsetX() { return this.clientX - paddingEdgeOf(this.target)[0]; }
  get offsetY() { return this.clientY - paddingEdgeOf(this.target)[1]; }
  get x() { return this.clientX; }
  get y() { return this.clientY; }
  getModifierState(key) { return !!this[key.toLowerCase() + 'Key']; }
}

export class PointerEvent extends MouseEvent {
  constructor(type, init = {}) {
    super(type, init);
    this.pointerId = Number(init.pointerId ?? 0);
    this.width = Number(init.width ?? 1);
    this.height = Number(init.height ?? 1);
    this.pressure = Number(init.pressure ?? 0);
    this.pointerType = String(init.pointerType ?? '');
    this.isPrimary = !!init.isPrimary;
  }
}

export class WheelEvent extends MouseEvent {
  constructor(type, init = {}) {
    super(type, init);
    for (const name of ['deltaX', 'deltaY', 'deltaZ', 'deltaMode']) {
      this[name] = Number(init[name] ?? 0);
    }
  }
}

// A drag's event; its `dataTransfer` is made in each world (see
// file-drop.js).
export class DragEvent extends MouseEvent {}

export class CompositionEvent extends UIEvent {
  constructor(type, init = {}) {
    super(type, init);
    this.data = String(init.data ?? '');
  }
}

// Its data stays as the world gave it (a world's own DataTransfer).
export class ClipboardEvent extends Event {
  #clipboardData;
  constructor(type, init = {}) {
    super(type, init);
    this.#clipboardData = init.clipboardData ?? null;
  }
  get clipboardData() { return this.#clipboardData; }
}

export class KeyboardEvent extends UIEvent {
  constructor(type, init = {}) {
    super(type, init);
    this.key = String(init.key ?? '');
    this.code = String(init.code ?? '');
    this.location = Number(init.location ?? 0);
    this.repeat = !!init.repeat;
    this.isComposing = !!init.isComposing;
    for (const name of kModifiers) this[name] = !!init[name];
  }
  getModifierState(key) { return !!this[key.toLowerCase() + 'Key']; }
}

export class FocusEvent extends UIEvent {
  constructor(type, init = {}) {
    super(type, init);
    this.relatedTarget = init.relatedTarget ?? null;
  }
}

export class ErrorEvent extends Event {
  constructor(type, init = {}) {
    super(type, init);
    this.message = String(init.message ?? '');
    this.filename = String(init.filename ?? '');
    this.lineno = Number(init.lineno ?? 0);
    this.colno = Number(init.colno ?? 0);
    this.error = init.error;
  }
}

export class PromiseRejectionEvent extends Event {
  constructor(type, init = {}) {
    super(type, init);
    this.promise = init.promise;
    this.reason = init.reason;
  }
}

// Its values live behind accessors, so that the host may give a world's
// event object that world's own values.
export class MessageEvent extends Event {
  #data;
  #source;
  #ports;
  constructor(type, init = {}) {
    super(type, init);
    this.#data = init.data;
    this.origin = String(init.origin ?? '');
    this.lastEventId = String(init.lastEventId ?? '');
    this.#source = init.source ?? null;
    this.#ports = init.ports ? [...init.ports] : [];
  }
  get data() { return this.#data; }
  get source() { return this.#source; }
  get ports() { return this.#ports; }
}

export class HashChangeEvent extends Event {
  constructor(type, init = {}) {
    super(type, init);
    this.oldURL = String(init.oldURL ?? '');
    this.newURL = String(init.newURL ?? '');
  }
}

export class PopStateEvent extends Event {
  constructor(type, init = {}) {
    super(type, init);
    this.state = init.state ?? null;
  }
}

export class PageTransitionEvent extends Event {
  constructor(type, init = {}) {
    super(type, init);
    this.persisted = !!init.persisted;
  }
}

const kExceptionCodes = {
  IndexSizeError: 1, HierarchyRequestError: 3, WrongDocumentError: 4,
  InvalidCharacterError: 5, NoModificationAllowedError: 7, NotFoundError: 8,
  NotSupportedError: 9, InvalidStateError: 11, SyntaxError: 12,
  InvalidModificationError: 13, NamespaceError: 14, InvalidAccessError: 15,
  TypeMismatchError: 17, SecurityError: 18, NetworkError: 19, AbortError: 20,
  URLMismatchError: 21, QuotaExceededError: 22, TimeoutError: 23,
  InvalidNodeTypeError: 24, DataCloneError: 25,
};

export class DOMException extends Error {
  constructor(message = '', name = 'Error') {
    super(String(message));
    Object.defineProperty(this, 'name', { value: String(name) });
  }
  get code() { return kExceptionCodes[this.name] || 0; }
}
// The CSS library throws the realm's DOMException.
globalThis.DOMException ??= DOMException;

export class AbortSignal extends EventTarget {
  constructor() {
    super();
    this.aborted = false;
    this.reason = undefined;
  }
  throwIfAborted() {
    if (this.aborted) throw this.reason;
  }
  static abort(reason) {
    const signal = new AbortSignal();
    signalAbort(signal, reason);
    return signal;
  }
}
defineHandlers(AbortSignal.prototype, ['onabort']);

function signalAbort(signal, reason) {
  if (signal.aborted) return;
  signal.aborted = true;
  signal.reason = reason === undefined
    ? new DOMException('signal is aborted without reason', 'AbortError')
    : reason;
  signal.dispatchEvent(new Event('abort'));
}

export class AbortController {
  constructor() { this.signal = new AbortSignal(); }
  abort(reason) { signalAbort(this.signal, reason); }
}

// A page's window: an event target whose parent in an event's path is
// nothing, and the document's parent is the window.
export class Window extends EventTarget {
  constructor(document) {
    super();
    this[kDocument] = document;
  }
  get document() { return this[kDocument]; }
  get customElements() { return linkedomView(this[kDocument]).customElements; }
  get event() { return undefined; }
  get performance() { return this[kPerformance]; }
  getSelection() { return selectionOf(this[kDocument]); }
  get navigator() { return this[kNavigator] ??= makeNavigator(); }
}
const kPerformance = Symbol('performance');
const kNavigator = Symbol('navigator');

// Where the document's clock starts, in milliseconds of the host's
// monotonic clock (see performance.js).
export function performanceOrigin(window) {
  return originOf(window[kPerformance]);
}

// What the host knows of the browser and the machine (see navigator.js).
export function setNavigator(window, facts) {
  updateNavigator(window.navigator, window, facts || {});
}
defineHandlers(Window.prototype, [...kCommonHandlers, ...kWindowHandlers]);
installNavigation({ Window, DOMException, FocusEvent, HashChangeEvent,
  MouseEvent, PageTransitionEvent, PopStateEvent, interfaceKey });
installWindowStyle(Window, { DOMException });
installWindowScreen(Window);
installForms({ DOMException, Event }, internalsStateOf);
installDialogs({ DOMException, Event });
installInternals({ DOMException }, { check, messageOf });

const linkedomView =
  Object.getOwnPropertyDescriptor(Document.prototype, 'defaultView').get.call
    .bind(Object.getOwnPropertyDescriptor(Document.prototype, 'defaultView').get);

// The document side of the window.
Object.defineProperties(Document.prototype, {
  defaultView: {
    get() { return this[kWindow] || null; },
    configurable: true,
  },
  readyState: {
    get() { return this[kReadyState] || 'complete'; },
    configurable: true,
  },
  currentScript: {
    get() { return this[kCurrentScript] || null; },
    configurable: true,
  },
  _getParent: {
    value() { return this[kWindow] || null; },
    configurable: true,
    writable: true,
  },
});
defineHandlers(Document.prototype, [...kCommonHandlers, 'onreadystatechange',
  'onvisibilitychange', 'onDOMContentLoaded']);

// A handler set as a property replaces the one its attribute holds: the
// attribute's text then counts as compiled.
function markAttributeSeen(target, name) {
  const element = target instanceof Window ? target[kDocument].body : target;
  if (!element || element.nodeType !== 1 || !element.hasAttribute(name)) return;
  const compiled = target[kCompiled] || (target[kCompiled] = { __proto__: null });
  compiled[name] = element.getAttribute(name);
}

// Handlers written as content attributes (`onclick="..."`, `<body
// onload>`) are compiled in the page's main world by the host's compiler
// of the document, when an event of their type first reaches them, and
// again after their text changed.
const compilers = new WeakMap();
const kCompiled = Symbol('compiled');
// The body's handler attributes that stand for the window's.
const kBodyWindowHandlers = new Set(['onload', 'onerror', 'onpageshow',
  'onpagehide', 'onbeforeunload', 'onunload', 'onhashchange', 'onpopstate',
  'onmessage', 'onstorage', 'ononline', 'onoffline', 'onresize']);

export function setHandlerCompiler(document, compile) {
  compilers.set(document, compile);
}

function compileAttribute(holder, element, name, target) {
  const text = element.getAttribute(name);
  const compiled = holder[kCompiled] || (holder[kCompiled] = { __proto__: null });
  if (text === null || compiled[name] === text) return;
  const compile = compilers.get(element.ownerDocument);
  if (!compile) return;
  const handler = compile(text, element);
  if (typeof handler !== 'function') return;
  if (name in target && target !== element.ownerDocument[kWindow]) {
    target[name] = handler;
  } else {
    handlerSet(target, name, handler);
  }
  compiled[name] = text;
}

function prepareAttributeHandlers(target, event) {
  const name = 'on' + event.type;
  if (target instanceof Window) {
    const body = target[kDocument].body;
    if (body && kBodyWindowHandlers.has(name) && body.hasAttribute(name)) {
      compileAttribute(target, body, name, target);
    }
    return;
  }
  for (let node = target; node; node = event.bubbles ? node._getParent() : null) {
    if (node.nodeType === 1 && node.hasAttribute(name)) {
      compileAttribute(node, node, name, node);
    }
  }
}

for (const name of Object.getOwnPropertyNames(dom.HTMLElement.prototype)) {
  const descriptor =
    Object.getOwnPropertyDescriptor(dom.HTMLElement.prototype, name);
  if (!name.startsWith('on') || !descriptor.set) continue;
  const set = descriptor.set;
  descriptor.set = function (value) {
    markAttributeSeen(this, name);
    set.call(this, value);
  };
  Object.defineProperty(dom.HTMLElement.prototype, name, descriptor);
}

const dispatchEvent = EventTarget.prototype.dispatchEvent;
EventTarget.prototype.dispatchEvent = function (event) {
  prepareAttributeHandlers(this, event);
  return dispatchEvent.call(this, event);
};

// A handler attribute written in the markup came before any listener a
// script adds, and runs before it.
hooks.listenerAdding = (target, type) => {
  if (target instanceof Window || target.nodeType === 1) {
    prepareAttributeHandlers(target, { type, bubbles: false });
  }
};

// Gives `document` its window (in the loading state); answers the window.
export function makeWindow(document) {
  const window = new Window(document);
  window[kPerformance] = makePerformance();
  document[kWindow] = window;
  document[kReadyState] = 'loading';
  // The document's own mutation observer class, marked as the interface.
  const observer = linkedomView(document).MutationObserver;
  observer.prototype[interfaceKey] = mutationObserverIndex;
  return window;
}

export function setCurrentScript(document, element) {
  document[kCurrentScript] = element || null;
}

// Moves the document on to `state`, firing readystatechange at it.
export function setReadyState(document, state) {
  if (document[kReadyState] === state) return;
  document[kReadyState] = state;
  const performance = document[kWindow] && document[kWindow][kPerformance];
  if (state === 'interactive') noteDocumentTiming(performance, 'domInteractive');
  if (state === 'complete') noteDocumentTiming(performance, 'domComplete');
  document.dispatchEvent(new Event('readystatechange'));
}

// Fires an event of the document's life: DOMContentLoaded at the document
// (bubbling to the window), load and pageshow at the window.
export function fireLifecycle(document, type) {
  const window = document[kWindow];
  const performance = window && window[kPerformance];
  if (type === 'DOMContentLoaded') {
    noteDocumentTiming(performance, 'domContentLoadedEventStart');
    document.dispatchEvent(new Event(type, { bubbles: true }));
    noteDocumentTiming(performance, 'domContentLoadedEventEnd');
  } else if (type === 'pageshow') {
    if (window) window.dispatchEvent(new PageTransitionEvent(type));
  } else if (window) {
    if (type === 'load') noteDocumentTiming(performance, 'loadEventStart');
    window.dispatchEvent(new Event(type));
    if (type === 'load') noteDocumentTiming(performance, 'loadEventEnd');
  }
}

// Fires an `error` ErrorEvent at the window; true when a listener
// cancelled it (the error is then not reported).
export function fireError(window, message, filename, lineno, colno, error) {
  const event = new ErrorEvent('error',
    { cancelable: true, message, filename, lineno, colno, error });
  window.dispatchEvent(event);
  return event.defaultPrevented;
}

// The interfaces of a page's worlds, parents before children: [name,
// constructor, flags]. Constructors flagged kConstructible build through
// `construct`; kNamed ones forward every name the wrapper lacks;
// kStringifier ones give the worlds their own `toString`.
const kConstructible = 1;
const kNamed = 2;
// Interfaces whose toString is their own (a location's href).
const kStringifier = 4;
const kFormNamed = 8;

const sample = new dom.DOMParser().parseFromString(
  '<html><body><div class="a" data-x="1" style="color:red"></div></body></html>',
  'text/html');
const sampleElement = sample.querySelector('div');
// A token list reads as its value, as `${element.classList}` expects.
Object.defineProperty(sampleElement.classList.constructor.prototype,
  'toString', {
    value() { return this.value; }, configurable: true, writable: true,
  });

const entries = [
  ['EventTarget', EventTarget, kConstructible],
  ['Window', Window, 0],
  ['Node', dom.Node, 0],
  ['Document', Document, 0],
  ['HTMLDocument', sample.constructor, 0],
  ['DocumentFragment', dom.DocumentFragment, kConstructible],
  ['ShadowRoot', dom.ShadowRoot, 0],
  ['DocumentType', dom.DocumentType, 0],
  ['CharacterData', dom.CharacterData, 0],
  ['Text', dom.Text, kConstructible],
  ['CDATASection', dom.CDATASection, 0],
  ['Comment', dom.Comment, kConstructible],
  ['Attr', dom.Attr, 0],
  ['Element', dom.Element, 0],
  ['HTMLElement', dom.HTMLElement, 0],
  ['SVGElement', dom.SVGElement, 0],
  ['Event', Event, kConstructible],
  ['CustomEvent', dom.CustomEvent, kConstructible],
  ['UIEvent', UIEvent, kConstructible],
  ['InputEvent', dom.InputEvent, kConstructible],
  ['MouseEvent', MouseEvent, kConstructible],
  ['PointerEvent', PointerEvent, kConstructible],
  ['WheelEvent', WheelEvent, kConstructible],
  ['DragEvent', DragEvent, kConstructible],
  ['KeyboardEvent', KeyboardEvent, kConstructible],
  ['CompositionEvent', CompositionEvent, kConstructible],
  ['ClipboardEvent', ClipboardEvent, kConstructible],
  ['FocusEvent', FocusEvent, kConstructible],
  ['ErrorEvent', ErrorEvent, kConstructible],
  ['PromiseRejectionEvent', PromiseRejectionEvent, kConstructible],
  ['MessageEvent', MessageEvent, kConstructible],
  ['HashChangeEvent', HashChangeEvent, kConstructible],
  ['PopStateEvent', PopStateEvent, kConstructible],
  ['PageTransitionEvent', PageTransitionEvent, kConstructible],
  ['StorageEvent', StorageEvent, kConstructible],
  ['Navigator', Navigator, 0],
  ['Selection', Selection, kStringifier],
  ...performanceInterfaces,
  ['BeforeUnloadEvent', BeforeUnloadEvent, 0],
  ['SubmitEvent', SubmitEvent, kConstructible],
  ['Location', Location, kStringifier],
  ['History', History, 0],
  ['ProgressEvent', ProgressEvent, kConstructible],
  ['CloseEvent', CloseEvent, kConstructible],
  ['DOMException', DOMException, kConstructible],
  ['AbortSignal', AbortSignal, 0],
  ['AbortController', AbortController, kConstructible],
  ['DOMParser', dom.DOMParser, kConstructible],
  ['NodeList', dom.NodeList, 0],
  ['HTMLCollection', HTMLCollection, 0],
  ['NamedNodeMap', sampleElement.attributes.constructor, kNamed],
  ['DOMTokenList', sampleElement.classList.constructor, kStringifier],
  ['DOMStringMap', Object.getPrototypeOf(sampleElement.dataset).constructor,
    kNamed],
  ['CSSStyleDeclaration',
    Object.getPrototypeOf(sampleElement.style).constructor, kNamed],
  ['Range', sample.createRange().constructor, kConstructible | kStringifier],
  ['TreeWalker', sample.createTreeWalker(sample).constructor, 0],
  ['CustomElementRegistry', linkedomView(sample).customElements.constructor, 0],
  ['MutationObserver', linkedomView(sample).MutationObserver, kConstructible],
];
installCustomizedBuiltIns(linkedomView(sample).customElements.constructor,
  DOMException, htmlClasses);
for (const [name, value] of Object.entries(dom)) {
  if (/^HTML.+Element$/.test(name) && name !== 'HTMLElement' &&
      typeof value === 'function') {
    entries.push([name, value, 0]);
  }
}
entries.push(...styleInterfaces, ...screenInterfaces);
entries.push(...factInterfaces);
entries.push(
  ['ValidityState', ValidityState, 0],
  ['HTMLFormControlsCollection', HTMLFormControlsCollection, kNamed],
  ['RadioNodeList', RadioNodeList, 0],
  ['HTMLDialogElement', HTMLDialogElement, 0],
  ['ToggleEvent', ToggleEvent, kConstructible],
  ['ElementInternals', ElementInternals, 0],
  ['CustomStateSet', CustomStateSet, 0],
);
// A form's wrappers read a name it lacks as its control of that name.
for (const entry of entries) {
  if (entry[0] === 'HTMLFormElement') entry[2] |= kFormNamed;
}
entries.push(...editingInterfaces, ...documentInterfaces);
entries.push(...matrixInterfaces, ...rectInterfaces, ...svgInterfaces);
entries.push(...fontInterfaces);
entries.push(...animationInterfaces);
installAnimations(dom.Element, dom.Document);
// The library makes its own class only for the tags that registered one;
// every other tag of a known class gets it too (div, p, h1, td, ...).
{
  const extraTags = {
    HTMLHeadingElement: ['h1', 'h2', 'h3', 'h4', 'h5', 'h6'],
    HTMLTableCellElement: ['td', 'th'],
    HTMLModElement: ['ins', 'del'],
    HTMLQuoteElement: ['blockquote', 'q'],
    HTMLTableSectionElement: ['thead', 'tbody', 'tfoot'],
    HTMLTableColElement: ['col', 'colgroup'],
  };
  for (const [name, Class] of entries) {
    if (!/^HTML.+Element$/.test(name) || name === 'HTMLElement' ||
        name === 'HTMLUnknownElement') {
      continue;
    }
    let tags = extraTags[name];
    if (!tags) {
      try {
        tags = [new Class(sample).localName];
      } catch {
        continue;
      }
    }
    for (const tag of tags) {
      if (tag && !htmlClasses.has(tag)) {
        htmlClasses.set(tag, Class);
        htmlClasses.set(tag.toUpperCase(), Class);
      }
    }
  }
}

const mutationObserverIndex =
  entries.findIndex(([name]) => name === 'MutationObserver');

// Parents first: an entry's parent is the nearest listed prototype above.
function parentIndexOf(prototypes, prototype) {
  for (let p = Object.getPrototypeOf(prototype); p; p = Object.getPrototypeOf(p)) {
    const index = prototypes.indexOf(p);
    if (index >= 0) return index;
  }
  return -1;
}

export const interfaces = entries.map(([name, ctor, flags], index) => {
  ctor.prototype[interfaceKey] = index;
  return { name, ctor, flags, parent: -1 };
});
{
  const prototypes = interfaces.map(({ ctor }) => ctor.prototype);
  for (const entry of interfaces) {
    entry.parent = parentIndexOf(prototypes, entry.ctor.prototype);
  }
}

// Makes `Class` (a world's custom element class, as its callback in the
// realm) the realm's class of its elements: its prototype derives from
// the interface `baseIndex`'s, its lifecycle callbacks call the world's
// methods through `call`, and it observes `observed`.
export function prepareCustomElement(Class, baseIndex, call, observed,
  formAssociated) {
  const base = interfaces[baseIndex].ctor.prototype;
  let prototype = Class.prototype;
  if (!prototype || typeof prototype !== 'object') {
    prototype = Class.prototype = {};
  }
  Object.setPrototypeOf(prototype, base);
  Object.defineProperty(prototype, 'constructor',
    { value: Class, configurable: true, writable: true });
  const callbacks = ['connectedCallback', 'disconnectedCallback',
    'adoptedCallback', 'attributeChangedCallback'];
  if (formAssociated) callbacks.push('formResetCallback');
  for (const name of callbacks) {
    Object.defineProperty(prototype, name, {
      value(...args) { return call(this, name, ...args); },
      configurable: true,
      writable: true,
    });
  }
  Object.defineProperty(Class, 'formAssociated',
    { value: formAssociated === true, configurable: true });
  Object.defineProperty(Class, 'observedAttributes',
    { value: Array.isArray(observed) ? observed.map(String) : [],
      configurable: true });
}

// The element a world's custom element constructor makes (or upgrades),
// as the library's own constructor gives it for `Class`.
export function constructCustom(Class) {
  return Reflect.construct(dom.HTMLElement, [], Class);
}

// Builds the interface `index` for a world whose window is `window`, with
// the arguments the world's script passed.
export function construct(window, index, args) {
  const { name, ctor } = interfaces[index];
  const document = window[kDocument];
  switch (name) {
    case 'Text':
      return document.createTextNode(args.length ? String(args[0]) : '');
    case 'Comment':
      return document.createComment(args.length ? String(args[0]) : '');
    case 'DocumentFragment':
      return document.createDocumentFragment();
    case 'Range':
      return document.createRange();
    case 'FontFace':
      return makeFontFace(document, args);
    case 'Animation':
      return makeAnimation(document, args);
    case 'MutationObserver': {
      if (typeof args[0] !== 'function') {
        throw new TypeError("Failed to construct 'MutationObserver': " +
          'parameter 1 is not of type \'MutationCallback\'.');
      }
      return new (linkedomView(document).MutationObserver)(args[0]);
    }
    default:
      if ((interfaces[index].flags & kConstructible) === 0) {
        throw new TypeError('Illegal constructor');
      }
      if (name.endsWith('Event') && args.length === 0) {
        throw new TypeError(`Failed to construct '${name}': 1 argument ` +
          'required, but only 0 present.');
      }
      return new ctor(...args);
  }
}
