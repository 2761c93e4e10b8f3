// A CSS transform list as a matrix, for `new DOMMatrix('translate(...)')`
// in a window: drag-and-drop and animation libraries hand the computed
// `transform` of their elements to the constructor. Lengths are px only
// and angles deg/rad/grad/turn, as the standard allows there; anything
// else is a SyntaxError.
import { mat4 } from 'gl-matrix';

const kAngles = { deg: Math.PI / 180, rad: 1, grad: Math.PI / 200,
  turn: 2 * Math.PI };

const syntaxError = (text) => new DOMException("Failed to construct " +
  `'DOMMatrix': Failed to parse '${text}'.`, 'SyntaxError');

// One argument: a number, a px length (a bare 0 too) or an angle.
function value(arg, kind, text) {
  const m = /^([+-]?(?:\d+\.?\d*|\.\d+)(?:e[+-]?\d+)?)([a-z%]*)$/i.exec(arg);
  if (!m) throw syntaxError(text);
  const number = Number(m[1]);
  const unit = m[2].toLowerCase();
  if (kind === 'number' && unit === '') return number;
  if (kind === 'length' && (unit === 'px' || (unit === '' && number === 0))) {
    return number;
  }
  if (kind === 'angle' && (kAngles[unit] || (unit === '' && number === 0))) {
    return number * (kAngles[unit] || 0);
  }
  throw syntaxError(text);
}

const rotation = (x, y, z, angle) => {
  const out = mat4.create();
  const length = Math.hypot(x, y, z);
  if (length === 0) return out;
  return mat4.fromRotation(out, angle, [x, y, z]);
};
const fromValues2d = (a, b, c, d, e, f) =>
  [a, b, 0, 0, c, d, 0, 0, 0, 0, 1, 0, e, f, 0, 1];

// name: [argument kinds, least count, 3D?, the matrix of the arguments]
const kFunctions = {
  matrix: [Array(6).fill('number'), 6, false, (a) => fromValues2d(...a)],
  matrix3d: [Array(16).fill('number'), 16, true, (a) => a],
  translate: [['length', 'length'], 1, false,
    ([x, y = 0]) => fromValues2d(1, 0, 0, 1, x, y)],
  translatex: [['length'], 1, false, ([x]) => fromValues2d(1, 0, 0, 1, x, 0)],
  translatey: [['length'], 1, false, ([y]) => fromValues2d(1, 0, 0, 1, 0, y)],
  translatez: [['length'], 1, true,
    ([z]) => mat4.fromTranslation(mat4.create(), [0, 0, z])],
  translate3d: [['length', 'length', 'length'], 3, true,
    ([x, y, z]) => mat4.fromTranslation(mat4.create(), [x, y, z])],
  scale: [['number', 'number'], 1, false,
    ([x, y = x]) => fromValues2d(x, 0, 0, y, 0, 0)],
  scalex: [['number'], 1, false, ([x]) => fromValues2d(x, 0, 0, 1, 0, 0)],
  scaley: [['number'], 1, false, ([y]) => fromValues2d(1, 0, 0, y, 0, 0)],
  scalez: [['number'], 1, true,
    ([z]) => mat4.fromScaling(mat4.create(), [1, 1, z])],
  scale3d: [['number', 'number', 'number'], 3, true,
    ([x, y, z]) => mat4.fromScaling(mat4.create(), [x, y, z])],
  rotate: [['angle'], 1, false, ([a]) => rotation(0, 0, 1, a)],
  rotatez: [['angle'], 1, true, ([a]) => rotation(0, 0, 1, a)],
  rotatex: [['angle'], 1, true, ([a]) => rotation(1, 0, 0, a)],
  rotatey: [['angle'], 1, true, ([a]) => rotation(0, 1, 0, a)],
  rotate3d: [['number', 'number', 'number', 'angle'], 4, true,
    ([x, y, z, a]) => rotation(x, y, z, a)],
  skew: [['angle', 'angle'], 1, false,
    ([x, y = 0]) => fromValues2d(1, Math.tan(y), Math.tan(x), 1, 0, 0)],
  skewx: [['angle'], 1, false,
    ([x]) => fromValues2d(1, 0, Math.tan(x), 1, 0, 0)],
  skewy: [['angle'], 1, false,
    ([y]) => fromValues2d(1, Math.tan(y), 0, 1, 0, 0)],
  perspective: [['length'], 1, true, ([d]) => {
    const out = mat4.create();
    if (d !== 0) out[11] = -1 / d;
    return out;
  }],
};

// The column-ordered values and whether the list is 2D.
export function transformListValues(text) {
  const source = String(text).trim();
  const out = mat4.create();
  if (source === '' || source.toLowerCase() === 'none') {
    return [Array.from(out), true];
  }
  let flat = true;
  const pattern = /\s*([a-z0-9]+)\(([^()]*)\)\s*/giy;
  let at = 0;
  while (at < source.length) {
    pattern.lastIndex = at;
    const m = pattern.exec(source);
    if (!m) throw syntaxError(source);
    at = pattern.lastIndex;
    const fn = kFunctions[m[1].toLowerCase()];
    if (!fn) throw syntaxError(source);
    const [kinds, least, is3d, make] = fn;
    const parts = m[2].trim() === '' ? [] : m[2].split(',').map((s) => s.trim());
    if (parts.length < least || parts.length > kinds.length) {
      throw syntaxError(source);
    }
    const args = parts.map((part, i) => value(part, kinds[i], source));
    mat4.multiply(out, out, make(args));
    if (is3d) flat = false;
  }
  return [Array.from(out), flat];
}
