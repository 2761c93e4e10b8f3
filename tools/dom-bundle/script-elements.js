// Script elements a page script makes or changes after the parse: each
// one runs once, when it is connected with a source (its text or a src),
// as the engine prepares script-inserted scripts. Scripts from markup
// parsed into a fragment (innerHTML, insertAdjacentHTML, outerHTML) or by
// DOMParser never run; those of createContextualFragment and template
// contents do once inserted. The host runs what this module hands it.
import * as dom from 'linkedom';
import { hooks } from './hooks.js';
import { setCurrentScript } from './window.js';

const { Element, Node } = dom;

// Scripts that ran or will not run again (the engine's "already started").
const started = new WeakSet();
// The parser's scripts, and those a parser's script wrote.
const parserScripts = new WeakSet();
// Scripts whose async-ness follows their attribute alone: the parsed ones,
// and those whose `async` a script set.
const notForcedAsync = new WeakSet();
const sinks = new WeakMap();
// Inside a fragment parse, connected scripts only become started.
let fragmentParsing = 0;

export const kClassic = 0;
export const kModule = 1;
export const kImportMap = 2;

const kClassicTypes = new Set([
  'text/javascript', 'application/javascript', 'application/ecmascript',
  'application/x-ecmascript', 'application/x-javascript', 'text/ecmascript',
  'text/javascript1.0', 'text/javascript1.1', 'text/javascript1.2',
  'text/javascript1.3', 'text/javascript1.4', 'text/javascript1.5',
  'text/jscript', 'text/livescript', 'text/x-ecmascript', 'text/x-javascript',
]);

// The kind the element's type (or language) names; -1 for a data block.
export function scriptKind(element) {
  const type = element.getAttribute('type');
  if (type === null || type === '') {
    const language = element.getAttribute('language');
    if (type === null && language) {
      return kClassicTypes.has('text/' + language.trim().toLowerCase())
        ? kClassic : -1;
    }
    return kClassic;
  }
  const name = type.trim().toLowerCase();
  if (kClassicTypes.has(name)) return kClassic;
  if (name === 'module') return kModule;
  if (name === 'importmap') return kImportMap;
  return -1;
}

// Starts handing `sink` the document's inserted scripts; what is in the
// document now is the parser's and counts as started. A null sink stops.
export function watchScripts(document, sink) {
  for (const script of document.querySelectorAll('script')) {
    started.add(script);
    notForcedAsync.add(script);
    parserScripts.add(script);
  }
  patchRange(document);
  if (sink) sinks.set(document, sink);
  else sinks.delete(document);
}

function scriptsIn(root) {
  const list = root.localName === 'script' ? [root] : [];
  if (root.querySelectorAll) list.push(...root.querySelectorAll('script'));
  return list;
}

function prepare(script) {
  if (started.has(script) || !script.isConnected) return;
  const hasSrc = script.hasAttribute('src');
  const text = script.textContent;
  if (!hasSrc && text === '') return;
  const kind = scriptKind(script);
  if (kind < 0) return;
  started.add(script);
  if (kind === kClassic && script.hasAttribute('nomodule')) return;
  const document = script.ownerDocument;
  const sink = sinks.get(document);
  if (!sink) return;
  const ordered = kind === kClassic && !script.async;
  if (hasSrc) {
    sink(script, kind, script.getAttribute('src'), '', ordered,
      parserScripts.has(script));
    return;
  }
  if (kind !== kClassic) {
    sink(script, kind, null, text, false);
    return;
  }
  // An inline classic script runs inside the insertion that connected it.
  const outer = document.currentScript;
  setCurrentScript(document, script);
  try {
    sink(script, kind, null, text, !script.async, parserScripts.has(script));
  } finally {
    setCurrentScript(document, outer);
  }
}

