// Font faces: `FontFace`, the document's `FontFaceSet` (`document.fonts`)
// and the faces of the sheets' @font-face rules. A face's bytes go to the
// host, which keeps the fonts FreeType reads under names of its own; the
// layout markup and the canvas name a family's loaded faces by those.
//
// A rule's face loads as soon as the document's sheets show its rule
// (the sheets are read at each layout and whenever `document.fonts` is
// used), not when text first uses its family.
import * as dom from 'linkedom';
import { adoptedSheetsOf } from './adopted-sheets.js';
import { noteDocumentChanged } from './changes.js';

const { Event, EventTarget, Document } = dom;

// The host's font loader and registry of each document.
const loaders = new WeakMap();
const registries = new WeakMap();
export function watchFontLoads(document, host) { loaders.set(document, host); }
export function watchFontRegistry(document, host) {
  registries.set(document, host);
}

const domError = (message, name) =>
  new globalThis.DOMException(message, name);
const later = (fn) => { Promise.resolve().then(fn); };

const kDescriptors = {
  style: 'normal', weight: 'normal', stretch: 'normal',
  unicodeRange: 'U+0-10FFFF', variant: 'normal', featureSettings: 'normal',
  display: 'auto', ascentOverride: 'normal', descentOverride: 'normal',
  lineGapOverride: 'normal',
};
// A rule's descriptor of each member.
const kRuleDescriptors = {
  style: 'font-style', weight: 'font-weight', stretch: 'font-stretch',
  unicodeRange: 'unicode-range', variant: 'font-variant',
  featureSettings: 'font-feature-settings', display: 'font-display',
  ascentOverride: 'ascent-override', descentOverride: 'descent-override',
  lineGapOverride: 'line-gap-override',
};
const kFormats = new Set(['truetype', 'opentype', 'woff', 'woff2',
  'collection', 'truetype-variations', 'opentype-variations',
  'woff-variations', 'woff2-variations']);

