// Media queries against a window's environment: its viewport size and
// colour scheme, a screen of a desktop (fine pointer, hover, colour).
// Used by stylesheets' @media rules, a link's or style's media attribute,
// @import conditions and matchMedia.

// The font size `em` and `rem` stand for in a media query.
const kMediaFontSize = 16;

const kAbsoluteUnits = {
  px: 1, cm: 96 / 2.54, mm: 96 / 25.4, q: 96 / 101.6, in: 96, pt: 96 / 72,
  pc: 16, em: kMediaFontSize, rem: kMediaFontSize,
};

function lengthOf(text, env) {
  const match = /^(-?[\d.]+(?:e[+-]?\d+)?)([a-z%]*)$/i.exec(text.trim());
  if (!match) return NaN;
  const value = Number(match[1]);
  const unit = match[2].toLowerCase();
  if (unit === '') return value === 0 ? 0 : NaN;
  if (unit in kAbsoluteUnits) return value * kAbsoluteUnits[unit];
  if (unit === 'vw') return (value * env.width) / 100;
  if (unit === 'vh') return (value * env.height) / 100;
  return NaN;
}

function ratioOf(text) {
  const parts = text.split('/').map((part) => Number(part.trim()));
  if (parts.some((part) => !Number.isFinite(part))) return NaN;
  return parts.length === 2 ? parts[0] / parts[1] : parts[0];
}

function resolutionOf(text) {
  const match = /^([\d.]+)(dppx|x|dpi|dpcm)$/i.exec(text.trim());
  if (!match) return NaN;
  const value = Number(match[1]);
  switch (match[2].toLowerCase()) {
    case 'dpi': return value / 96;
    case 'dpcm': return (value * 2.54) / 96;
    default: return value;
  }
}

// Range features: the value of the environment and the reader of a
// query's value.
function rangeFeature(name, env) {
  switch (name) {
    case 'width':
      return [env.width, (text) => lengthOf(text, env)];
    case 'height':
      return [env.height, (text) => lengthOf(text, env)];
    case 'aspect-ratio':
      return [env.width / Math.max(env.height, 1), ratioOf];
    // The screen's, as the page's `screen` gives it.
    case 'device-width':
      return [env.screenWidth ?? env.width, (text) => lengthOf(text, env)];
    case 'device-height':
      return [env.screenHeight ?? env.height, (text) => lengthOf(text, env)];
    case 'device-aspect-ratio':
      return [(env.screenWidth ?? env.width) /
        Math.max(env.screenHeight ?? env.height, 1), ratioOf];
    case 'resolution':
      return [env.resolution, resolutionOf];
    case 'color':
      return [8, Number];
    case 'color-index': case 'monochrome': case 'grid':
      return [0, Number];
    default:
      return null;
  }
}

// Discrete features: their value here.
function discreteFeature(name, env) {
  switch (name) {
    case 'orientation':
      return env.height >= env.width ? 'portrait' : 'landscape';
    case 'prefers-color-scheme':
      return env.colorScheme;
    case 'prefers-reduced-motion': case 'prefers-reduced-transparency':
    case 'prefers-contrast': case 'prefers-reduced-data':
      return 'no-preference';
    case 'hover': case 'any-hover':
      return env.mobile ? 'none' : 'hover';
    case 'pointer': case 'any-pointer':
      return env.mobile ? 'coarse' : 'fine';
    case 'scan':
      return 'progressive';
    case 'forced-colors':
      return 'none';
    case 'inverted-colors':
      return 'none';
    case 'display-mode':
      return 'browser';
    case 'scripting':
      return 'enabled';
    case 'update':
      return 'fast';
    case 'overflow-block':
      return 'scroll';
    case 'overflow-inline':
      return 'scroll';
    case 'color-gamut':
      return 'srgb';
    case 'dynamic-range': case 'video-dynamic-range':
      return 'standard';
    default:
      return undefined;
  }
}

// A boolean-context feature: true unless its value is zero or none.
function featureInBooleanContext(name, env) {
  const range = rangeFeature(name, env);
  if (range) return range[0] !== 0;
  const value = discreteFeature(name, env);
  if (value === undefined) return false;
  return !['none', 'no-preference'].includes(value);
}

function compare(left, op, right) {
  switch (op) {
    case '<': return left < right;
    case '<=': return left <= right;
    case '>': return left > right;
    case '>=': return left >= right;
    case '=': return Math.abs(left - right) < 1e-9;
    default: return false;
  }
}

const kFlip = { '<': '>', '<=': '>=', '>': '<', '>=': '<=', '=': '=' };