const previousConnected = hooks.connected;
hooks.connected = (element) => {
  if (previousConnected) previousConnected(element);
  const scripts = scriptsIn(element);
  if (!scripts.length) return;
  if (fragmentParsing > 0) {
    for (const script of scripts) started.add(script);
    return;
  }
  if (!element.isConnected || !sinks.has(element.ownerDocument)) return;
  for (const script of scripts) prepare(script);
};

// A connected script without a source runs once it gets text.
const previousMutated = hooks.mutated;
hooks.mutated = (node, parent) => {
  if (previousMutated) previousMutated(node, parent);
  const script = parent || node.parentNode;
  if (script && script.localName === 'script' && !started.has(script) &&
      !script.hasAttribute('src')) {
    prepare(script);
  }
};

// ... or a src.
const previousAttribute = hooks.attributeChanged;
hooks.attributeChanged = (element, name) => {
  if (previousAttribute) previousAttribute(element, name);
  if (name === 'src' && element.localName === 'script' &&
      element.hasAttribute('src')) {
    prepare(element);
  }
};

function descriptorOf(prototype, name) {
  for (let p = prototype; p; p = Object.getPrototypeOf(p)) {
    const descriptor = Object.getOwnPropertyDescriptor(p, name);
    if (descriptor) return descriptor;
  }
  return null;
}

function asFragmentParse(run) {
  ++fragmentParsing;
  try {
    return run();
  } finally {
    --fragmentParsing;
  }
}

for (const prototype of [Element.prototype, dom.ShadowRoot &&
    dom.ShadowRoot.prototype].filter(Boolean)) {
  for (const name of ['innerHTML', 'outerHTML']) {
    const descriptor = descriptorOf(prototype, name);
    if (!descriptor || !descriptor.set) continue;
    Object.defineProperty(prototype, name, {
      get: descriptor.get,
      set(value) { asFragmentParse(() => descriptor.set.call(this, value)); },
      configurable: true,
      enumerable: descriptor.enumerable,
    });
  }
}
{
  const insertAdjacentHTML = Element.prototype.insertAdjacentHTML;
  if (insertAdjacentHTML) {
    Object.defineProperty(Element.prototype, 'insertAdjacentHTML', {
      value(position, text) {
        return asFragmentParse(() => insertAdjacentHTML.call(this, position, text));
      },
      writable: true,
      configurable: true,
    });
  }
}

// A parsed document's scripts never run, wherever they are moved.
{
  const parseFromString = dom.DOMParser.prototype.parseFromString;
  dom.DOMParser.prototype.parseFromString = function (...args) {
    const document = parseFromString.apply(this, args);
    if (document && document.querySelectorAll) {
      for (const script of document.querySelectorAll('script')) {
        started.add(script);
      }
    }
    return document;
  };
}

// A clone keeps its original's started state.
{
  const cloneNode = Node.prototype.cloneNode;
  Node.prototype.cloneNode = function (deep) {
    const clone = cloneNode.call(this, deep);
    if (this.nodeType === 1 || this.nodeType === 11) {
      const from = scriptsIn(this);
      if (from.length) {
        const to = scriptsIn(clone);
        from.forEach((script, i) => {
          if (started.has(script) && to[i]) started.add(to[i]);
        });
      }
    }
    return clone;
  };
}

// Script-inserted scripts with a src run as soon as they load, unless a
// script set their async to false: then in the order they were inserted.
{
  const prototype = dom.HTMLScriptElement.prototype;
  Object.defineProperties(prototype, {
    async: {
      get() {
        return notForcedAsync.has(this) ? this.hasAttribute('async') : true;
      },
      set(value) {
        notForcedAsync.add(this);
        this.toggleAttribute('async', !!value);
      },
      configurable: true,
      enumerable: true,
    },
    noModule: {
      get() { return this.hasAttribute('nomodule'); },
      set(value) { this.toggleAttribute('nomodule', !!value); },
      configurable: true,
      enumerable: true,
    },
  });
}

function unmarkScripts(fragment) {
  for (const script of scriptsIn(fragment)) started.delete(script);
}

