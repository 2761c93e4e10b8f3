#include "platform/blink/renderer/canvas_2d.h"

#include <v8-exception.h>
#include <v8-object.h>

#include <vector>

#include "platform/blink/renderer/canvas_2d_natives.h"
#include "platform/blink/renderer/page_script_class.h"

namespace blink {
namespace {

// Runs once in each world, as a function of the natives. The context
// keeps the drawing state and the current transform; every shape reaches
// the surface as a path already transformed.
constexpr char kCanvasSource[] = R"((function(native) {
  'use strict';
  const global = globalThis;
  const Canvas = global.HTMLCanvasElement;
  if (typeof Canvas !== 'function') return {};
  const domException = (message, name) =>
    new global.DOMException(message, name);

  // ---- Colours: [r, g, b, a] with a in 0..1; null for what does not parse.

  const kNamed = {
    black: '000000', white: 'ffffff', red: 'ff0000', lime: '00ff00',
    green: '008000', blue: '0000ff', yellow: 'ffff00', cyan: '00ffff',
    aqua: '00ffff', magenta: 'ff00ff', fuchsia: 'ff00ff', gray: '808080',
    grey: '808080', silver: 'c0c0c0', maroon: '800000', olive: '808000',
    navy: '000080', purple: '800080', teal: '008080', orange: 'ffa500',
    pink: 'ffc0cb', brown: 'a52a2a', gold: 'ffd700', indigo: '4b0082',
    violet: 'ee82ee', coral: 'ff7f50', salmon: 'fa8072', tomato: 'ff6347',
    steelblue: '4682b4', skyblue: '87ceeb', darkgray: 'a9a9a9',
    lightgray: 'd3d3d3', darkgrey: 'a9a9a9', lightgrey: 'd3d3d3',
    crimson: 'dc143c', orchid: 'da70d6', khaki: 'f0e68c', beige: 'f5f5dc',
  };
  function parseColor(text) {
    const value = String(text).trim().toLowerCase();
    if (value === 'transparent') return [0, 0, 0, 0];
    let hex = kNamed[value];
    if (!hex && /^#([0-9a-f]{3,4}|[0-9a-f]{6}|[0-9a-f]{8})$/.test(value)) {
      hex = value.slice(1);
      if (hex.length <= 4) hex = [...hex].map((c) => c + c).join('');
    }
    if (hex) {
      const n = (i) => parseInt(hex.slice(i, i + 2), 16);
      return [n(0), n(2), n(4), hex.length === 8 ? n(6) / 255 : 1];
    }
    const match = /^rgba?\(([^)]*)\)$/.exec(value);
    if (!match) return null;
    const parts = match[1].split(/\s*[,/]\s*|\s+/).filter(Boolean);
    if (parts.length !== 3 && parts.length !== 4) return null;
    const channel = (part) => (part.endsWith('%')
      ? parseFloat(part) * 2.55 : parseFloat(part));
    const rgb = parts.slice(0, 3).map(channel);
    let alpha = parts.length === 4 ? (parts[3].endsWith('%')
      ? parseFloat(parts[3]) / 100 : parseFloat(parts[3])) : 1;
    if ([...rgb, alpha].some(Number.isNaN)) return null;
    const clamp = (v, max) => Math.min(max, Math.max(0, v));
    return [...rgb.map((v) => Math.round(clamp(v, 255))), clamp(alpha, 1)];
  }
  function serialize([r, g, b, a]) {
    if (a === 1) {
      return '#' + [r, g, b].map((v) => v.toString(16).padStart(2, '0')).join('');
    }
    return `rgba(${r}, ${g}, ${b}, ${a})`;
  }
  const argb = ([r, g, b, a], alpha) =>
    ((Math.round(a * alpha * 255) << 24) | (r << 16) | (g << 8) | b) >>> 0;

  // ---- Paths, as flat lists of (verb, x, y, x1, y1, x2, y2).