// One parenthesised feature test, its text without the parentheses.
function evaluateFeature(text, env) {
  const body = text.trim().toLowerCase();
  // Range syntax: `width >= 600px`, `400px < width <= 800px`.
  const ops = body.split(/(<=|>=|<|>|=)/).map((part) => part.trim());
  if (ops.length === 3 || ops.length === 5) {
    const nameAt = ops.length === 5 ? 2 : (rangeFeature(ops[0], env) ? 0 : 2);
    const range = rangeFeature(ops[nameAt], env);
    if (!range) return false;
    const [actual, read] = range;
    if (ops.length === 3) {
      const value = read(ops[2 - nameAt]);
      if (Number.isNaN(value)) return false;
      return nameAt === 0
        ? compare(actual, ops[1], value)
        : compare(actual, kFlip[ops[1]], value);
    }
    const low = read(ops[0]);
    const high = read(ops[4]);
    if (Number.isNaN(low) || Number.isNaN(high)) return false;
    return compare(low, ops[1], actual) && compare(actual, ops[3], high);
  }
  const colon = body.indexOf(':');
  if (colon < 0) return featureInBooleanContext(body, env);
  let name = body.slice(0, colon).trim();
  const value = body.slice(colon + 1).trim();
  let op = '=';
  if (name.startsWith('min-')) {
    op = '>=';
    name = name.slice(4);
  } else if (name.startsWith('max-')) {
    op = '<=';
    name = name.slice(4);
  }
  const range = rangeFeature(name, env);
  if (range) {
    const wanted = range[1](value);
    return !Number.isNaN(wanted) && compare(range[0], op, wanted);
  }
  if (op !== '=') return false;
  const actual = discreteFeature(name, env);
  return actual !== undefined && actual === value;
}

// Splits `text` at top-level occurrences of `separator` (a character).
function splitTopLevel(text, separator) {
  const parts = [];
  let depth = 0;
  let start = 0;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (c === '(') depth++;
    else if (c === ')') depth--;
    else if (c === separator && depth === 0) {
      parts.push(text.slice(start, i));
      start = i + 1;
    }
  }
  parts.push(text.slice(start));
  return parts;
}

// A media condition: `(a) and (b)`, `(a) or (b)`, `not (a)`, nested.
function evaluateCondition(text, env) {
  const tokens = [];
  let depth = 0;
  let current = '';
  for (const c of text) {
    if (c === '(') {
      if (depth === 0 && current.trim()) {
        tokens.push(...current.trim().split(/\s+/));
        current = '';
      }
      depth++;
      current += c;
    } else if (c === ')') {
      depth--;
      current += c;
      if (depth === 0) {
        tokens.push(current.trim());
        current = '';
      }
    } else {
      current += c;
    }
  }
  if (depth !== 0) return false;
  if (current.trim()) tokens.push(...current.trim().split(/\s+/));
  const term = (token) => {
    if (!token.startsWith('(')) return null;
    const inner = token.slice(1, -1).trim();
    return inner.startsWith('(') || /^not\s/i.test(inner)
      ? evaluateCondition(inner, env)
      : evaluateFeature(inner, env);
  };
  if (tokens.length === 2 && tokens[0].toLowerCase() === 'not') {
    const value = term(tokens[1]);
    return value === null ? false : !value;
  }
  let result = term(tokens[0]);
  if (result === null) return false;
  let joiner = null;
  for (let i = 1; i < tokens.length; i += 2) {
    const word = tokens[i].toLowerCase();
    if ((word !== 'and' && word !== 'or') || (joiner && joiner !== word)) {
      return false;
    }
    joiner = word;
    const value = term(tokens[i + 1] || '');
    if (value === null) return false;
    result = word === 'and' ? result && value : result || value;
  }
  return result;
}

// One media query of a list: `[not|only] type [and condition]`, or a
// condition alone.
function evaluateQuery(text, env) {
  const query = text.trim();
  if (query === '') return false;
  if (query.startsWith('(') || /^not\s*\(/i.test(query)) {
    return evaluateCondition(query, env);
  }
  const match = /^(?:(not|only)\s+)?([a-z-]+)(?:\s+and\s+(.*))?$/is.exec(query);
  if (!match) return false;
  const type = match[2].toLowerCase();
  let result = (type === 'all' || type === 'screen') &&
    (match[3] === undefined || evaluateCondition(match[3], env));
  if (match[1] && match[1].toLowerCase() === 'not') result = !result;
  return result;
}

// Whether the media query list `text` matches `env`; an empty list
// matches everything.
export function evaluateMedia(text, env) {
  const list = String(text ?? '').trim();
  if (list === '') return true;
  return splitTopLevel(list, ',').some((query) => evaluateQuery(query, env));
}

// The serialised form of a media query list, as `MediaQueryList.media`
// gives it.
export function serializeMedia(text) {
  return splitTopLevel(String(text ?? ''), ',')
    .map((query) => query.trim().replace(/\s+/g, ' ')
      .replace(/\(\s+/g, '(').replace(/\s+\)/g, ')')
      .replace(/\s*:\s*/g, ': ').toLowerCase())
    .filter(Boolean)
    .join(', ');
}
