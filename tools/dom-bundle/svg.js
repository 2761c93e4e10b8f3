// SVG elements as scripts measure them: a class per element name, the
// animated attributes (lengths, numbers, the view box, transform and point
// lists, strings), boxes and lengths of shapes, text measured by the
// canvas's text measurement, the matrices to the viewport and the screen,
// and the client boxes and hit tests that follow from them.
import * as dom from 'linkedom';
import { svgPathProperties } from 'svg-path-properties';
import { svgPathBbox } from 'svg-path-bbox';
import { natives } from './natives.js';
import { DOMRect } from './dom-rect.js';
import { pointInShape, shapeHit } from './svg-paint.js';
import {
  DOMMatrix, DOMMatrixReadOnly, DOMPoint, matrix2d,
} from './dom-matrix.js';

const kSvg = 'http://www.w3.org/2000/svg';
const kXlink = 'http://www.w3.org/1999/xlink';
const { Document, Element } = dom;
const SVGElement = dom.SVGElement;

// ---------------------------------------------------------------------------
// The classes, by the lower-cased element name (the parser lower-cases).

class SVGGraphicsElement extends SVGElement {}
class SVGGeometryElement extends SVGGraphicsElement {}
class SVGTextContentElement extends SVGGraphicsElement {}
class SVGTextPositioningElement extends SVGTextContentElement {}
class SVGGradientElement extends SVGElement {}
const made = {
  SVGSVGElement: [SVGGraphicsElement, 'svg'],
  SVGGElement: [SVGGraphicsElement, 'g'],
  SVGDefsElement: [SVGGraphicsElement, 'defs'],
  SVGUseElement: [SVGGraphicsElement, 'use'],
  SVGImageElement: [SVGGraphicsElement, 'image'],
  SVGForeignObjectElement: [SVGGraphicsElement, 'foreignObject'],
  SVGAElement: [SVGGraphicsElement, 'a'],
  SVGSwitchElement: [SVGGraphicsElement, 'switch'],
  SVGRectElement: [SVGGeometryElement, 'rect'],
  SVGCircleElement: [SVGGeometryElement, 'circle'],
  SVGEllipseElement: [SVGGeometryElement, 'ellipse'],
  SVGLineElement: [SVGGeometryElement, 'line'],
  SVGPolylineElement: [SVGGeometryElement, 'polyline'],
  SVGPolygonElement: [SVGGeometryElement, 'polygon'],
  SVGPathElement: [SVGGeometryElement, 'path'],
  SVGTextElement: [SVGTextPositioningElement, 'text'],
  SVGTSpanElement: [SVGTextPositioningElement, 'tspan'],
  SVGTextPathElement: [SVGTextContentElement, 'textPath'],
  SVGLinearGradientElement: [SVGGradientElement, 'linearGradient'],
  SVGRadialGradientElement: [SVGGradientElement, 'radialGradient'],
  SVGStopElement: [SVGElement, 'stop'],
  SVGClipPathElement: [SVGElement, 'clipPath'],
  SVGMaskElement: [SVGElement, 'mask'],
  SVGPatternElement: [SVGElement, 'pattern'],
  SVGMarkerElement: [SVGElement, 'marker'],
  SVGSymbolElement: [SVGElement, 'symbol'],
  SVGTitleElement: [SVGElement, 'title'],
  SVGDescElement: [SVGElement, 'desc'],
  SVGMetadataElement: [SVGElement, 'metadata'],
  SVGStyleElement: [SVGElement, 'style'],
  SVGScriptElement: [SVGElement, 'script'],
  SVGFilterElement: [SVGElement, 'filter'],
};
const classes = {
  SVGGraphicsElement, SVGGeometryElement, SVGTextContentElement,
  SVGTextPositioningElement, SVGGradientElement,
};
const byTag = new Map();
for (const [name, [Base, tag]] of Object.entries(made)) {
  // Named as the interface (a class expression takes its binding's name).
  const Class = { [name]: class extends Base {} }[name];
  classes[name] = Class;
  byTag.set(tag.toLowerCase(), Class);
}

{
  const createElementNS = Document.prototype.createElementNS;
  Object.defineProperty(Document.prototype, 'createElementNS', {
    value: function (namespace, name, options) {
      const element = createElementNS.call(this, namespace, name, options);
      if (namespace === kSvg) {
        const Class = byTag.get(String(element.localName).toLowerCase());
        if (Class) Object.setPrototypeOf(element, Class.prototype);
      }
      return element;
    },
    writable: true,
    configurable: true,
  });
}

// The layout's queries, given once the layout is there (it imports the
// window, which lists these classes).
let boxOf = () => null;
let scrollOffset = () => [0, 0];

const isSvg = (node) => node instanceof SVGElement;
const tagOf = (element) => String(element.localName).toLowerCase();

// ---------------------------------------------------------------------------
// Lengths: a number and a unit, in user units through the viewport (for
// percentages) and the font size (for em and ex).

const kUnits = ['', 'number', '%', 'em', 'ex', 'px', 'cm', 'mm', 'in',
  'pt', 'pc'];
// Unit types by index as SVGLength numbers them.
const kPerUnit = { number: 1, px: 1, cm: 96 / 2.54, mm: 96 / 25.4, in: 96,
  pt: 4 / 3, pc: 16 };