  const kMove = 0; const kLine = 1; const kCubic = 2; const kClose = 3;
  const path = Symbol('path');
  class Path2D {
    constructor(other) {
      this[path] = { ops: [], start: null, last: null };
      if (other instanceof Path2D) {
        this[path].ops = [...other[path].ops];
        this[path].start = other[path].start;
        this[path].last = other[path].last;
      }
    }
    addPath(other) {
      if (other instanceof Path2D) this[path].ops.push(...other[path].ops);
    }
  }
  // The path operations, over a point transform `map` ([x, y] -> [x, y]).
  function pathMethods(get, map) {
    const push = (verb, x, y, x1 = 0, y1 = 0, x2 = 0, y2 = 0) =>
      get().ops.push(verb, x, y, x1, y1, x2, y2);
    const finite = (...values) => values.every(Number.isFinite);
    function ensure(x, y) {
      if (!get().last) methods.moveTo(x, y);
    }
    const methods = {
      moveTo(x, y) {
        if (!finite(x, y)) return;
        const [tx, ty] = map(+x, +y);
        push(kMove, tx, ty);
        get().start = [+x, +y];
        get().last = [+x, +y];
      },
      lineTo(x, y) {
        if (!finite(x, y)) return;
        if (!get().last) return methods.moveTo(x, y);
        const [tx, ty] = map(+x, +y);
        push(kLine, tx, ty);
        get().last = [+x, +y];
      },
      bezierCurveTo(x1, y1, x2, y2, x, y) {
        if (!finite(x1, y1, x2, y2, x, y)) return;
        ensure(x1, y1);
        const [a, b] = map(+x1, +y1);
        const [c, d] = map(+x2, +y2);
        const [e, f] = map(+x, +y);
        push(kCubic, e, f, a, b, c, d);
        get().last = [+x, +y];
      },
      quadraticCurveTo(cx, cy, x, y) {
        if (!finite(cx, cy, x, y)) return;
        ensure(cx, cy);
        const [x0, y0] = get().last;
        methods.bezierCurveTo(x0 + 2 / 3 * (cx - x0), y0 + 2 / 3 * (cy - y0),
          x + 2 / 3 * (cx - x), y + 2 / 3 * (cy - y), x, y);
      },
      closePath() {
        if (!get().last) return;
        push(kClose, 0, 0);
        get().last = get().start;
      },
      rect(x, y, w, h) {
        if (!finite(x, y, w, h)) return;
        methods.moveTo(x, y);
        methods.lineTo(+x + +w, y);
        methods.lineTo(+x + +w, +y + +h);
        methods.lineTo(x, +y + +h);
        methods.closePath();
      },
      ellipse(x, y, rx, ry, rotation, start, end, anticlockwise = false) {
        if (!finite(x, y, rx, ry, rotation, start, end)) return;
        if (rx < 0 || ry < 0) {
          throw domException('The radius provided is negative.', 'IndexSizeError');
        }
        let sweep = end - start;
        const full = 2 * Math.PI;
        if (!anticlockwise && sweep >= full) sweep = full;
        else if (anticlockwise && sweep <= -full) sweep = -full;
        else {
          sweep = ((sweep % full) + full) % full;
          if (anticlockwise && sweep !== 0) sweep -= full;
        }
        const cos = Math.cos(rotation); const sin = Math.sin(rotation);
        const at = (angle) => {
          const px = rx * Math.cos(angle); const py = ry * Math.sin(angle);
          return [x + px * cos - py * sin, y + px * sin + py * cos];
        };
        const [sx, sy] = at(start);
        if (get().last) methods.lineTo(sx, sy);
        else methods.moveTo(sx, sy);
        // Quarter turns at most, each a cubic.
        const pieces = Math.max(1, Math.ceil(Math.abs(sweep) / (Math.PI / 2)));
        const step = sweep / pieces;
        const k = 4 / 3 * Math.tan(step / 4);
        for (let i = 0; i < pieces; i++) {
          const a0 = start + i * step; const a1 = a0 + step;
          const d0 = [-rx * Math.sin(a0), ry * Math.cos(a0)];
          const d1 = [-rx * Math.sin(a1), ry * Math.cos(a1)];
          const rot = ([dx, dy]) => [dx * cos - dy * sin, dx * sin + dy * cos];
          const [p0x, p0y] = at(a0); const [p1x, p1y] = at(a1);
          const [t0x, t0y] = rot(d0); const [t1x, t1y] = rot(d1);
          methods.bezierCurveTo(p0x + k * t0x, p0y + k * t0y,
            p1x - k * t1x, p1y - k * t1y, p1x, p1y);
        }
      },
      arc(x, y, radius, start, end, anticlockwise = false) {
        methods.ellipse(x, y, radius, radius, 0, start, end, anticlockwise);
      },
      roundRect(x, y, w, h, radii = 0) {
        const r = Math.max(0, Math.min(Number(Array.isArray(radii) ? radii[0] : radii) || 0,
          Math.abs(w) / 2, Math.abs(h) / 2));
        methods.moveTo(x + r, y);
        methods.lineTo(x + w - r, y);
        methods.arc(x + w - r, y + r, r, -Math.PI / 2, 0);
        methods.lineTo(x + w, y + h - r);
        methods.arc(x + w - r, y + h - r, r, 0, Math.PI / 2);
        methods.lineTo(x + r, y + h);
        methods.arc(x + r, y + h - r, r, Math.PI / 2, Math.PI);
        methods.lineTo(x, y + r);
        methods.arc(x + r, y + r, r, Math.PI, 1.5 * Math.PI);
        methods.closePath();
      },
    };
    return methods;
  }
  // Path2D's own: untransformed, transformed when drawn.
  for (const name of Object.keys(pathMethods(() => null, (x, y) => [x, y]))) {
    Object.defineProperty(Path2D.prototype, name, {
      value(...args) {
        return pathMethods(() => this[path], (x, y) => [x, y])[name](...args);
      },
      writable: true, configurable: true, enumerable: true,
    });
  }
  const mapOps = (ops, m) => {
    const out = ops.slice();
    for (let i = 0; i < out.length; i += 7) {
      for (const at of [1, 3, 5]) {
        const x = out[i + at]; const y = out[i + at + 1];
        out[i + at] = m[0] * x + m[2] * y + m[4];
        out[i + at + 1] = m[1] * x + m[3] * y + m[5];
      }
    }
    return out;
  };

