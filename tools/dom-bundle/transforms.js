// The matrices of boxes' CSS transforms, for geometry and hit tests: as the
// paint applies them (translate, rotate, scale, then the transform list,
// about the transform origin), in document coordinates. A matrix is
// [a, b, c, d, e, f]: (x, y) -> (a x + c y + e, b x + d y + f).

const kIdentity = [1, 0, 0, 1, 0, 0];

// `m` then `n`... as one: multiply(m, n) applies n first.
export function multiply(m, n) {
  return [
    m[0] * n[0] + m[2] * n[1], m[1] * n[0] + m[3] * n[1],
    m[0] * n[2] + m[2] * n[3], m[1] * n[2] + m[3] * n[3],
    m[0] * n[4] + m[2] * n[5] + m[4], m[1] * n[4] + m[3] * n[5] + m[5],
  ];
}

export function invert(m) {
  const det = m[0] * m[3] - m[1] * m[2];
  if (!det) return null;
  return [m[3] / det, -m[1] / det, -m[2] / det, m[0] / det,
    (m[2] * m[5] - m[3] * m[4]) / det, (m[1] * m[4] - m[0] * m[5]) / det];
}

export const apply = (m, x, y) =>
  [m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]];

// Words split at spaces and commas outside parentheses.
function words(text) {
  const out = [];
  let word = '';
  let depth = 0;
  for (const c of text) {
    if (c === '(') depth++;
    else if (c === ')') depth--;
    if (depth === 0 && (c === ',' || /\s/.test(c))) {
      if (word) out.push(word);
      word = '';
      continue;
    }
    word += c;
  }
  if (word) out.push(word);
  return out;
}

function length(text, whole, fontSize) {
  const match = /^(-?[\d.]+(?:e-?\d+)?)([a-z%]*)$/i.exec(text);
  if (!match) return NaN;
  const n = Number(match[1]);
  switch (match[2].toLowerCase()) {
    case '': case 'px': return n;
    case '%': return (n * whole) / 100;
    case 'em': return n * fontSize;
    case 'rem': return n * 16;
    case 'pt': return (n * 96) / 72;
    default: return NaN;
  }
}

function angle(text) {
  const match = /^(-?[\d.]+(?:e-?\d+)?)([a-z]*)$/i.exec(text);
  if (!match) return NaN;
  const n = Number(match[1]);
  const unit = match[2].toLowerCase();
  if (unit === 'deg' || (unit === '' && n === 0)) return (n * Math.PI) / 180;
  if (unit === 'rad') return n;
  if (unit === 'turn') return n * 2 * Math.PI;
  if (unit === 'grad') return (n * Math.PI) / 200;
  return NaN;
}

const factor = (text) =>
  (/%$/.test(text) ? parseFloat(text) / 100 : (/^-?[\d.]+(e-?\d+)?$/i.test(text)
    ? Number(text) : NaN));

// The matrix of one transform function; null when it is not one.
function functionMatrix(name, args, width, height, fontSize) {
  const n = args.length;
  const len = (i, whole) => length(args[i], whole, fontSize);
  let m = null;
  switch (name) {
    case 'translate': case 'translate3d':
      if (n >= 1 && n <= 3) m = [1, 0, 0, 1, len(0, width), n > 1 ? len(1, height) : 0];
      break;
    case 'translatex': if (n === 1) m = [1, 0, 0, 1, len(0, width), 0]; break;
    case 'translatey': if (n === 1) m = [1, 0, 0, 1, 0, len(0, height)]; break;
    case 'scale': case 'scale3d':
      if (n >= 1 && n <= 3) {
        const sx = factor(args[0]);
        m = [sx, 0, 0, n > 1 ? factor(args[1]) : sx, 0, 0];
      }
      break;
    case 'scalex': if (n === 1) m = [factor(args[0]), 0, 0, 1, 0, 0]; break;
    case 'scaley': if (n === 1) m = [1, 0, 0, factor(args[0]), 0, 0]; break;
    case 'rotate': case 'rotatez':
      if (n === 1) {
        const a = angle(args[0]);
        m = [Math.cos(a), Math.sin(a), -Math.sin(a), Math.cos(a), 0, 0];
      }
      break;
    case 'skew': case 'skewx': case 'skewy': {
      if (n < 1 || n > (name === 'skew' ? 2 : 1)) break;
      const ax = name === 'skewy' ? 0 : angle(args[0]);
      const ay = name === 'skewy' ? angle(args[0]) : (n > 1 ? angle(args[1]) : 0);
      m = [1, Math.tan(ay), Math.tan(ax), 1, 0, 0];
      break;
    }
    case 'matrix': if (n === 6) m = args.map(factor); break;
    default: break;
  }
  return m && m.every(Number.isFinite) ? m : null;
}

// The matrix of a transform list; null for none or an invalid list.
function listMatrix(text, width, height, fontSize) {
  if (!text || text === 'none') return null;
  let m = kIdentity;
  for (const word of words(text.toLowerCase())) {
    const open = word.indexOf('(');
    if (open < 0 || !word.endsWith(')')) return null;
    const f = functionMatrix(word.slice(0, open),
      words(word.slice(open + 1, -1)), width, height, fontSize);
    if (!f) return null;
    m = multiply(m, f);
  }
  return m;
}

function originPart(word, whole, fontSize) {
  if (word === 'left' || word === 'top') return 0;
  if (word === 'right' || word === 'bottom') return whole;
  if (word === undefined || word === 'center') return whole / 2;
  const px = length(word, whole, fontSize);
  return Number.isFinite(px) ? px : whole / 2;
}

// The matrix `style` transforms the border box (x, y, width, height) by,
// in the same coordinates; null when it sets none.
export function boxTransform(style, x, y, width, height) {
  if (!style) return null;
  const fontSize = parseFloat(style.fontSize) || 16;
  const parts = [];
  const translate = style.translate;
  if (translate && translate !== 'none') parts.push(`translate(${translate})`);
  const rotate = style.rotate ? words(style.rotate) : [];
  if (rotate.length === 1 && rotate[0] !== 'none') parts.push(`rotate(${rotate[0]})`);
  else if (rotate.length === 2 && rotate[0] === 'z') parts.push(`rotate(${rotate[1]})`);
  const scale = style.scale;
  if (scale && scale !== 'none') parts.push(`scale(${scale})`);
  let m = parts.length ? listMatrix(parts.join(' '), width, height, fontSize) : null;
  const list = listMatrix(style.transform, width, height, fontSize);
  if (list) m = m ? multiply(m, list) : list;
  if (!m || m.every((v, i) => v === kIdentity[i])) return null;
  let origin = words(String(style.transformOrigin || '').toLowerCase());
  if (origin[0] === 'top' || origin[0] === 'bottom') {
    origin = [origin[1] || 'center', origin[0]];
  }
  const ox = x + originPart(origin[0], width, fontSize);
  const oy = y + originPart(origin[1], height, fontSize);
  return multiply(multiply([1, 0, 0, 1, ox, oy], m), [1, 0, 0, 1, -ox, -oy]);
}

// Whether a page's markup (with its sheets) may transform any box: a quick
// test before asking each box's style.
export const kTransformDeclaration =
  /(?<![-\w])(transform|translate|rotate|scale)\s*:/i;
export const mayTransform = (markup) => kTransformDeclaration.test(markup);