function parseLength(text) {
  const match = /^\s*([+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?)(%|[a-zA-Z]*)\s*$/
    .exec(text == null ? '' : String(text));
  if (!match) return null;
  const unit = match[2].toLowerCase();
  const type = unit === '' ? 1 : kUnits.indexOf(unit);
  if (type < 0) return null;
  return { number: Number(match[1]), type };
}

function fontSizeOf(element) {
  const view = element.ownerDocument && element.ownerDocument.defaultView;
  const style = view && element.isConnected ? view.getComputedStyle(element)
    : null;
  const size = style ? parseFloat(style.fontSize) : NaN;
  return Number.isFinite(size) && size > 0 ? size : 16;
}

// [width, height] of the viewport `element`'s percentages refer to.
function viewportSize(element) {
  for (let node = element.parentElement; node; node = node.parentElement) {
    if (tagOf(node) !== 'svg' || !isSvg(node)) continue;
    const box = viewBoxOf(node);
    if (box) return [box[2], box[3]];
    return svgSize(node);
  }
  return [0, 0];
}

function toUserUnits(element, number, type, direction) {
  const unit = kUnits[type];
  if (unit === '%') {
    const [w, h] = viewportSize(element);
    const base = direction === 'x' ? w : direction === 'y' ? h
      : Math.hypot(w, h) / Math.SQRT2;
    return (number * base) / 100;
  }
  if (unit === 'em') return number * fontSizeOf(element);
  if (unit === 'ex') return (number * fontSizeOf(element)) / 2;
  return number * (kPerUnit[unit] || 1);
}

// Constants on the interface object and its instances.
function constants(Class, values) {
  for (const [name, value] of Object.entries(values)) {
    Object.defineProperty(Class, name, { value, enumerable: true });
    Object.defineProperty(Class.prototype, name, { value, enumerable: true });
  }
}

const kLength = Symbol('length');

class SVGLength {
  constructor(element, name, direction) {
    this[kLength] = { element, name, direction };
  }
  #parsed() {
    const { element, name } = this[kLength];
    return parseLength(element.getAttribute(name)) || { number: 0, type: 1 };
  }
  get unitType() { return this.#parsed().type; }
  get valueInSpecifiedUnits() { return this.#parsed().number; }
  set valueInSpecifiedUnits(value) {
    const { type } = this.#parsed();
    this.#write(Number(value), type);
  }
  get value() {
    const { element, direction } = this[kLength];
    const { number, type } = this.#parsed();
    return toUserUnits(element, number, type, direction);
  }
  set value(value) {
    const number = Number(value);
    if (!Number.isFinite(number)) {
      throw new TypeError("Failed to set the 'value' property on " +
        "'SVGLength': The provided float value is non-finite.");
    }
    this.#write(number, 1);
  }
  get valueAsString() {
    const { element, name } = this[kLength];
    const parsed = parseLength(element.getAttribute(name));
    return parsed ? `${parsed.number}${kUnits[parsed.type] === 'number' ? ''
      : kUnits[parsed.type]}` : '0';
  }
  set valueAsString(text) {
    const parsed = parseLength(text);
    if (!parsed) {
      throw new DOMException(`The value provided ('${text}') is invalid.`,
        'SyntaxError');
    }
    this.#write(parsed.number, parsed.type);
  }
  newValueSpecifiedUnits(type, number) {
    if (!(type >= 1 && type <= 10)) {
      throw new DOMException('Cannot set value with unknown or invalid ' +
        'units (' + type + ').', 'NotSupportedError');
    }
    this.#write(Number(number), type);
  }
  convertToSpecifiedUnits(type) {
    if (!(type >= 1 && type <= 10)) {
      throw new DOMException('Cannot convert to unknown or invalid units (' +
        type + ').', 'NotSupportedError');
    }
    const { element, direction } = this[kLength];
    const user = this.value;
    const one = toUserUnits(element, 1, type, direction);
    this.#write(one ? user / one : 0, type);
  }
  #write(number, type) {
    const { element, name } = this[kLength];
    const unit = kUnits[type];
    element.setAttribute(name, `${number}${unit === 'number' ? '' : unit}`);
  }
}
constants(SVGLength, {
  SVG_LENGTHTYPE_UNKNOWN: 0, SVG_LENGTHTYPE_NUMBER: 1,
  SVG_LENGTHTYPE_PERCENTAGE: 2, SVG_LENGTHTYPE_EMS: 3, SVG_LENGTHTYPE_EXS: 4,
  SVG_LENGTHTYPE_PX: 5, SVG_LENGTHTYPE_CM: 6, SVG_LENGTHTYPE_MM: 7,
  SVG_LENGTHTYPE_IN: 8, SVG_LENGTHTYPE_PT: 9, SVG_LENGTHTYPE_PC: 10,
});

const kAnimated = Symbol('animated');

// The animated form of a value: the base value a script sets, and the
// same as the animated value (nothing animates here).
class SVGAnimatedLength {
  constructor(base) { this[kAnimated] = base; }
  get baseVal() { return this[kAnimated]; }
  get animVal() { return this[kAnimated]; }
}

class SVGAnimatedNumber {
  constructor(element, name, fallback) {
    this[kAnimated] = { element, name, fallback };
  }
  get baseVal() {
    const { element, name, fallback } = this[kAnimated];
    const number = parseFloat(element.getAttribute(name));
    return Number.isFinite(number) ? number : fallback;
  }
  set baseVal(value) {
    const { element, name } = this[kAnimated];
    element.setAttribute(name, String(Number(value)));
  }
  get animVal() { return this.baseVal; }
}

class SVGAnimatedString {
  constructor(read, write) { this[kAnimated] = { read, write }; }
  get baseVal() { return this[kAnimated].read(); }
  set baseVal(value) { this[kAnimated].write(String(value)); }
  get animVal() { return this[kAnimated].read(); }
}

// ---------------------------------------------------------------------------
// The view box and the viewport size of an svg element.

function numberList(text) {
  return String(text || '').trim().split(/[\s,]+/).filter(Boolean)
    .map(Number);
}

// [x, y, width, height] of the view box; null when absent or invalid.
function viewBoxOf(svg) {
  const list = numberList(svg.getAttribute('viewBox'));
  if (list.length !== 4 || list.some((n) => !Number.isFinite(n)) ||
      list[2] < 0 || list[3] < 0) {
    return null;
  }
  return list;
}

// [width, height] of an svg element's viewport: its laid-out content box
// for the outermost, its attributes (100% of its own viewport, 300x150 for
// the outermost without a box) otherwise.
function svgSize(svg) {
  const box = isOutermost(svg) ? boxOf(svg) : null;
  if (box) {
    return [Math.max(0, box[2] - box[4] - box[6]),
      Math.max(0, box[3] - box[5] - box[7])];
  }
  const length = (name, direction, fallback) => {
    const parsed = parseLength(svg.getAttribute(name));
    return parsed ? toUserUnits(svg, parsed.number, parsed.type, direction)
      : fallback;
  };
  if (isOutermost(svg)) return [length('width', 'x', 300), length('height', 'y', 150)];
  const [w, h] = viewportSize(svg);
  return [length('width', 'x', w), length('height', 'y', h)];
}

const isOutermost = (svg) => !(svg.parentElement && isSvg(svg.parentElement));

class SVGRect {
  constructor(svg) { this[kAnimated] = svg; }
  #get(at) {
    const box = viewBoxOf(this[kAnimated]);
    return box ? box[at] : 0;
  }
  #set(at, value) {
    const box = viewBoxOf(this[kAnimated]) || [0, 0, 0, 0];
    box[at] = Number(value);
    this[kAnimated].setAttribute('viewBox', box.join(' '));
  }
  get x() { return this.#get(0); }
  set x(v) { this.#set(0, v); }
  get y() { return this.#get(1); }
  set y(v) { this.#set(1, v); }
  get width() { return this.#get(2); }
  set width(v) { this.#set(2, v); }
  get height() { return this.#get(3); }
  set height(v) { this.#set(3, v); }
}

class SVGAnimatedRect {
  constructor(svg) { this[kAnimated] = svg; }
  get baseVal() {
    return viewBoxOf(this[kAnimated]) ? new SVGRect(this[kAnimated]) : null;
  }
  get animVal() { return this.baseVal; }
}

// The matrix from an svg element's view box to its viewport, by its
// preserveAspectRatio.
function viewBoxMatrix(svg) {
  const box = viewBoxOf(svg);
  const matrix = new DOMMatrix();
  if (!box || box[2] === 0 || box[3] === 0) return matrix;
  const [width, height] = svgSize(svg);
  const [align, slice] = String(svg.getAttribute('preserveAspectRatio') ||
    'xMidYMid meet').trim().split(/\s+/);
  let sx = width / box[2];
  let sy = height / box[3];
  let tx = 0;
  let ty = 0;
  if (align !== 'none') {
    const s = slice === 'slice' ? Math.max(sx, sy) : Math.min(sx, sy);
    sx = sy = s;
    const free = [width - box[2] * s, height - box[3] * s];
    const part = (text, axis) => (text === 'Min' ? 0 : text === 'Max'
      ? free[axis] : free[axis] / 2);
    const m = /^x(Min|Mid|Max)Y(Min|Mid|Max)$/.exec(align || '');
    tx = part(m ? m[1] : 'Mid', 0);
    ty = part(m ? m[2] : 'Mid', 1);
  }
  return matrix.translateSelf(tx - box[0] * sx, ty - box[1] * sy)
    .scaleSelf(sx, sy);
}

// ---------------------------------------------------------------------------
// Transform lists, kept in the transform attribute.

const kTypes = { matrix: 1, translate: 2, scale: 3, rotate: 4, skewX: 5,
  skewY: 6 };

class SVGTransform {
  constructor(type = 1, matrix = new DOMMatrix(), angle = 0, owner = null) {
    this[kAnimated] = { type, matrix, angle, owner };
  }
  get type() { return this[kAnimated].type; }
  get matrix() { return this[kAnimated].matrix; }
  get angle() { return this[kAnimated].angle; }
  #set(type, matrix, angle) {
    Object.assign(this[kAnimated], { type, matrix, angle });
    if (this[kAnimated].owner) this[kAnimated].owner();
  }
  setMatrix(m) {
    const source = m instanceof DOMMatrixReadOnly ? m : new DOMMatrix(m);
    this.#set(1, matrix2d(source.a, source.b, source.c, source.d, source.e,
      source.f), 0);
  }
  setTranslate(tx, ty) {
    this.#set(2, new DOMMatrix().translateSelf(Number(tx), Number(ty)), 0);
  }
  setScale(sx, sy) {
    this.#set(3, new DOMMatrix().scaleSelf(Number(sx), Number(sy)), 0);
  }
  setRotate(angle, cx, cy) {
    this.#set(4, new DOMMatrix().translateSelf(Number(cx), Number(cy))
      .rotateSelf(Number(angle)).translateSelf(-cx, -cy), Number(angle));
  }
  setSkewX(angle) {
    this.#set(5, new DOMMatrix().skewXSelf(Number(angle)), Number(angle));
  }
  setSkewY(angle) {
    this.#set(6, new DOMMatrix().skewYSelf(Number(angle)), Number(angle));
  }
}
constants(SVGTransform, {
  SVG_TRANSFORM_UNKNOWN: 0, SVG_TRANSFORM_MATRIX: 1,
  SVG_TRANSFORM_TRANSLATE: 2, SVG_TRANSFORM_SCALE: 3,
  SVG_TRANSFORM_ROTATE: 4, SVG_TRANSFORM_SKEWX: 5, SVG_TRANSFORM_SKEWY: 6,
});

// The transforms of a transform attribute's text; null when it does not
// parse (an invalid list is no transform at all).
function parseTransforms(text) {
  const out = [];
  const source = String(text || '');
  const item = /\s*(matrix|translate|scale|rotate|skewX|skewY)\s*\(([^)]*)\)\s*,?/y;
  let at = 0;
  while (at < source.length) {
    if (/^\s*$/.test(source.slice(at))) break;
    item.lastIndex = at;
    const match = item.exec(source);
    if (!match) return null;
    at = item.lastIndex;
    const args = match[2].trim() ? match[2].trim().split(/\s*,\s*|\s+/)
      .map(Number) : [];
    if (args.some((n) => !Number.isFinite(n))) return null;
    const t = new SVGTransform();
    const [a, b, c] = args;
    switch (match[1]) {
      case 'matrix':
        if (args.length !== 6) return null;
        t.setMatrix(args);
        break;
      case 'translate':
        if (args.length < 1 || args.length > 2) return null;
        t.setTranslate(a, b ?? 0);
        break;
      case 'scale':
        if (args.length < 1 || args.length > 2) return null;
        t.setScale(a, b ?? a);
        break;
      case 'rotate':
        if (args.length !== 1 && args.length !== 3) return null;
        t.setRotate(a, b ?? 0, c ?? 0);
        break;
      case 'skewX':
        if (args.length !== 1) return null;
        t.setSkewX(a);
        break;
      default:
        if (args.length !== 1) return null;
        t.setSkewY(a);
    }
    out.push(t);
  }
  return out;
}

function transformText(t) {
  const m = t.matrix;
  switch (t.type) {
    case 2: return `translate(${m.e} ${m.f})`;
    case 3: return `scale(${m.a} ${m.d})`;
    case 4: {
      // The centre the rotation kept: (I - R) c = (e, f).
      const r = (t.angle * Math.PI) / 180;
      const det = (1 - Math.cos(r)) ** 2 + Math.sin(r) ** 2;
      if (det < 1e-12) return `rotate(${t.angle})`;
      const cx = ((1 - Math.cos(r)) * m.e - Math.sin(r) * m.f) / det;
      const cy = (Math.sin(r) * m.e + (1 - Math.cos(r)) * m.f) / det;
      return `rotate(${t.angle} ${cx} ${cy})`;
    }
    case 5: return `skewX(${t.angle})`;
    case 6: return `skewY(${t.angle})`;
    default: return `matrix(${m.a} ${m.b} ${m.c} ${m.d} ${m.e} ${m.f})`;
  }
}

const kList = Symbol('list');

class SVGTransformList {
  constructor(element) {
    const items = parseTransforms(element.getAttribute('transform')) || [];
    this[kList] = { element, items };
    for (const item of items) this.#own(item);
  }
  #own(item) {
    item[kAnimated].owner = () => this.#write();
    return item;
  }
  #write() {
    const { element, items } = this[kList];
    element.setAttribute('transform', items.map(transformText).join(' '));
  }
  #index(index) {
    const i = Number(index);
    if (!(i >= 0 && i < this[kList].items.length)) {
      throw new DOMException(`The index provided (${index}) is greater than ` +
        `the maximum bound (${this[kList].items.length}).`, 'IndexSizeError');
    }
    return Math.floor(i);
  }
  get numberOfItems() { return this[kList].items.length; }
  get length() { return this[kList].items.length; }
  getItem(index) { return this[kList].items[this.#index(index)]; }
  clear() {
    this[kList].items = [];
    this.#write();
  }
  initialize(item) {
    this[kList].items = [this.#own(checkTransform(item))];
    this.#write();
    return item;
  }
  appendItem(item) {
    this[kList].items.push(this.#own(checkTransform(item)));
    this.#write();
    return item;
  }
  insertItemBefore(item, index) {
    const items = this[kList].items;
    const at = Math.min(Math.max(0, Math.floor(Number(index)) || 0),
      items.length);
    items.splice(at, 0, this.#own(checkTransform(item)));
    this.#write();
    return item;
  }
  replaceItem(item, index) {
    this[kList].items[this.#index(index)] = this.#own(checkTransform(item));
    this.#write();
    return item;
  }
  removeItem(index) {
    const [item] = this[kList].items.splice(this.#index(index), 1);
    this.#write();
    return item;
  }
  createSVGTransformFromMatrix(matrix) {
    const t = new SVGTransform();
    t.setMatrix(matrix);
    return t;
  }
  // One matrix transform for the whole list; null when it is empty.
  consolidate() {
    const { items } = this[kList];
    if (!items.length) return null;
    const m = new DOMMatrix();
    for (const item of items) m.multiplySelf(item.matrix);
    const t = this.#own(new SVGTransform(1, matrix2d(m.a, m.b, m.c, m.d,
      m.e, m.f)));
    this[kList].items = [t];
    this.#write();
    return t;
  }
}

function checkTransform(item) {
  if (!(item instanceof SVGTransform)) {
    throw new TypeError("parameter 1 is not of type 'SVGTransform'.");
  }
  return item;
}

class SVGAnimatedTransformList {
  constructor(element) { this[kAnimated] = element; }
  get baseVal() { return new SVGTransformList(this[kAnimated]); }
  get animVal() { return new SVGTransformList(this[kAnimated]); }
}

// The matrix of an element's transform attribute.
function ownTransform(element) {
  const m = new DOMMatrix();
  for (const t of parseTransforms(element.getAttribute('transform')) || []) {
    m.multiplySelf(t.matrix);
  }
  return m;
}

// ---------------------------------------------------------------------------
// Point lists of polylines and polygons.

function pointsOf(element) {
  const list = numberList(element.getAttribute('points'));
  const out = [];
  for (let i = 0; i + 1 < list.length; i += 2) {
    if (!Number.isFinite(list[i]) || !Number.isFinite(list[i + 1])) break;
    out.push([list[i], list[i + 1]]);
  }
  return out;
}

class SVGPointList {
  constructor(element) { this[kList] = element; }
  get numberOfItems() { return pointsOf(this[kList]).length; }
  get length() { return pointsOf(this[kList]).length; }
  getItem(index) {
    const points = pointsOf(this[kList]);
    const i = Number(index);
    if (!(i >= 0 && i < points.length)) {
      throw new DOMException(`The index provided (${index}) is greater than ` +
        `the maximum bound (${points.length}).`, 'IndexSizeError');
    }
    return new DOMPoint(...points[Math.floor(i)]);
  }
  appendItem(point) {
    const points = pointsOf(this[kList]);
    points.push([Number(point.x), Number(point.y)]);
    this[kList].setAttribute('points',
      points.map((p) => p.join(',')).join(' '));
    return point;
  }
  clear() { this[kList].setAttribute('points', ''); }
}

// ---------------------------------------------------------------------------
// Shapes as path data, boxes and lengths in user units.

const length = (element, name, direction) => {
  const parsed = parseLength(element.getAttribute(name));
  return parsed ? toUserUnits(element, parsed.number, parsed.type, direction)
    : 0;
};

// The path data of a basic shape or path; '' for none.
function pathDataOf(element) {
  const L = (name, direction) => length(element, name, direction);
  switch (tagOf(element)) {
    case 'path':
      return String(element.getAttribute('d') || '');
    case 'rect': {
      const [x, y, w, h] = [L('x', 'x'), L('y', 'y'), L('width', 'x'),
        L('height', 'y')];
      if (w <= 0 || h <= 0) return '';
      return `M${x},${y}H${x + w}V${y + h}H${x}Z`;
    }
    case 'circle': {
      const [cx, cy, r] = [L('cx', 'x'), L('cy', 'y'), L('r')];
      if (r <= 0) return '';
      return `M${cx + r},${cy}A${r},${r},0,0,1,${cx},${cy + r}` +
        `A${r},${r},0,0,1,${cx - r},${cy}A${r},${r},0,0,1,${cx},${cy - r}` +
        `A${r},${r},0,0,1,${cx + r},${cy}Z`;
    }
    case 'ellipse': {
      const [cx, cy, rx, ry] = [L('cx', 'x'), L('cy', 'y'), L('rx', 'x'),
        L('ry', 'y')];
      if (rx <= 0 || ry <= 0) return '';
      return `M${cx + rx},${cy}A${rx},${ry},0,0,1,${cx},${cy + ry}` +
        `A${rx},${ry},0,0,1,${cx - rx},${cy}` +
        `A${rx},${ry},0,0,1,${cx},${cy - ry}` +
        `A${rx},${ry},0,0,1,${cx + rx},${cy}Z`;
    }
    case 'line':
      return `M${L('x1', 'x')},${L('y1', 'y')}L${L('x2', 'x')},${L('y2', 'y')}`;
    case 'polyline':
    case 'polygon': {
      const points = pointsOf(element);
      if (!points.length) return '';
      return 'M' + points.map((p) => p.join(',')).join('L') +
        (tagOf(element) === 'polygon' ? 'Z' : '');
    }
    default:
      return '';
  }
}

function pathProperties(element) {
  const d = pathDataOf(element);
  if (!/[0-9]/.test(d)) return null;
  try {
    return new svgPathProperties(d);
  } catch {
    return null;
  }
}

// The font a text element draws with, as the canvas measurement takes it.
function fontOf(element) {
  const view = element.ownerDocument && element.ownerDocument.defaultView;
  const style = view && element.isConnected ? view.getComputedStyle(element)
    : null;
  const family = String((style && style.fontFamily) || 'sans-serif')
    .split(',')[0].trim().replace(/^["']|["']$/g, '') || 'sans-serif';
  const weight = style ? String(style.fontWeight) : '';
  const bold = weight === 'bold' || weight === 'bolder' ||
    Number(weight) >= 600;
  const italic = style ? /italic|oblique/.test(style.fontStyle) : false;
  return [fontSizeOf(element), family, bold, italic];
}

// [advance, ascent, descent] of `text` in `element`'s font.
function measure(element, text) {
  const font = fontOf(element);
  if (natives.measureText && text) {
    const m = natives.measureText(text, font);
    return [m[0], m[5], m[6]];
  }
  // Without the host's fonts, an average glyph of half the font size.
  return [text.length * font[0] * 0.5, font[0] * 0.8, font[0] * 0.2];
}

const textOf = (element) => String(element.textContent || '');

// The text box of a text or tspan element: from its x, y at the baseline,
// shifted by its text-anchor.
function textBox(element) {
  const text = textOf(element);
  const [width, ascent, descent] = measure(element, text);
  const first = (name, direction) => {
    const list = String(element.getAttribute(name) || '').trim()
      .split(/[\s,]+/)[0];
    const parsed = parseLength(list);
    return parsed ? toUserUnits(element, parsed.number, parsed.type, direction)
      : 0;
  };
  let x = first('x', 'x') + first('dx', 'x');
  const y = first('y', 'y') + first('dy', 'y');
  const view = element.ownerDocument && element.ownerDocument.defaultView;
  const style = view && element.isConnected ? view.getComputedStyle(element)
    : null;
  const anchor = (style && style.textAnchor) ||
    element.getAttribute('text-anchor');
  if (anchor === 'middle') x -= width / 2;
  else if (anchor === 'end') x -= width;
  return text ? [x, y - ascent, width, ascent + descent] : [x, y, 0, 0];
}

const kHidden = new Set(['defs', 'clippath', 'mask', 'pattern', 'marker',
  'symbol', 'lineargradient', 'radialgradient', 'stop', 'title', 'desc',
  'metadata', 'style', 'script', 'filter']);

// By the computed style (attributes, inline styles and the page's rules)
// where there is one.
const displayed = (element) => {
  const view = element.ownerDocument && element.ownerDocument.defaultView;
  if (view && element.isConnected) {
    return view.getComputedStyle(element).display !== 'none';
  }
  return element.getAttribute('display') !== 'none' &&
    !/(^|;)\s*display\s*:\s*none/.test(element.getAttribute('style') || '');
};

// [x, y, width, height] of `element`'s geometry in its own user units;
// null for no geometry (an empty group among boxes adds nothing).
function bboxOf(element, depth = 0) {
  const tag = tagOf(element);
  const L = (name, direction) => length(element, name, direction);
  switch (tag) {
    case 'rect':
      return [L('x', 'x'), L('y', 'y'), Math.max(0, L('width', 'x')),
        Math.max(0, L('height', 'y'))];
    case 'circle': {
      const r = Math.max(0, L('r'));
      return [L('cx', 'x') - r, L('cy', 'y') - r, 2 * r, 2 * r];
    }
    case 'ellipse': {
      const rx = Math.max(0, L('rx', 'x'));
      const ry = Math.max(0, L('ry', 'y'));
      return [L('cx', 'x') - rx, L('cy', 'y') - ry, 2 * rx, 2 * ry];
    }
    case 'image':
    case 'foreignobject':
      return [L('x', 'x'), L('y', 'y'), Math.max(0, L('width', 'x')),
        Math.max(0, L('height', 'y'))];
    case 'line':
    case 'polyline':
    case 'polygon':
    case 'path': {
      const d = pathDataOf(element);
      if (!/[0-9]/.test(d)) return [0, 0, 0, 0];
      try {
        const [x0, y0, x1, y1] = svgPathBbox(d);
        return [x0, y0, x1 - x0, y1 - y0];
      } catch {
        return [0, 0, 0, 0];
      }
    }
    case 'text':
    case 'tspan':
      return textBox(element);
    case 'use': {
      const target = useTarget(element);
      const inner = target && depth < 16 ? bboxOf(target, depth + 1) : null;
      if (!inner) return [0, 0, 0, 0];
      return mapBox(ownTransform(target), inner, L('x', 'x'), L('y', 'y'));
    }
    default: {
      // A container: the union of its children's boxes in its units.
      let union = null;
      for (const child of element.children) {
        if (!isSvg(child) || kHidden.has(tagOf(child)) || !displayed(child)) {
          continue;
        }
        const inner = bboxOf(child, depth + 1);
        if (!inner) continue;
        let box = mapBox(childMatrix(child), inner, 0, 0);
        if (!box) continue;
        union = union ? unite(union, box) : box;
      }
      return union;
    }
  }
}

// The matrix from a child's user units to its parent's: its transform,
// and for an inner svg its place and view box.
function childMatrix(child) {
  if (tagOf(child) === 'svg') {
    return new DOMMatrix().translateSelf(length(child, 'x', 'x'),
      length(child, 'y', 'y')).multiplySelf(viewBoxMatrix(child));
  }
  return ownTransform(child);
}

// The axis-aligned box around `box` moved by (dx, dy) and then `matrix`.
function mapBox(matrix, box, dx, dy) {
  const [x, y, w, h] = box;
  const corners = [[x, y], [x + w, y], [x, y + h], [x + w, y + h]]
    .map(([px, py]) => matrix.transformPoint({ x: px + dx, y: py + dy }));
  const xs = corners.map((p) => p.x);
  const ys = corners.map((p) => p.y);
  const left = Math.min(...xs);
  const top = Math.min(...ys);
  return [left, top, Math.max(...xs) - left, Math.max(...ys) - top];
}

function unite(a, b) {
  const left = Math.min(a[0], b[0]);
  const top = Math.min(a[1], b[1]);
  return [left, top, Math.max(a[0] + a[2], b[0] + b[2]) - left,
    Math.max(a[1] + a[3], b[1] + b[3]) - top];
}

function useTarget(use) {
  const href = use.getAttribute('href') ?? use.getAttributeNS?.(kXlink, 'href')
    ?? use.getAttribute('xlink:href');
  if (!href || href[0] !== '#' || !use.ownerDocument) return null;
  const target = use.ownerDocument.getElementById(href.slice(1));
  return target && isSvg(target) && !target.contains(use) ? target : null;
}

const rectOf = ([x, y, width, height]) => new DOMRect(x, y, width, height);

// ---------------------------------------------------------------------------
// Matrices to the nearest viewport and to the client area.

// The matrix from `element`'s user units to the client area; the nearest
// viewport's units when `toViewport`. Null for an element outside an
// svg drawing or an unconnected one.
function matrixOf(element, toViewport) {
  const m = new DOMMatrix();
  let node = element;
  while (node && isSvg(node)) {
    if (tagOf(node) === 'svg') {
      if (isOutermost(node)) {
        m.preMultiplySelf(viewBoxMatrix(node));
        if (toViewport) return m;
        if (!node.isConnected) return null;
        const box = boxOf(node);
        if (!box) return null;
        // Where the box shows: the document's and its scrolled
        // containers' offsets taken off.
        const client = Element.prototype.getBoundingClientRect.call(node);
        m.preMultiplySelf(new DOMMatrix().translateSelf(
          client.left + box[4], client.top + box[5]));
        return m;
      }
      m.preMultiplySelf(childMatrix(node));
      if (toViewport && node !== element) return m;
    } else {
      m.preMultiplySelf(ownTransform(node));
    }
    node = node.parentElement;
  }
  return toViewport ? m : null;
}

// ---------------------------------------------------------------------------
// The members.

const define = (prototype, members) => {
  for (const [name, member] of Object.entries(members)) {
    const descriptor = typeof member === 'function'
      ? { value: member, writable: true, configurable: true }
      : { ...member, configurable: true };
    Object.defineProperty(prototype, name, descriptor);
  }
};

const kCache = Symbol('animated values');
// One animated object per element and name, as `a.x === a.x` expects.
function cached(element, name, make) {
  const cache = element[kCache] || (element[kCache] = new Map());
  if (!cache.has(name)) cache.set(name, make());
  return cache.get(name);
}

const lengthMember = (name, direction) => ({
  get() {
    return cached(this, name, () =>
      new SVGAnimatedLength(new SVGLength(this, name, direction)));
  },
});

// The class attribute is the element's class list (as the library keeps
// it for every element), read and written past the animated className.
const classList = Object.getOwnPropertyDescriptor(Element.prototype,
  'className');

define(SVGElement.prototype, {
  getAttribute(name) {
    return name === 'class' ? classList.get.call(this)
      : Element.prototype.getAttribute.call(this, name);
  },
  setAttribute(name, value) {
    if (name === 'class') classList.set.call(this, value);
    else Element.prototype.setAttribute.call(this, name, value);
  },
  className: {
    get() {
      return cached(this, 'class', () => new SVGAnimatedString(
        () => classList.get.call(this),
        (value) => classList.set.call(this, value)));
    },
    set(value) { classList.set.call(this, String(value)); },
  },
  ownerSVGElement: {
    get() {
      for (let node = this.parentElement; node; node = node.parentElement) {
        if (isSvg(node) && tagOf(node) === 'svg') return node;
      }
      return null;
    },
    set() {},
  },
  viewportElement: {
    get() {
      for (let node = this.parentElement; node; node = node.parentElement) {
        if (isSvg(node) && ['svg', 'symbol'].includes(tagOf(node))) {
          return node;
        }
      }
      return null;
    },
  },
});

define(SVGGraphicsElement.prototype, {
  transform: {
    get() { return cached(this, 'transform', () => new SVGAnimatedTransformList(this)); },
  },
  getBBox() { return rectOf(bboxOf(this) || [0, 0, 0, 0]); },
  getCTM() { return matrixOf(this, true); },
  getScreenCTM() { return matrixOf(this, false); },
  // The client box: the geometry's box through the screen matrix.
  getBoundingClientRect() {
    if (tagOf(this) === 'svg' && isOutermost(this)) {
      return Element.prototype.getBoundingClientRect.call(this);
    }
    const m = this.isConnected ? matrixOf(this, false) : null;
    const box = bboxOf(this);
    if (!m || !box) return rectOf([0, 0, 0, 0]);
    return rectOf(mapBox(m, box, 0, 0));
  },
  getClientRects() {
    if (tagOf(this) === 'svg' && isOutermost(this)) {
      return Element.prototype.getClientRects.call(this);
    }
    return this.isConnected ? [this.getBoundingClientRect()] : [];
  },
});

define(SVGGeometryElement.prototype, {
  pathLength: {
    get() { return cached(this, 'pathLength', () => new SVGAnimatedNumber(this, 'pathLength', 0)); },
  },
  getTotalLength() {
    const path = pathProperties(this);
    return path ? path.getTotalLength() : 0;
  },
  getPointAtLength(distance) {
    const at = Number(distance);
    const path = pathProperties(this);
    if (!path) return new DOMPoint(0, 0);
    const total = path.getTotalLength();
    const p = path.getPointAtLength(Math.min(Math.max(Number.isFinite(at)
      ? at : 0, 0), total));
    return new DOMPoint(p.x, p.y);
  },
  isPointInFill(point) {
    const p = point || {};
    return pointInShape(this, Number(p.x), Number(p.y), 'fill');
  },
  isPointInStroke(point) {
    const p = point || {};
    return pointInShape(this, Number(p.x), Number(p.y), 'stroke');
  },
});

define(SVGTextContentElement.prototype, {
  getNumberOfChars() { return [...textOf(this)].length; },
  getComputedTextLength() { return measure(this, textOf(this))[0]; },
  getSubStringLength(start, count) {
    const chars = [...textOf(this)];
    const from = Number(start);
    if (!(from >= 0 && from <= chars.length)) {
      throw new DOMException(`The charnum provided (${start}) is greater ` +
        `than the maximum bound (${chars.length}).`, 'IndexSizeError');
    }
    const n = Math.max(0, Number(count));
    return measure(this, chars.slice(from, from + n).join(''))[0];
  },
});

const lengths = {
  SVGSVGElement: [['x', 'x'], ['y', 'y'], ['width', 'x'], ['height', 'y']],
  SVGRectElement: [['x', 'x'], ['y', 'y'], ['width', 'x'], ['height', 'y'],
    ['rx', 'x'], ['ry', 'y']],
  SVGImageElement: [['x', 'x'], ['y', 'y'], ['width', 'x'], ['height', 'y']],
  SVGForeignObjectElement: [['x', 'x'], ['y', 'y'], ['width', 'x'],
    ['height', 'y']],
  SVGUseElement: [['x', 'x'], ['y', 'y'], ['width', 'x'], ['height', 'y']],
  SVGCircleElement: [['cx', 'x'], ['cy', 'y'], ['r', '']],
  SVGEllipseElement: [['cx', 'x'], ['cy', 'y'], ['rx', 'x'], ['ry', 'y']],
  SVGLineElement: [['x1', 'x'], ['y1', 'y'], ['x2', 'x'], ['y2', 'y']],
  SVGLinearGradientElement: [['x1', 'x'], ['y1', 'y'], ['x2', 'x'],
    ['y2', 'y']],
  SVGRadialGradientElement: [['cx', 'x'], ['cy', 'y'], ['r', ''],
    ['fx', 'x'], ['fy', 'y']],
  SVGPatternElement: [['x', 'x'], ['y', 'y'], ['width', 'x'], ['height', 'y']],
  SVGMaskElement: [['x', 'x'], ['y', 'y'], ['width', 'x'], ['height', 'y']],
  SVGFilterElement: [['x', 'x'], ['y', 'y'], ['width', 'x'], ['height', 'y']],
};
for (const [name, list] of Object.entries(lengths)) {
  const members = {};
  for (const [attribute, direction] of list) {
    members[attribute] = lengthMember(attribute, direction);
  }
  define(classes[name].prototype, members);
}

const hrefMember = {
  get() {
    return cached(this, 'href', () => new SVGAnimatedString(
      () => this.getAttribute('href') ?? this.getAttribute('xlink:href') ?? '',
      (value) => this.setAttribute('href', value)));
  },
};
for (const name of ['SVGUseElement', 'SVGImageElement', 'SVGAElement',
  'SVGLinearGradientElement', 'SVGRadialGradientElement', 'SVGPatternElement',
  'SVGTextPathElement', 'SVGScriptElement']) {
  define(classes[name].prototype, { href: hrefMember });
}
for (const name of ['SVGPolylineElement', 'SVGPolygonElement']) {
  define(classes[name].prototype, {
    points: { get() { return cached(this, 'points', () => new SVGPointList(this)); } },
    animatedPoints: { get() { return cached(this, 'points', () => new SVGPointList(this)); } },
  });
}
define(classes.SVGStopElement.prototype, {
  offset: { get() { return cached(this, 'offset', () => new SVGAnimatedNumber(this, 'offset', 0)); } },
});

define(classes.SVGSVGElement.prototype, {
  viewBox: { get() { return cached(this, 'viewBox', () => new SVGAnimatedRect(this)); } },
  createSVGPoint() { return new DOMPoint(0, 0); },
  createSVGMatrix() { return new DOMMatrix(); },
  createSVGTransform() { return new SVGTransform(); },
  createSVGTransformFromMatrix(matrix) {
    const t = new SVGTransform();
    t.setMatrix(matrix);
    return t;
  },
  createSVGRect() { return rectOf([0, 0, 0, 0]); },
  createSVGNumber() { return { value: 0 }; },
  createSVGLength() {
    const holder = this.ownerDocument.createElementNS(kSvg, 'rect');
    return new SVGLength(holder, 'value', 'x');
  },
  createSVGAngle() { return { value: 0, unitType: 1 }; },
  getElementById(id) {
    for (const element of this.querySelectorAll('[id]')) {
      if (element.id === String(id)) return element;
    }
    return null;
  },
  // A still drawing: its clock stays at zero.
  getCurrentTime() { return 0; },
  setCurrentTime() {},
  pauseAnimations() {},
  unpauseAnimations() {},
  animationsPaused() { return false; },
  suspendRedraw() { return 0; },
  unsuspendRedraw() {},
  unsuspendRedrawAll() {},
  forceRedraw() {},
});

define(classes.SVGUseElement.prototype, {
  instanceRoot: { get() { return null; } },
});

// ---------------------------------------------------------------------------
// Hit testing: within a drawing the layout gives no boxes to, the last
// painted shape whose outline (text, images and uses: client box) holds
// the point.

function takesPointer(element) {
  const view = element.ownerDocument && element.ownerDocument.defaultView;
  if (!view || !element.isConnected) return true;
  const style = view.getComputedStyle(element);
  return style.pointerEvents !== 'none' && style.visibility !== 'hidden';
}

function drawingHit(svg, x, y) {
  let best = null;
  const visit = (node) => {
    for (const child of node.children) {
      if (!isSvg(child) || kHidden.has(tagOf(child)) || !displayed(child)) {
        continue;
      }
      if (child.getAttribute('pointer-events') === 'none' ||
          child.getAttribute('visibility') === 'hidden') {
        continue;
      }
      // A shape by its outline; text, images and uses by their boxes.
      if (child instanceof SVGGeometryElement) {
        if (shapeHit(child, x, y)) best = child;
      } else if ((child instanceof SVGTextContentElement ||
          ['image', 'use', 'foreignobject'].includes(tagOf(child))) &&
          takesPointer(child)) {
        const r = child.getBoundingClientRect();
        if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom &&
            (r.width > 0 || r.height > 0)) {
          best = child;
        }
      }
      if (!(child instanceof SVGGeometryElement)) visit(child);
    }
  };
  visit(svg);
  return best;
}

// Takes the layout's box and scroll queries, and makes its hit tests
// (elementFromPoint, the pointer's target) look into drawings.
export function connectSvgLayout(queries) {
  boxOf = queries.boxOf;
  scrollOffset = queries.scrollOffset;
  queries.setDrawingHit((hit, x, y) => {
    if (!isSvg(hit)) return hit;
    let svg = hit;
    while (svg.parentElement && isSvg(svg.parentElement)) {
      svg = svg.parentElement;
    }
    return drawingHit(svg, x, y) || svg;
  });
}

export const svgInterfaces = [
  ['SVGGraphicsElement', SVGGraphicsElement, 0],
  ['SVGGeometryElement', SVGGeometryElement, 0],
  ['SVGTextContentElement', SVGTextContentElement, 0],
  ['SVGTextPositioningElement', SVGTextPositioningElement, 0],
  ['SVGGradientElement', SVGGradientElement, 0],
  ...Object.keys(made).map((name) => [name, classes[name], 0]),
  ['SVGLength', SVGLength, 0],
  ['SVGAnimatedLength', SVGAnimatedLength, 0],
  ['SVGAnimatedNumber', SVGAnimatedNumber, 0],
  ['SVGAnimatedString', SVGAnimatedString, 0],
  ['SVGRect', SVGRect, 0],
  ['SVGAnimatedRect', SVGAnimatedRect, 0],
  ['SVGTransform', SVGTransform, 0],
  ['SVGTransformList', SVGTransformList, 0],
  ['SVGAnimatedTransformList', SVGAnimatedTransformList, 0],
  ['SVGPointList', SVGPointList, 0],
];
