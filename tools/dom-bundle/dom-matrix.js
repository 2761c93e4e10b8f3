// The geometry interfaces scripts build matrices and points with (an SVG
// element's transforms and screen matrix are given as these). The values
// are a 4x4 matrix in column order, m11 m12 m13 m14 m21 ... m44, as the
// matrix library keeps them.
import { mat4 } from 'gl-matrix';
import { transformListValues } from './transform-list.js';

const kNames = ['m11', 'm12', 'm13', 'm14', 'm21', 'm22', 'm23', 'm24',
  'm31', 'm32', 'm33', 'm34', 'm41', 'm42', 'm43', 'm44'];
// a..f are the 2D names of m11 m12 m21 m22 m41 m42.
const k2d = { a: 0, b: 1, c: 4, d: 5, e: 12, f: 13 };
const kValues = Symbol('values');
const kFlat = Symbol('2d');

const identity = () => [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1];
const from2d = (a, b, c, d, e, f) =>
  [a, b, 0, 0, c, d, 0, 0, 0, 0, 1, 0, e, f, 0, 1];

// The values of a matrix init: another matrix, or a dictionary of a..f
// and m11..m44 (the 2D names winning where both are given).
function valuesOfInit(init) {
  if (init === undefined || init === null) return [identity(), true];
  if (init instanceof DOMMatrixReadOnly) {
    return [init[kValues].slice(), init[kFlat]];
  }
  if (typeof init !== 'object') {
    throw new TypeError("Failed to execute 'fromMatrix': parameter 1 is " +
      'not an object.');
  }
  const values = identity();
  for (let i = 0; i < 16; i++) {
    if (init[kNames[i]] !== undefined) values[i] = Number(init[kNames[i]]);
  }
  for (const [name, at] of Object.entries(k2d)) {
    if (init[name] !== undefined) values[at] = Number(init[name]);
  }
  const flat = init.is2D !== undefined ? Boolean(init.is2D)
    : [2, 3, 6, 7, 8, 9, 11, 14].every((i) => values[i] === 0) &&
      values[10] === 1 && values[15] === 1;
  return [values, flat];
}

function valuesOfArgument(init) {
  if (init === undefined) return [identity(), true];
  if (typeof init === 'string') return transformListValues(init);
  if (init && typeof init === 'object' && typeof init.length === 'number' &&
      !(init instanceof DOMMatrixReadOnly)) {
    const list = Array.from(init, Number);
    if (list.length === 6) return [from2d(...list), true];
    if (list.length === 16) return [list, false];
    throw new TypeError("Failed to construct 'DOMMatrix': The sequence " +
      'must contain 6 elements for a 2D matrix or 16 elements for a 3D ' +
      'matrix.');
  }
  return valuesOfInit(init);
}

const rad = (degrees) => (degrees * Math.PI) / 180;

export class DOMMatrixReadOnly {
  constructor(init) {
    const [values, flat] = valuesOfArgument(init);
    this[kValues] = values;
    this[kFlat] = flat;
  }

  get is2D() { return this[kFlat]; }
  get isIdentity() {
    const values = this[kValues];
    return identity().every((v, i) => values[i] === v);
  }

  multiply(other) { return mutable(this).multiplySelf(other); }
  translate(x, y, z) { return mutable(this).translateSelf(x, y, z); }
  scale(sx, sy, sz, ox, oy, oz) {
    return mutable(this).scaleSelf(sx, sy, sz, ox, oy, oz);
  }
  scaleNonUniform(sx = 1, sy = 1) {
    return mutable(this).scaleSelf(sx, sy, 1, 0, 0, 0);
  }
  scale3d(s, ox, oy, oz) { return mutable(this).scale3dSelf(s, ox, oy, oz); }
  rotate(rx, ry, rz) { return mutable(this).rotateSelf(rx, ry, rz); }
  rotateFromVector(x, y) { return mutable(this).rotateFromVectorSelf(x, y); }
  rotateAxisAngle(x, y, z, angle) {
    return mutable(this).rotateAxisAngleSelf(x, y, z, angle);
  }
  skewX(sx) { return mutable(this).skewXSelf(sx); }
  skewY(sy) { return mutable(this).skewYSelf(sy); }
  flipX() { return mutable(this).multiplySelf(new DOMMatrix([-1, 0, 0, 1, 0, 0])); }
  flipY() { return mutable(this).multiplySelf(new DOMMatrix([1, 0, 0, -1, 0, 0])); }
  inverse() { return mutable(this).invertSelf(); }