// The contextual fragment's scripts run once inserted (the library's
// Range is reached through a document).
let rangePatched = false;
function patchRange(document) {
  if (rangePatched || !document.createRange) return;
  rangePatched = true;
  const prototype = Object.getPrototypeOf(document.createRange());
  const createContextualFragment = prototype.createContextualFragment;
  if (!createContextualFragment) return;
  Object.defineProperty(prototype, 'createContextualFragment', {
    value(html) {
      const fragment = createContextualFragment.call(this, html);
      if (fragment) unmarkScripts(fragment);
      return fragment;
    },
    writable: true,
    configurable: true,
  });
}

// document.write: while a parser's script runs, the markup goes in after
// it (after what it wrote before), and written scripts run as the
// parser's: inline ones at once, external ones before the parse goes on.
// With no script of the parser running, the document is opened anew
// first; each write then adds to its head and body.
const insertionPoints = new WeakMap();
const opened = new WeakSet();
const parseDocument = dom.DOMParser.prototype.parseFromString;


function markWritten(root) {
  for (const script of scriptsIn(root)) {
    notForcedAsync.add(script);
    parserScripts.add(script);
    started.delete(script);
  }
}

export function openDocument(document) {
  const point = insertionPoints.get(document);
  if (point && document.currentScript === point.script) return document;
  insertionPoints.delete(document);
  for (const node of [...document.childNodes]) {
    if (node.parentNode === document) document.removeChild(node);
  }
  const html = document.createElement('html');
  html.append(document.createElement('head'), document.createElement('body'));
  document.appendChild(html);
  opened.add(document);
  return document;
}

function write(document, markup) {
  const script = document.currentScript;
  if (script && parserScripts.has(script) && script.isConnected &&
      sinks.has(document) && !opened.has(document)) {
    let point = insertionPoints.get(document);
    if (!point || point.script !== script) {
      point = { script, last: script };
      insertionPoints.set(document, point);
    }
    const range = document.createRange();
    range.selectNode(point.last);
    const fragment = range.createContextualFragment(markup);
    markWritten(fragment);
    const nodes = [...fragment.childNodes];
    if (!nodes.length) return;
    const parent = point.last.parentNode;
    const before = point.last.nextSibling;
    point.last = nodes[nodes.length - 1];
    parent.insertBefore(fragment, before);
    return;
  }
  // An async or inserted script cannot write into a loading document.
  if (script && !parserScripts.has(script) && !opened.has(document) &&
      document.readyState !== 'complete') {
    return;
  }
  if (!opened.has(document)) openDocument(document);
  // The library makes a bare fragment's first element the root.
  const whole = /<(html|head|body)[\s>]/i.test(markup)
    ? markup : `<html><head></head><body>${markup}</body></html>`;
  const parsed = parseDocument.call(new dom.DOMParser(), whole, 'text/html');
  markWritten(parsed);
  const head = document.head || document.documentElement;
  const body = document.body || document.documentElement;
  const move = (from, to) => {
    for (const node of [...from.childNodes]) to.appendChild(document.adoptNode(node));
  };
  const root = parsed.documentElement;
  for (const node of root ? [...root.childNodes] : []) {
    if (node.localName === 'head') move(node, head);
    else if (node.localName === 'body') move(node, body);
    else body.appendChild(document.adoptNode(node));
  }
}

{
  const prototype = dom.Document.prototype;
  const define = (name, value) => Object.defineProperty(prototype, name, {
    value, writable: true, configurable: true,
  });
  define('write', function (...texts) {
    write(this, texts.map(String).join(''));
  });
  define('writeln', function (...texts) {
    write(this, texts.map(String).join('') + '\n');
  });
  define('open', function () {
    if (arguments.length > 2) {
      const window = this.defaultView;
      return window ? window.open(...arguments) : null;
    }
    return openDocument(this);
  });
  define('close', function () {
    opened.delete(this);
  });
}
