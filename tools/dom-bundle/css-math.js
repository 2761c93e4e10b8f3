// calc(), min(), max() and clamp() in lengths, resolved to pixels where
// their operands allow: px and the absolute units, em and rem through the
// font sizes given, vw/vh/vmin/vmax through the viewport given, % of the
// `percent` base given. A term without its base leaves the function as it
// is.

const kAbsolute = {
  px: 1, cm: 96 / 2.54, mm: 96 / 25.4, q: 96 / 101.6, in: 96, pt: 96 / 72,
  pc: 16,
};

const kFunction = /\b(calc|min|max|clamp)\(/i;

const kConstants = { infinity: Infinity, '-infinity': -Infinity, pi: Math.PI,
  e: Math.E };

// The largest length a box takes: an infinite one is clamped to it.
const kLargest = 33554400;

// A number with its unit: { n, unit } with unit '' (a plain number) or
// 'px'; null when it cannot be resolved.
function lengthOf(value, unit, context) {
  const u = unit.toLowerCase();
  if (u === '') return { n: value, unit: '' };
  if (u in kAbsolute) return { n: value * kAbsolute[u], unit: 'px' };
  const { fontSize, rootFontSize, width, height, percent } = context;
  if (u === '%') {
    return Number.isFinite(percent) ? { n: (value * percent) / 100, unit: 'px' } : null;
  }
  if (u === 'em' && Number.isFinite(fontSize)) return { n: value * fontSize, unit: 'px' };
  if (u === 'rem' && Number.isFinite(rootFontSize)) {
    return { n: value * rootFontSize, unit: 'px' };
  }
  if (Number.isFinite(width) && Number.isFinite(height)) {
    const viewport = { vw: width, vh: height, vmin: Math.min(width, height),
      vmax: Math.max(width, height) }[u];
    if (viewport !== undefined) return { n: (value * viewport) / 100, unit: 'px' };
  }
  return null;
}

function tokenize(text) {
  const tokens = [];
  const pattern = /\s*(?:([+-]?(?:\d+\.?\d*|\.\d+)(?:e[+-]?\d+)?)([a-z%]*)|([a-z-]+)\(|([-+*/(),])|(-?[a-z]+))/iy;
  let at = 0;
  while (at < text.length) {
    pattern.lastIndex = at;
    const match = pattern.exec(text);
    if (!match) {
      if (/^\s*$/.test(text.slice(at))) break;
      return null;
    }
    at = pattern.lastIndex;
    if (match[1] !== undefined) tokens.push({ number: Number(match[1]), unit: match[2] });
    else if (match[3] !== undefined) tokens.push({ fn: match[3].toLowerCase() });
    else if (match[4] !== undefined) tokens.push({ op: match[4] });
    else {
      // The constants math functions name.
      const constant = kConstants[match[5].toLowerCase()];
      if (constant === undefined) return null;
      tokens.push({ number: constant, unit: '' });
    }
  }
  return tokens;
}

// Evaluates the tokens of one function's arguments; throws on what it
// cannot resolve.
function evaluate(tokens, context) {
  let at = 0;
  const fail = () => { throw new Error('unresolved'); };
  const peek = () => tokens[at];
  const add = (a, b, sign) => {
    if (a.unit !== b.unit && !(a.n === 0 || b.n === 0)) fail();
    return { n: a.n + sign * b.n, unit: a.unit || b.unit };
  };
  const args = () => {
    const list = [sum()];
    while (peek() && peek().op === ',') {
      at++;
      list.push(sum());
    }
    if (!peek() || peek().op !== ')') fail();
    at++;
    return list;
  };
  const primary = () => {
    const token = tokens[at++];
    if (!token) fail();
    if (token.number !== undefined) {
      return lengthOf(token.number, token.unit, context) || fail();
    }
    if (token.op === '(') {
      const [value] = args();
      return value;
    }
    if (token.op === '-') {
      const value = primary();
      return { n: -value.n, unit: value.unit };
    }
    if (token.fn) {
      const list = args();
      const unit = list[0].unit;
      if (list.some((v) => v.unit !== unit && v.n !== 0)) fail();
      const values = list.map((v) => v.n);
      switch (token.fn) {
        case 'calc': if (list.length !== 1) fail(); return list[0];
        case 'min': return { n: Math.min(...values), unit };
        case 'max': return { n: Math.max(...values), unit };
        case 'clamp':
          if (list.length !== 3) fail();
          return { n: Math.max(values[0], Math.min(values[1], values[2])), unit };
        default: fail();
      }
    }
    return fail();
  };
  const product = () => {
    let value = primary();
    while (peek() && (peek().op === '*' || peek().op === '/')) {
      const op = tokens[at++].op;
      const right = primary();
      if (op === '*') {
        if (value.unit && right.unit) fail();
        value = { n: value.n * right.n, unit: value.unit || right.unit };
      } else {
        if (right.unit || right.n === 0) fail();
        value = { n: value.n / right.n, unit: value.unit };
      }
    }
    return value;
  };
  const sum = () => {
    let value = product();
    for (;;) {
      const token = peek();
      if (token && (token.op === '+' || token.op === '-')) {
        at++;
        value = add(value, product(), token.op === '+' ? 1 : -1);
      } else {
        return value;
      }
    }
  };
  const value = primary();
  if (at !== tokens.length) fail();
  return value;
}

function format(n, unit = 'px') {
  const finite = Number.isNaN(n) ? 0 : Math.max(-kLargest, Math.min(kLargest, n));
  return `${Number(finite.toFixed(4))}${unit}`;
}

// `value` with each math function it holds resolved to pixels where its
// operands allow; the same text where none is.
export function resolveMath(value, context = {}) {
  const text = String(value);
  if (!kFunction.test(text)) return text;
  let out = '';
  let at = 0;
  const pattern = /\b(calc|min|max|clamp)\(/gi;
  let match;
  while ((match = pattern.exec(text))) {
    if (match.index < at) continue;
    let depth = 0;
    let end = match.index + match[0].length - 1;
    for (; end < text.length; end++) {
      if (text[end] === '(') depth++;
      else if (text[end] === ')' && --depth === 0) break;
    }
    if (depth !== 0) break;
    const whole = text.slice(match.index, end + 1);
    let resolved = whole;
    const tokens = tokenize(whole);
    if (tokens) {
      try {
        const result = evaluate(tokens, context);
        // A plain number stays one (a line height, a weight, a ratio).
        if (result.unit === 'px' || result.unit === '') {
          resolved = format(result.n, result.unit);
        }
      } catch {
        // Left as written.
      }
    }
    out += text.slice(at, match.index) + resolved;
    at = end + 1;
    pattern.lastIndex = at;
  }
  return out + text.slice(at);
}

export function hasMath(value) {
  return kFunction.test(String(value));
}