  transformPoint(point) {
    const p = point || {};
    const x = Number(p.x ?? 0);
    const y = Number(p.y ?? 0);
    const z = Number(p.z ?? 0);
    const w = Number(p.w ?? 1);
    const m = this[kValues];
    return new DOMPoint(
      m[0] * x + m[4] * y + m[8] * z + m[12] * w,
      m[1] * x + m[5] * y + m[9] * z + m[13] * w,
      m[2] * x + m[6] * y + m[10] * z + m[14] * w,
      m[3] * x + m[7] * y + m[11] * z + m[15] * w);
  }

  toFloat32Array() { return Float32Array.from(this[kValues]); }
  toFloat64Array() { return Float64Array.from(this[kValues]); }
  toJSON() {
    const out = {};
    for (const name of Object.keys(k2d)) out[name] = this[name];
    for (const name of kNames) out[name] = this[name];
    out.is2D = this.is2D;
    out.isIdentity = this.isIdentity;
    return out;
  }
  toString() {
    const m = this[kValues];
    if (m.some((v) => !Number.isFinite(v))) {
      throw new DOMException('Cannot be serialized with NaN or Infinity ' +
        'values.', 'InvalidStateError');
    }
    return this[kFlat]
      ? `matrix(${[m[0], m[1], m[4], m[5], m[12], m[13]].join(', ')})`
      : `matrix3d(${m.join(', ')})`;
  }
}

function mutable(matrix) {
  const copy = new DOMMatrix();
  copy[kValues] = matrix[kValues].slice();
  copy[kFlat] = matrix[kFlat];
  return copy;
}

for (const [name, at] of [...kNames.map((n, i) => [n, i]),
  ...Object.entries(k2d)]) {
  Object.defineProperty(DOMMatrixReadOnly.prototype, name, {
    get() { return this[kValues][at]; },
    configurable: true,
    enumerable: true,
  });
}

// Multiplies `matrix` by `values` on the right (post-multiplication).
function post(matrix, values, flat) {
  mat4.multiply(matrix[kValues], matrix[kValues], values);
  if (!flat) matrix[kFlat] = false;
  return matrix;
}