const unquote = (text) => String(text).trim().replace(/^(['"])(.*)\1$/s, '$2');

// A src list's entries, split at the commas outside quotes and brackets:
// [{ url, format }] or [{ local }]; null when an entry does not parse.
export function sourcesOf(text) {
  const parts = [];
  let depth = 0;
  let quote = '';
  let start = 0;
  const value = String(text);
  for (let i = 0; i < value.length; i++) {
    const c = value[i];
    if (quote) {
      if (c === '\\') i++;
      else if (c === quote) quote = '';
    } else if (c === '"' || c === "'") {
      quote = c;
    } else if (c === '(') {
      depth++;
    } else if (c === ')') {
      depth = Math.max(0, depth - 1);
    } else if (c === ',' && depth === 0) {
      parts.push(value.slice(start, i));
      start = i + 1;
    }
  }
  parts.push(value.slice(start));
  const argument = '\\(\\s*(?:"([^"]*)"|\'([^\']*)\'|([^)]*?))\\s*\\)';
  const urlPattern = new RegExp(`^url${argument}(?:\\s*format${argument})?` +
    '(?:\\s*tech\\([^)]*\\))?$', 'i');
  const localPattern = new RegExp(`^local${argument}$`, 'i');
  const sources = [];
  for (const part of parts) {
    const entry = part.trim();
    let found = urlPattern.exec(entry);
    if (found) {
      const format = found[4] ?? found[5] ?? found[6];
      sources.push({ url: found[1] ?? found[2] ?? found[3],
        format: format === undefined ? null : format.trim().toLowerCase() });
      continue;
    }
    found = localPattern.exec(entry);
    if (found) {
      sources.push({ local: unquote(found[1] ?? found[2] ?? found[3]) });
      continue;
    }
    return null;
  }
  return sources.length ? sources : null;
}

// A unicode-range descriptor as [low, high, low, high, ...]; null for the
// whole range (or none that parses).
export function codeRanges(text) {
  const out = [];
  for (const token of String(text).split(',')) {
    const found = /^\s*u\+([0-9a-f?]{1,6})(?:-([0-9a-f]{1,6}))?\s*$/i.exec(token);
    if (!found) continue;
    let low;
    let high;
    if (found[1].includes('?')) {
      if (found[2] !== undefined || !/^[0-9a-f]*\?+$/i.test(found[1])) continue;
      low = parseInt(found[1].replace(/\?/g, '0'), 16);
      high = parseInt(found[1].replace(/\?/g, 'f'), 16);
    } else {
      low = parseInt(found[1], 16);
      high = found[2] !== undefined ? parseInt(found[2], 16) : low;
    }
    high = Math.min(high, 0x10ffff);
    if (low <= high) out.push(low, high);
  }
  if (!out.length || (out.length === 2 && out[0] === 0 && out[1] === 0x10ffff)) {
    return null;
  }
  return out;
}

// A weight descriptor as [low, high].
function weightRange(text) {
  const words = String(text).trim().toLowerCase().split(/\s+/);
  const one = (word) => (word === 'bold' ? 700 : word === 'normal' ? 400
    : Math.min(1000, Math.max(1, Math.round(Number(word)) || 400)));
  const low = one(words[0]);
  const high = words.length > 1 ? one(words[1]) : low;
  return [Math.min(low, high), Math.max(low, high)];
}

const faceStates = new WeakMap();  // FontFace -> its state
const kRuleFace = Symbol('ruleFace');

export class FontFace {
  constructor(family, source, descriptors = {}) {
    if (arguments.length < 2) {
      throw new TypeError("Failed to construct 'FontFace': 2 arguments " +
        `required, but only ${arguments.length} present.`);
    }
    const state = { family: unquote(family), status: 'unloaded', source,
      settle: null, loaded: null, document: null, registered: null,
      sets: new Set() };
    for (const [name, fallback] of Object.entries(kDescriptors)) {
      state[name] = descriptors && descriptors[name] !== undefined
        ? String(descriptors[name]) : fallback;
    }
    state.loaded = new Promise((resolve, reject) => {
      state.settle = (error, registered) => {
        if (state.status === 'loaded' || state.status === 'error') return;
        state.status = error ? 'error' : 'loaded';
        noteDocumentChanged();
        state.registered = registered || null;
        // The face draws only the code points of its unicode-range.
        const ranges = registered ? codeRanges(state.unicodeRange) : null;
        const register = ranges && registries.get(state.document);
        if (register) state.registered = register(registered, ranges) || registered;
        if (error) reject(error); else resolve(this);
        for (const set of state.sets) settled(set, this, !error);
      };
    });
    state.loaded.catch(() => {});
    faceStates.set(this, state);
  }

  load() {
    const state = faceStates.get(this);
    if (!state) throw new TypeError('Illegal invocation');
    if (state.status !== 'unloaded') return state.loaded;
    startLoad(this, state);
    return state.loaded;
  }

  get status() { return faceStates.get(this).status; }
  get loaded() { return faceStates.get(this).loaded; }
  get family() { return faceStates.get(this).family; }
  set family(value) { faceStates.get(this).family = unquote(value); }
}
for (const name of Object.keys(kDescriptors)) {
  Object.defineProperty(FontFace.prototype, name, {
    get() { return faceStates.get(this)[name]; },
    set(value) { faceStates.get(this)[name] = String(value); },
    configurable: true,
    enumerable: true,
  });
}

// Makes a face for `document` (a world's `new FontFace`).
export function makeFontFace(document, args) {
  const face = new FontFace(...args);
  faceStates.get(face).document = document;
  const { source } = faceStates.get(face);
  // Bytes are read at once; a text source waits for load().
  if (typeof source !== 'string' && !(source instanceof String)) {
    startLoad(face, faceStates.get(face));
  }
  return face;
}

function startLoad(face, state) {
  state.status = 'loading';
  for (const set of state.sets) loadingStarted(set, face);
  const document = state.document;
  const register = document && registries.get(document);
  const source = state.source;
  if (typeof source !== 'string' && !(source instanceof String)) {
    const bytes = ArrayBuffer.isView(source) || source instanceof ArrayBuffer;
    const name = bytes && register ? register(source) : null;
    later(() => state.settle(name ? null : domError(
      'A network error occurred.', 'SyntaxError'), name));
    return;
  }
  const sources = sourcesOf(source);
  if (!sources) {
    later(() => state.settle(domError("Failed to execute 'load' on " +
      `'FontFace': The source provided ('${source}') could not be parsed ` +
      'as a value list.', 'SyntaxError')));
    return;
  }
  const load = loaders.get(document);
  const fail = () => state.settle(
    domError('A network error occurred.', 'NetworkError'));
  // The first source that gives a font the host reads.
  const next = (i) => {
    if (i >= sources.length || !register) {
      later(fail);
      return;
    }
    const entry = sources[i];
    if (entry.local !== undefined) {
      const name = register(entry.local);
      if (name) later(() => state.settle(null, name));
      else next(i + 1);
      return;
    }
    if ((entry.format && !kFormats.has(entry.format)) || !load) {
      next(i + 1);
      return;
    }
    load(entry.url, state.base || null, (bytes) => {
      const name = bytes ? register(bytes) : null;
      if (name) state.settle(null, name);
      else next(i + 1);
    });
  };
  next(0);
}

// ---------------------------------------------------------------------------
// The document's set.

const sets = new WeakMap();  // document -> FontFaceSet
const setStates = new WeakMap();  // FontFaceSet -> its state
const kMade = Symbol('made');

export class FontFaceSetLoadEvent extends Event {
  #faces;
  constructor(type, init = {}) {
    super(type, init);
    this.#faces = Object.freeze([...((init && init.fontfaces) || [])]);
  }
  get fontfaces() { return this.#faces; }
}

// The faces of the document's rules, kept while their rules are.
const ruleFaces = new WeakMap();  // document -> Map(rule -> face)

function rulesOf(document) {
  const found = [];
  const seen = new Set();
  const walk = (rules, sheet) => {
    for (const rule of rules) {
      const name = rule && rule.constructor && rule.constructor.name;
      if (name === 'CSSFontFaceRule') {
        found.push([rule, sheet]);
      } else if (name === 'CSSImportRule') {
        visit(rule.styleSheet);
      } else if (rule && rule.cssRules) {
        walk(rule.cssRules, sheet);
      }
    }
  };
  const visit = (sheet) => {
    if (!sheet || seen.has(sheet) || sheet.disabled) return;
    seen.add(sheet);
    let rules;
    try {
      rules = sheet.cssRules;
    } catch {
      return;
    }
    if (rules) walk(rules, sheet);
  };
  for (const element of document.querySelectorAll('style, link')) {
    visit(element.sheet);
  }
  for (const sheet of adoptedSheetsOf(document)) visit(sheet);
  return found;
}

// Brings the rule faces of `document`'s set up to its sheets: a new rule's
// face joins and loads, a removed rule's face leaves.
export function syncRuleFaces(document) {
  const set = fontsOf(document);
  if (!set) return;
  let known = ruleFaces.get(document);
  if (!known) ruleFaces.set(document, known = new Map());
  const now = rulesOf(document);
  const live = new Set(now.map(([rule]) => rule));
  for (const [rule, face] of known) {
    if (!live.has(rule)) {
      known.delete(rule);
      removeFace(set, face);
    }
  }
  for (const [rule, sheet] of now) {
    const style = rule.style;
    const family = style.getPropertyValue('font-family');
    const src = style.getPropertyValue('src');
    const key = `${family}\n${src}\n` + Object.values(kRuleDescriptors)
      .map((name) => style.getPropertyValue(name)).join('\n');
    const had = known.get(rule);
    if (had && had[kRuleFace] === key) continue;
    if (had) {
      known.delete(rule);
      removeFace(set, had);
    }
    if (!family || !src) continue;
    const descriptors = {};
    for (const [member, name] of Object.entries(kRuleDescriptors)) {
      const value = style.getPropertyValue(name);
      if (value) descriptors[member] = value;
    }
    const face = new FontFace(family, src, descriptors);
    face[kRuleFace] = key;
    const state = faceStates.get(face);
    state.document = document;
    state.base = sheet.href || null;
    known.set(rule, face);
    addFace(set, face);
    face.load();
  }
}

function fontsOf(document) {
  if (!document || typeof document.querySelectorAll !== 'function') {
    return null;
  }
  let set = sets.get(document);
  if (!set) {
    set = new FontFaceSet(kMade, document);
    sets.set(document, set);
  }
  return set;
}

function addFace(set, face) {
  const own = setStates.get(set);
  if (own.faces.has(face)) return;
  own.faces.add(face);
  noteDocumentChanged();
  const state = faceStates.get(face);
  state.sets.add(set);
  if (!state.document) state.document = own.document;
  if (state.status === 'loading') loadingStarted(set, face);
}

function removeFace(set, face) {
  const own = setStates.get(set);
  if (!own.faces.delete(face)) return false;
  noteDocumentChanged();
  faceStates.get(face).sets.delete(set);
  if (own.loading.delete(face)) finishIfDone(set);
  return true;
}

function loadingStarted(set, face) {
  const own = setStates.get(set);
  if (!own.faces.has(face) || own.loading.has(face)) return;
  const wasIdle = own.loading.size === 0;
  own.loading.add(face);
  if (wasIdle) {
    if (own.settled) {
      own.settled = false;
      own.ready = newReady(own);
    }
    later(() => set.dispatchEvent(new FontFaceSetLoadEvent('loading',
      { fontfaces: [...own.loading] })));
  }
}

function settled(set, face, ok) {
  const own = setStates.get(set);
  if (!own.loading.delete(face)) return;
  (ok ? own.loadedFaces : own.failedFaces).push(face);
  finishIfDone(set);
}

function finishIfDone(set) {
  const own = setStates.get(set);
  if (own.loading.size) return;
  const loaded = own.loadedFaces.splice(0);
  const failed = own.failedFaces.splice(0);
  later(() => {
    set.dispatchEvent(new FontFaceSetLoadEvent('loadingdone',
      { fontfaces: loaded }));
    if (failed.length) {
      set.dispatchEvent(new FontFaceSetLoadEvent('loadingerror',
        { fontfaces: failed }));
    }
  });
  settleReady(own);
}

function newReady(own) {
  return new Promise((resolve) => { own.resolveReady = resolve; });
}

// Ready once the document loaded and no face of the set is loading.
function settleReady(own) {
  if (own.settled || own.loading.size || !own.documentLoaded) return;
  own.settled = true;
  const resolve = own.resolveReady;
  later(() => resolve(own.set));
}

// The family names a CSS font shorthand asks for; null when it is none.
function familiesOf(font) {
  const found = /(?:^|\s)(?:\d*\.?\d+(?:px|pt|pc|in|cm|mm|q|em|rem|ex|ch|%)|xx-small|x-small|small|medium|large|x-large|xx-large|larger|smaller)(?:\s*\/\s*\S+)?\s+(.+)$/i
    .exec(String(font).trim());
  if (!found) return null;
  return found[1].split(',').map((name) => unquote(name).toLowerCase());
}

export class FontFaceSet extends EventTarget {
  constructor(made, document) {
    if (made !== kMade) throw new TypeError('Illegal constructor');
    super();
    const own = { set: this, document, faces: new Set(), loading: new Set(),
      loadedFaces: [], failedFaces: [], settled: false, resolveReady: null,
      ready: null, documentLoaded: false };
    own.ready = newReady(own);
    setStates.set(this, own);
    const loaded = () => {
      own.documentLoaded = true;
      syncRuleFaces(document);
      settleReady(own);
    };
    const view = document.defaultView;
    if (document.readyState === 'complete' || !view) later(loaded);
    else view.addEventListener('load', loaded, { once: true });
  }
  #own() {
    const own = setStates.get(this);
    if (!own) throw new TypeError('Illegal invocation');
    return own;
  }
  get ready() {
    const own = this.#own();
    syncRuleFaces(own.document);
    return own.ready;
  }
  get status() {
    const own = this.#own();
    syncRuleFaces(own.document);
    return own.loading.size || !own.documentLoaded ? 'loading' : 'loaded';
  }
  get size() {
    const own = this.#own();
    syncRuleFaces(own.document);
    return own.faces.size;
  }
  add(face) {
    const own = this.#own();
    if (!faceStates.has(face)) {
      throw new TypeError("Failed to execute 'add' on 'FontFaceSet': " +
        "parameter 1 is not of type 'FontFace'.");
    }
    if (face[kRuleFace] !== undefined && !own.faces.has(face)) {
      throw domError("Failed to execute 'add' on 'FontFaceSet': Cannot add " +
        'a CSS-connected FontFace.', 'InvalidModificationError');
    }
    addFace(this, face);
    return this;
  }
  delete(face) {
    this.#own();
    // A rule's face leaves with its rule only.
    if (!faceStates.has(face) || face[kRuleFace] !== undefined) return false;
    return removeFace(this, face);
  }
  clear() {
    const own = this.#own();
    for (const face of [...own.faces]) {
      if (face[kRuleFace] === undefined) removeFace(this, face);
    }
  }
  has(face) {
    const own = this.#own();
    syncRuleFaces(own.document);
    return own.faces.has(face);
  }
  #matching(font, method) {
    const own = this.#own();
    syncRuleFaces(own.document);
    const families = familiesOf(font);
    if (!families) {
      throw domError(`Failed to execute '${method}' on 'FontFaceSet': ` +
        `Could not resolve '${font}' as a font.`, 'SyntaxError');
    }
    return [...own.faces].filter((face) =>
      families.includes(face.family.toLowerCase()));
  }
  check(font) {
    if (arguments.length === 0) {
      throw new TypeError("Failed to execute 'check' on 'FontFaceSet': " +
        '1 argument required, but only 0 present.');
    }
    return this.#matching(font, 'check')
      .every((face) => face.status === 'loaded');
  }
  load(font) {
    if (arguments.length === 0) {
      return Promise.reject(new TypeError("Failed to execute 'load' on " +
        "'FontFaceSet': 1 argument required, but only 0 present."));
    }
    try {
      return Promise.all(this.#matching(font, 'load')
        .map((face) => face.load()));
    } catch (error) {
      return Promise.reject(error);
    }
  }
  // The faces, the rules' as the sheets are now.
  #current() {
    const own = this.#own();
    syncRuleFaces(own.document);
    return [...own.faces];
  }
  forEach(callback, thisArg) {
    for (const face of this.#current()) {
      callback.call(thisArg, face, face, this);
    }
  }
  keys() { return this.#current().values(); }
  values() { return this.#current().values(); }
  entries() { return this.#current().map((face) => [face, face]).values(); }
  [Symbol.iterator]() { return this.#current().values(); }
}
for (const type of ['loading', 'loadingdone', 'loadingerror']) {
  const key = Symbol(type);
  Object.defineProperty(FontFaceSet.prototype, `on${type}`, {
    get() { return this[key] || null; },
    set(value) {
      if (this[key]) this.removeEventListener(type, this[key]);
      this[key] = typeof value === 'function' ? value : null;
      if (this[key]) this.addEventListener(type, this[key]);
    },
    configurable: true,
    enumerable: true,
  });
}

Object.defineProperty(Document.prototype, 'fonts', {
  get() { return fontsOf(this); },
  configurable: true,
  enumerable: true,
});

// The loaded faces of the document's set by family, as the layout markup
// carries them (see the host's web font table); empty without any.
export function webFontTable(document) {
  const set = sets.get(document);
  if (!set) return '';
  const lines = [];
  for (const face of setStates.get(set).faces) {
    const state = faceStates.get(face);
    if (state.status !== 'loaded' || !state.registered) continue;
    const [low, high] = weightRange(state.weight);
    const italic = /italic|oblique/i.test(state.style) ? 1 : 0;
    lines.push(`${encodeURIComponent(state.family.toLowerCase())}\t` +
      `${state.registered}\t${low}\t${high}\t${italic}`);
  }
  return lines.length ? lines.join('\n') + '\n' : '';
}

// The registered face the canvas of `window`'s document draws `family`
// with at `weight` and `italic`: the closest of the family's loaded faces,
// or '' when the page gave that family none.
export function canvasWebFont(window, family, weight, italic) {
  const document = window && window.document;
  const set = document && sets.get(document);
  if (!set) return '';
  const wanted = unquote(family).toLowerCase();
  let best = '';
  let bestScore = Infinity;
  for (const face of setStates.get(set).faces) {
    const state = faceStates.get(face);
    if (state.status !== 'loaded' || !state.registered ||
        state.family.toLowerCase() !== wanted) {
      continue;
    }
    const [low, high] = weightRange(state.weight);
    const faceItalic = /italic|oblique/i.test(state.style);
    const distance = weight < low ? low - weight
      : weight > high ? weight - high : 0;
    const score = (faceItalic === Boolean(italic) ? 0 : 10000) + distance;
    if (score < bestScore) {
      best = state.registered;
      bestScore = score;
    }
  }
  return best;
}

const kConstructible = 1;
export const fontInterfaces = [
  ['FontFace', FontFace, kConstructible],
  ['FontFaceSet', FontFaceSet, 0],
  ['FontFaceSetLoadEvent', FontFaceSetLoadEvent, kConstructible],
];
