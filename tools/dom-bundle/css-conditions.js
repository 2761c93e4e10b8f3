// The conditional and layered parts of a sheet as the cascade and the
// layout's sheet text both read them: @supports conditions, the order of
// cascade layers, and @container queries against a container's laid-out
// content box.
import * as cssom from 'cssomnom/parse';
import { parse as parseSelector } from 'css-what';
import { evaluateMedia } from './media.js';

// ---------------------------------------------------------------------------
// @supports: a declaration is supported when the style engine keeps it.

// The library's own setter, taken before the style module wraps it to
// count changes: asking about a condition changes nothing.
const setProperty = cssom.CSSStyleDeclaration.prototype.setProperty;

export function supportsDeclaration(property, value) {
  const name = String(property).trim();
  const text = String(value).trim();
  if (!name || !text || /!\s*important\s*$/i.test(text)) return false;
  if (name.startsWith('--')) return true;
  if (/[;{}]/.test(text)) return false;
  const probe = new cssom.CSSStyleDeclaration();
  try {
    setProperty.call(probe, name, text);
    return probe.getPropertyValue(name) !== '';
  } catch {
    return false;
  }
}

function supportsSelector(text) {
  try {
    return parseSelector(text).length > 0;
  } catch {
    return false;
  }
}

// `(prop: value)`, `not`, `and`, `or`, parentheses and `selector(...)`;
// anything else is false.
const kMaxKnownConditions = 512;
const knownConditions = new Map();

export function supportsCondition(source) {
  const text = String(source);
  let known = knownConditions.get(text);
  if (known === undefined) {
    if (knownConditions.size >= kMaxKnownConditions) knownConditions.clear();
    known = evaluateSupports(text);
    knownConditions.set(text, known);
  }
  return known;
}

function evaluateSupports(text) {
  let at = 0;
  const space = () => { while (/\s/.test(text[at] || '')) at++; };
  const word = (w) => {
    space();
    const next = text.slice(at, at + w.length).toLowerCase();
    const after = text[at + w.length] || '';
    if (next === w && (after === '' || /[\s(]/.test(after))) {
      at += w.length;
      return true;
    }
    return false;
  };
  // The text up to the parenthesis that closes the one just read.
  const group = () => {
    let depth = 1;
    const start = at;
    for (; at < text.length; at++) {
      if (text[at] === '(') depth++;
      else if (text[at] === ')' && --depth === 0) break;
    }
    if (depth !== 0) throw new SyntaxError('unclosed');
    return text.slice(start, at++);
  };
  const inParens = () => {
    space();
    if (word('not')) return !inParens();
    if (/^selector\(/i.test(text.slice(at))) {
      at += 'selector('.length;
      return supportsSelector(group());
    }
    if (text[at] !== '(') throw new SyntaxError('expected (');
    at++;
    const inner = group();
    const colon = inner.indexOf(':');
    if (/^\s*(\(|not[\s(]|selector\()/i.test(inner) || colon < 0) {
      return evaluateSupports(inner);
    }
    return supportsDeclaration(inner.slice(0, colon), inner.slice(colon + 1));
  };
  try {
    let result = inParens();
    space();
    if (at >= text.length) return result;
    const joiner = word('and') ? 'and' : word('or') ? 'or' : null;
    if (!joiner) return false;
    do {
      const next = inParens();
      result = joiner === 'and' ? result && next : result || next;
      space();
    } while (at < text.length && word(joiner));
    space();
    return at >= text.length ? result : false;
  } catch {
    return false;
  }
}

// ---------------------------------------------------------------------------
// Cascade layers: names in the order they are first met (a statement or a
// block), sub-layers before their parent's own rules. Anonymous blocks are
// layers of their own.

export class LayerOrder {
  constructor() {
    this.known = new Map();
    this.anonymous = 0;
  }

  // Registers `name` under `parent` (a full name or ''); its full name.
  declare(parent, name) {
    const full = name
      ? (parent ? `${parent}.${name}` : name)
      : `${parent ? parent + '.' : ''}\u0000${this.anonymous++}`;
    const parts = full.split('.');
    for (let i = 1; i <= parts.length; i++) {
      const prefix = parts.slice(0, i).join('.');
      if (!this.known.has(prefix)) this.known.set(prefix, this.known.size);
    }
    return full;
  }

  // The layers' full names, lowest priority first: children before the
  // parent, siblings in declaration order.
  sorted() {
    const children = new Map([['', []]]);
    for (const name of this.known.keys()) {
      const cut = name.lastIndexOf('.');
      const parent = cut < 0 ? '' : name.slice(0, cut);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(name);
    }
    const out = [];
    const walk = (parent) => {
      const list = (children.get(parent) || [])
        .sort((a, b) => this.known.get(a) - this.known.get(b));
      for (const name of list) {
        walk(name);
        out.push(name);
      }
    };
    walk('');
    return out;
  }

  // Each layer's rank (0 lowest); unlayered rules rank above them all.
  ranks() {
    const ranks = new Map();
    this.sorted().forEach((name, i) => ranks.set(name, i));
    return ranks;
  }
}

// ---------------------------------------------------------------------------
// @container: the query against the content box of the nearest ancestor
// that is a size container (with the rule's name, when it has one).

export function isContainerType(value) {
  const type = String(value || '').trim().toLowerCase();
  return type === 'size' || type === 'inline-size';
}

export function namesContainer(names, wanted) {
  if (!wanted) return true;
  return String(names || '').trim().split(/\s+/).includes(wanted);
}

// Whether `query` (a rule's containerQuery) holds for a content box of
// `width` x `height` (height null for an inline-size container).
export function evaluateContainer(query, width, height) {
  let text = String(query).replace(/\binline-size\b/gi, 'width')
    .replace(/\bblock-size\b/gi, 'height');
  // A height is known only for a size container.
  if (height === null && /height|aspect-ratio|orientation/i.test(text)) {
    return false;
  }
  return evaluateMedia(text, { width, height: height ?? 0,
    colorScheme: 'light', resolution: 1 });
}