  // ---- ImageData

  class ImageData {
    #width; #height; #data;
    constructor(a, b, c) {
      if (a instanceof Uint8ClampedArray) {
        const width = b >>> 0;
        if (!width || a.length % (4 * width) !== 0 || a.length === 0) {
          throw domException('The input data length is not a multiple of ' +
            '(4 * width).', 'IndexSizeError');
        }
        const height = a.length / 4 / width;
        if (c !== undefined && c >>> 0 !== height) {
          throw domException('The input data length is not equal to ' +
            '(4 * width * height).', 'IndexSizeError');
        }
        this.#width = width; this.#height = height; this.#data = a;
        return;
      }
      const width = Number(a) >>> 0; const height = Number(b) >>> 0;
      if (!width || !height) {
        throw domException('The source width is 0.', 'IndexSizeError');
      }
      this.#width = width; this.#height = height;
      this.#data = new Uint8ClampedArray(width * height * 4);
    }
    get width() { return this.#width; }
    get height() { return this.#height; }
    get data() { return this.#data; }
    get colorSpace() { return 'srgb'; }
  }

  // ---- The context

  const contexts = new WeakMap();  // canvas -> context
  const sizeOf = (canvas, name, fallback) => {
    const value = canvas.getAttribute(name);
    const n = value === null ? NaN : parseInt(value, 10);
    return n >= 0 ? n : fallback;
  };
  const canvasSize = (canvas) =>
    [sizeOf(canvas, 'width', 300), sizeOf(canvas, 'height', 150)];

  const kDefaults = () => ({
    fill: [0, 0, 0, 1], stroke: [0, 0, 0, 1], lineWidth: 1, alpha: 1,
    font: '10px sans-serif', fontSize: 10, textAlign: 'start',
    textBaseline: 'alphabetic', lineCap: 'butt', lineJoin: 'miter',
    miterLimit: 10, composite: 'source-over', matrix: [1, 0, 0, 1, 0, 0],
    lineDash: [],
  });

  class CanvasRenderingContext2D {
    #canvas; #surface; #size; #state = kDefaults(); #stack = [];
    #path = { ops: [], start: null, last: null };
    #methods;
    constructor(canvas) {
      this.#canvas = canvas;
      this.#size = canvasSize(canvas);
      this.#surface = native.create(...this.#size);
      this.#methods = pathMethods(() => this.#path, (x, y) => {
        const m = this.#state.matrix;
        return [m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]];
      });
    }
    // The surface, made again when the canvas's size changed.
    [Symbol.for('surface')]() { return this.#live(); }
    #live() {
      const size = canvasSize(this.#canvas);
      if (size[0] !== this.#size[0] || size[1] !== this.#size[1]) {
        this.#size = size;
        native.resize(this.#surface, ...size);
        this.#state = kDefaults();
        this.#stack = [];
      }
      return this.#surface;
    }
    get canvas() { return this.#canvas; }
    getContextAttributes() {
      return { alpha: true, colorSpace: 'srgb', desynchronized: false,
        willReadFrequently: false };
    }

    get fillStyle() { return serialize(this.#state.fill); }
    set fillStyle(value) {
      const color = parseColor(value);
      if (color) this.#state.fill = color;
    }
    get strokeStyle() { return serialize(this.#state.stroke); }
    set strokeStyle(value) {
      const color = parseColor(value);
      if (color) this.#state.stroke = color;
    }
    get lineWidth() { return this.#state.lineWidth; }
    set lineWidth(value) {
      const n = Number(value);
      if (n > 0 && Number.isFinite(n)) this.#state.lineWidth = n;
    }
    get globalAlpha() { return this.#state.alpha; }
    set globalAlpha(value) {
      const n = Number(value);
      if (n >= 0 && n <= 1) this.#state.alpha = n;
    }
    get font() { return this.#state.font; }
    set font(value) {
      const match = /(\d+(?:\.\d+)?)(px|pt)/.exec(String(value));
      if (!match) return;
      this.#state.font = String(value);
      this.#state.fontSize = Number(match[1]) * (match[2] === 'pt' ? 4 / 3 : 1);
    }
    get globalCompositeOperation() { return this.#state.composite; }
    set globalCompositeOperation(value) {
      if (value === 'source-over') this.#state.composite = value;
    }
    getLineDash() { return [...this.#state.lineDash]; }
    get textAlign() { return this.#state.textAlign; }
    set textAlign(value) {
      if (['start', 'end', 'left', 'right', 'center'].includes(value)) {
        this.#state.textAlign = value;
      }
    }
    get textBaseline() { return this.#state.textBaseline; }
    set textBaseline(value) {
      if (['top', 'hanging', 'middle', 'alphabetic', 'ideographic',
        'bottom'].includes(value)) {
        this.#state.textBaseline = value;
      }
    }
    get lineCap() { return this.#state.lineCap; }
    set lineCap(value) {
      if (['butt', 'round', 'square'].includes(value)) this.#state.lineCap = value;
    }
    get lineJoin() { return this.#state.lineJoin; }
    set lineJoin(value) {
      if (['round', 'bevel', 'miter'].includes(value)) this.#state.lineJoin = value;
    }
    get miterLimit() { return this.#state.miterLimit; }
    set miterLimit(value) {
      const n = Number(value);
      if (n > 0 && Number.isFinite(n)) this.#state.miterLimit = n;
    }
    setLineDash(segments) { this.#state.lineDash = [...segments].map(Number); }

    save() {
      this.#stack.push({ ...this.#state, matrix: [...this.#state.matrix] });
      native.save(this.#live());
    }
    restore() {
      if (!this.#stack.length) return;
      this.#state = this.#stack.pop();
      native.restore(this.#live());
    }
    reset() {
      native.resize(this.#surface, ...this.#size);
      this.#state = kDefaults();
      this.#stack = [];
      this.beginPath();
    }

    // Transforms.
    setTransform(a = 1, b = 0, c = 0, d = 1, e = 0, f = 0) {
      if (typeof a === 'object' && a !== null) {
        ({ a = 1, b = 0, c = 0, d = 1, e = 0, f = 0 } = a);
      }
      const m = [a, b, c, d, e, f].map(Number);
      if (m.every(Number.isFinite)) this.#state.matrix = m;
    }
    resetTransform() { this.#state.matrix = [1, 0, 0, 1, 0, 0]; }
    getTransform() {
      const [a, b, c, d, e, f] = this.#state.matrix;
      return { a, b, c, d, e, f, is2D: true,
        isIdentity: a === 1 && b === 0 && c === 0 && d === 1 && e === 0 && f === 0 };
    }
    transform(a, b, c, d, e, f) {
      const n = [a, b, c, d, e, f].map(Number);
      if (!n.every(Number.isFinite)) return;
      const m = this.#state.matrix;
      this.#state.matrix = [
        m[0] * n[0] + m[2] * n[1], m[1] * n[0] + m[3] * n[1],
        m[0] * n[2] + m[2] * n[3], m[1] * n[2] + m[3] * n[3],
        m[0] * n[4] + m[2] * n[5] + m[4], m[1] * n[4] + m[3] * n[5] + m[5],
      ];
    }
    translate(x, y) { this.transform(1, 0, 0, 1, x, y); }
    scale(x, y) { this.transform(x, 0, 0, y, 0, 0); }
    rotate(angle) {
      const cos = Math.cos(angle); const sin = Math.sin(angle);
      this.transform(cos, sin, -sin, cos, 0, 0);
    }

    // The current path.
    beginPath() { this.#path = { ops: [], start: null, last: null }; }
    moveTo(x, y) { this.#methods.moveTo(x, y); }
    lineTo(x, y) { this.#methods.lineTo(x, y); }
    bezierCurveTo(...args) { this.#methods.bezierCurveTo(...args); }
    quadraticCurveTo(...args) { this.#methods.quadraticCurveTo(...args); }
    arc(...args) { this.#methods.arc(...args); }
    ellipse(...args) { this.#methods.ellipse(...args); }
    rect(...args) { this.#methods.rect(...args); }
    roundRect(...args) { this.#methods.roundRect(...args); }
    closePath() { this.#methods.closePath(); }

    #opsOf(given) {
      if (given instanceof Path2D) {
        return new Float64Array(mapOps(given[path].ops, this.#state.matrix));
      }
      return new Float64Array(this.#path.ops);
    }
    #rectOps(x, y, w, h) {
      const shape = { ops: [], start: null, last: null };
      const m = this.#state.matrix;
      pathMethods(() => shape, (px, py) =>
        [m[0] * px + m[2] * py + m[4], m[1] * px + m[3] * py + m[5]])
        .rect(x, y, w, h);
      return new Float64Array(shape.ops);
    }
    #lineWidth() {
      const m = this.#state.matrix;
      return this.#state.lineWidth * Math.sqrt(Math.abs(m[0] * m[3] - m[1] * m[2]));
    }
    fill(given) {
      native.draw(this.#live(), this.#opsOf(given),
        argb(this.#state.fill, this.#state.alpha), 0, false);
    }
    stroke(given) {
      native.draw(this.#live(), this.#opsOf(given),
        argb(this.#state.stroke, this.#state.alpha), this.#lineWidth(), false);
    }
    clip(given) {
      native.clip(this.#live(), this.#opsOf(given instanceof Path2D ? given
        : undefined));
    }
    fillRect(x, y, w, h) {
      native.draw(this.#live(), this.#rectOps(x, y, w, h),
        argb(this.#state.fill, this.#state.alpha), 0, false);
    }
    strokeRect(x, y, w, h) {
      native.draw(this.#live(), this.#rectOps(x, y, w, h),
        argb(this.#state.stroke, this.#state.alpha), this.#lineWidth(), false);
    }
    clearRect(x, y, w, h) {
      native.draw(this.#live(), this.#rectOps(x, y, w, h), 0xff000000, 0, true);
    }

    // Text, at the transformed origin and the font's pixel size.
    measureText(text) {
      const [width, ascent, descent] =
        native.measure(String(text), this.#state.fontSize);
      return { width, actualBoundingBoxAscent: ascent,
        actualBoundingBoxDescent: descent, actualBoundingBoxLeft: 0,
        actualBoundingBoxRight: width,
        fontBoundingBoxAscent: this.#state.fontSize * 0.8,
        fontBoundingBoxDescent: this.#state.fontSize * 0.2 };
    }
    #text(text, x, y, color) {
      text = String(text);
      const size = this.#state.fontSize;
      const metrics = this.measureText(text);
      const align = this.#state.textAlign;
      if (align === 'center') x -= metrics.width / 2;
      else if (align === 'right' || align === 'end') x -= metrics.width;
      const baseline = this.#state.textBaseline;
      if (baseline === 'top' || baseline === 'hanging') y += size * 0.8;
      else if (baseline === 'middle') y += size * 0.3;
      else if (baseline === 'bottom' || baseline === 'ideographic') y -= size * 0.2;
      const m = this.#state.matrix;
      native.text(this.#live(), text, m[0] * x + m[2] * y + m[4],
        m[1] * x + m[3] * y + m[5], size, argb(color, this.#state.alpha));
    }
    fillText(text, x, y) { this.#text(text, +x, +y, this.#state.fill); }
    strokeText(text, x, y) { this.#text(text, +x, +y, this.#state.stroke); }

    // Pixels.
    createImageData(a, b) {
      if (a instanceof ImageData) return new ImageData(a.width, a.height);
      return new ImageData(Math.abs(a), Math.abs(b));
    }
    getImageData(x, y, w, h) {
      if (!w || !h) {
        throw domException('The source width is 0.', 'IndexSizeError');
      }
      if (w < 0) { x += w; w = -w; }
      if (h < 0) { y += h; h = -h; }
      const bytes = native.getImage(this.#live(), Math.floor(x), Math.floor(y),
        Math.ceil(w), Math.ceil(h));
      if (!bytes) throw domException('Out of memory.', 'IndexSizeError');
      return new ImageData(new Uint8ClampedArray(bytes), Math.ceil(w));
    }
    putImageData(image, dx, dy) {
      if (!(image instanceof ImageData)) {
        throw new TypeError("Failed to execute 'putImageData' on " +
          "'CanvasRenderingContext2D': parameter 1 is not of type 'ImageData'.");
      }
      native.putImage(this.#live(), image.data, image.width, image.height,
        Math.floor(dx), Math.floor(dy));
    }
    drawImage(source, dx, dy) {
      // Another canvas, at its own size; other sources wait.
      const context = contexts.get(source);
      if (!context) return;
      const [width, height] = canvasSize(source);
      if (!width || !height) return;
      const bytes = native.getImage(context[Symbol.for('surface')](), 0, 0,
        width, height);
      const m = this.#state.matrix;
      if (bytes) {
        native.putImage(this.#live(), new Uint8ClampedArray(bytes), width,
          height, Math.floor(m[0] * dx + m[2] * dy + m[4]),
          Math.floor(m[1] * dx + m[3] * dy + m[5]));
      }
    }
  }
  const kOther = { lineDashOffset: 0, shadowBlur: 0,
    shadowColor: 'rgba(0, 0, 0, 0)', shadowOffsetX: 0, shadowOffsetY: 0,
    imageSmoothingEnabled: true, direction: 'ltr' };
  for (const [name, initial] of Object.entries(kOther)) {
    const values = new WeakMap();
    Object.defineProperty(CanvasRenderingContext2D.prototype, name, {
      get() { return values.has(this) ? values.get(this) : initial; },
      set(value) { values.set(this, value); },
      configurable: true, enumerable: true,
    });
  }

  for (const made of [CanvasRenderingContext2D, ImageData, Path2D]) {
    Object.defineProperty(made.prototype, Symbol.toStringTag,
      { value: made.name, configurable: true });
  }
  const guard = function CanvasRenderingContext2D() {
    throw new TypeError('Illegal constructor');
  };
  guard.prototype = CanvasRenderingContext2D.prototype;
  Object.defineProperty(CanvasRenderingContext2D.prototype, 'constructor',
    { value: guard, writable: true, configurable: true });

  function contextOf(canvas) {
    let context = contexts.get(canvas);
    if (!context) {
      context = new CanvasRenderingContext2D(canvas);
      contexts.set(canvas, context);
    }
    return context;
  }
  const define = (name, descriptor) => Object.defineProperty(Canvas.prototype,
    name, { configurable: true, enumerable: true, ...descriptor });
  define('getContext', { writable: true, value: function getContext(type) {
    if (arguments.length < 1) {
      throw new TypeError("Failed to execute 'getContext' on " +
        "'HTMLCanvasElement': 1 argument required, but only 0 present.");
    }
    return String(type) === '2d' ? contextOf(this) : null;
  } });
  for (const [name, fallback] of [['width', 300], ['height', 150]]) {
    define(name, {
      get() { return sizeOf(this, name, fallback); },
      set(value) { this.setAttribute(name, String(Number(value) >>> 0)); },
    });
  }
  function pngOf(canvas) {
    const context = contexts.get(canvas);
    const surface = context ? context[Symbol.for('surface')]()
      : native.create(...canvasSize(canvas));
    return native.png(surface);
  }
  define('toDataURL', { writable: true, value: function toDataURL() {
    const png = pngOf(this);
    if (!png) return 'data:,';
    let text = '';
    const bytes = new Uint8Array(png);
    for (let i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    }
    return 'data:image/png;base64,' + global.btoa(text);
  } });
  define('toBlob', { writable: true, value: function toBlob(callback) {
    if (typeof callback !== 'function') {
      throw new TypeError("Failed to execute 'toBlob' on " +
        "'HTMLCanvasElement': The callback provided as parameter 1 is not a function.");
    }
    const png = pngOf(this);
    global.setTimeout(() => callback(png
      ? new global.Blob([png], { type: 'image/png' }) : null), 0);
  } });
  return { CanvasRenderingContext2D: guard, ImageData, Path2D };
}))";

}  // namespace

void InstallCanvas2d(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate);
  const std::vector<NativeMethod> methods = Canvas2dNatives();
  v8::Local<v8::Value> made;
  if (!MakePageScriptClass(context, nullptr, methods, kCanvasSource)
           .ToLocal(&made) ||
      !made->IsObject()) {
    return;
  }
  v8::Local<v8::Object> global = context->Global();
  for (const char* name : {"CanvasRenderingContext2D", "ImageData", "Path2D"}) {
    v8::Local<v8::String> key =
        v8::String::NewFromUtf8(isolate, name).ToLocalChecked();
    v8::Local<v8::Value> value;
    if (global->HasOwnProperty(context, key).FromMaybe(true) ||
        !made.As<v8::Object>()->Get(context, key).ToLocal(&value) ||
        value->IsUndefined()) {
      continue;
    }
    global->DefineOwnProperty(context, key, value, v8::DontEnum)
        .FromMaybe(false);
  }
}

}  // namespace blink