export class DOMMatrix extends DOMMatrixReadOnly {
  multiplySelf(other) {
    const [values, flat] = valuesOfInit(other);
    return post(this, values, flat);
  }
  preMultiplySelf(other) {
    const [values, flat] = valuesOfInit(other);
    mat4.multiply(this[kValues], values, this[kValues]);
    if (!flat) this[kFlat] = false;
    return this;
  }
  translateSelf(x = 0, y = 0, z = 0) {
    const values = identity();
    values[12] = Number(x);
    values[13] = Number(y);
    values[14] = Number(z);
    return post(this, values, Number(z) === 0);
  }
  scaleSelf(sx = 1, sy, sz = 1, ox = 0, oy = 0, oz = 0) {
    const x = Number(sx);
    const y = sy === undefined ? x : Number(sy);
    this.translateSelf(ox, oy, oz);
    const values = identity();
    values[0] = x;
    values[5] = y;
    values[10] = Number(sz);
    post(this, values, Number(sz) === 1);
    return this.translateSelf(-ox, -oy, -oz);
  }
  scale3dSelf(s = 1, ox = 0, oy = 0, oz = 0) {
    return this.scaleSelf(s, s, s, ox, oy, oz);
  }
  rotateSelf(rx = 0, ry, rz) {
    // One angle turns about the z axis.
    if (ry === undefined && rz === undefined) {
      rz = rx;
      rx = 0;
      ry = 0;
    }
    ry = ry === undefined ? 0 : ry;
    rz = rz === undefined ? 0 : rz;
    if (Number(rz)) this.rotateAxisAngleSelf(0, 0, 1, rz);
    if (Number(ry)) this.rotateAxisAngleSelf(0, 1, 0, ry);
    if (Number(rx)) this.rotateAxisAngleSelf(1, 0, 0, rx);
    return this;
  }
  rotateFromVectorSelf(x = 0, y = 0) {
    const angle = (Math.atan2(Number(y), Number(x)) * 180) / Math.PI;
    return this.rotateAxisAngleSelf(0, 0, 1, angle);
  }
  rotateAxisAngleSelf(x = 0, y = 0, z = 0, angle = 0) {
    const values = identity();
    const axis = [Number(x), Number(y), Number(z)];
    if (!mat4.fromRotation(values, rad(Number(angle)), axis)) return this;
    // Exact quarter turns stay exact.
    for (let i = 0; i < 16; i++) {
      if (Math.abs(values[i]) < 1e-15) values[i] = 0;
    }
    return post(this, values, axis[0] === 0 && axis[1] === 0);
  }
  skewXSelf(sx = 0) {
    const values = identity();
    values[4] = Math.tan(rad(Number(sx)));
    return post(this, values, true);
  }
  skewYSelf(sy = 0) {
    const values = identity();
    values[1] = Math.tan(rad(Number(sy)));
    return post(this, values, true);
  }
  invertSelf() {
    const values = this[kValues];
    if (!mat4.invert(values, values)) {
      values.fill(NaN);
      this[kFlat] = false;
    }
    return this;
  }
  setMatrixValue() {
    throw new TypeError("Failed to execute 'setMatrixValue': a transform " +
      'list is not supported here.');
  }
}

for (const [name, at] of [...kNames.map((n, i) => [n, i]),
  ...Object.entries(k2d)]) {
  const get = Object.getOwnPropertyDescriptor(DOMMatrixReadOnly.prototype,
    name).get;
  Object.defineProperty(DOMMatrix.prototype, name, {
    get,
    set(value) {
      this[kValues][at] = Number(value);
      if (![0, 1, 4, 5, 12, 13, 10, 15].includes(at) && Number(value) !== 0) {
        this[kFlat] = false;
      }
    },
    configurable: true,
    enumerable: true,
  });
}

// A matrix of the 2D values a..f.
export const matrix2d = (a, b, c, d, e, f) =>
  new DOMMatrix([a, b, c, d, e, f]);

const kPoint = Symbol('point');

export class DOMPointReadOnly {
  constructor(x = 0, y = 0, z = 0, w = 1) {
    this[kPoint] = [Number(x), Number(y), Number(z), Number(w)];
  }
  matrixTransform(matrix) {
    const m = matrix instanceof DOMMatrixReadOnly ? matrix
      : new DOMMatrixReadOnly(valuesOfInit(matrix)[0]);
    return m.transformPoint(this);
  }
  toJSON() {
    const [x, y, z, w] = this[kPoint];
    return { x, y, z, w };
  }
}

export class DOMPoint extends DOMPointReadOnly {}

['x', 'y', 'z', 'w'].forEach((name, at) => {
  Object.defineProperty(DOMPointReadOnly.prototype, name, {
    get() { return this[kPoint][at]; },
    configurable: true,
    enumerable: true,
  });
  Object.defineProperty(DOMPoint.prototype, name, {
    get() { return this[kPoint][at]; },
    set(value) { this[kPoint][at] = Number(value); },
    configurable: true,
    enumerable: true,
  });
});

const kConstructible = 1;
// Interfaces whose toString is their own (a matrix's CSS text).
const kStringifier = 4;
export const matrixInterfaces = [
  ['DOMMatrixReadOnly', DOMMatrixReadOnly, kConstructible | kStringifier],
  ['DOMMatrix', DOMMatrix, kConstructible | kStringifier],
  ['DOMPointReadOnly', DOMPointReadOnly, kConstructible],
  ['DOMPoint', DOMPoint, kConstructible],
];
