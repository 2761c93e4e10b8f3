/*
 * Gives a world its 2D canvas classes by running one script over a set of native drawing functions
 * and putting the names it answers on the global. The script does the work of the interface: it
 * parses colours and fonts, keeps the drawing state and the save stack, and builds paths. The
 * natives get finished shapes, a style and a packed copy of the state to paint on a surface. A
 * canvas has one context, found again through a weak map, and the context owns one surface that
 * follows the canvas's size. Workers run the same script but get no canvas element methods.
 */
#include "platform/blink/renderer/canvas_2d.h"

#include <v8-exception.h>
#include <v8-object.h>

#include <vector>

#include "platform/blink/renderer/canvas_2d_natives.h"
#include "platform/blink/renderer/page_script_class.h"
#include "platform/blink/renderer/page_script_class_sources.h"

namespace blink {
namespace {

// Runs once in each world, as a function of the natives. The context
// keeps the drawing state and the current transform; every shape reaches
// the surface as a path already transformed.
constexpr char kCanvasSource[] = R"js((function(native) {
  'use strict';
  const global = globalThis;
  // No canvas elements in a worker: offscreen canvases and bitmaps only.
  const Canvas = typeof global.HTMLCanvasElement === 'function'
    ? global.HTMLCanvasElement : null;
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
    const hsl = /^hsla?\(([^)]*)\)$/.exec(value);
    if (hsl) return parseHsl(hsl[1]);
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
  function parseHsl(body) {
    const parts = body.split(/\s*[,/]\s*|\s+/).filter(Boolean);
    if (parts.length !== 3 && parts.length !== 4) return null;
    let hue = parseFloat(parts[0]);
    if (/turn$/.test(parts[0])) hue *= 360;
    else if (/rad$/.test(parts[0])) hue *= 180 / Math.PI;
    const s = parseFloat(parts[1]) / 100; const l = parseFloat(parts[2]) / 100;
    let alpha = parts.length === 4 ? (parts[3].endsWith('%')
      ? parseFloat(parts[3]) / 100 : parseFloat(parts[3])) : 1;
    if ([hue, s, l, alpha].some(Number.isNaN)) return null;
    const clamp = (v) => Math.min(1, Math.max(0, v));
    const sat = clamp(s); const light = clamp(l);
    hue = ((hue % 360) + 360) % 360;
    const k = (n) => (n + hue / 30) % 12;
    const a = sat * Math.min(light, 1 - light);
    const f = (n) => light - a * Math.max(-1, Math.min(k(n) - 3, 9 - k(n), 1));
    return [f(0), f(8), f(4)].map((v) => Math.round(v * 255))
      .concat(clamp(alpha));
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
        if (!finite(x, y, w, h)) return;
        const list = (typeof radii === 'object' && radii !== null &&
          typeof radii[Symbol.iterator] === 'function') ? [...radii] : [radii];
        if (list.length < 1 || list.length > 4) {
          throw new RangeError("Failed to execute 'roundRect': " +
            `${list.length} radii provided. Between one and four radii are necessary.`);
        }
        const corner = (r) => {
          const [rx, ry] = typeof r === 'object' && r !== null
            ? [Number(r.x ?? 0), Number(r.y ?? 0)] : [Number(r), Number(r)];
          if (!finite(rx, ry)) return null;
          if (rx < 0 || ry < 0) {
            throw new RangeError("Failed to execute 'roundRect': " +
              'A radius provided is negative.');
          }
          return [rx, ry];
        };
        const c = list.map(corner);
        if (c.includes(null)) return;
        const [tl, tr, br, bl] = c.length === 1 ? [c[0], c[0], c[0], c[0]]
          : c.length === 2 ? [c[0], c[1], c[0], c[1]]
          : c.length === 3 ? [c[0], c[1], c[2], c[1]] : c;
        x = +x; y = +y; w = +w; h = +h;
        // Corners that do not fit shrink together.
        const aw = Math.abs(w); const ah = Math.abs(h);
        const scale = Math.min(1, aw / (tl[0] + tr[0]) || 1,
          aw / (bl[0] + br[0]) || 1, ah / (tl[1] + bl[1]) || 1,
          ah / (tr[1] + br[1]) || 1);
        const r = [tl, tr, br, bl].map(([a, b]) => [a * scale, b * scale]);
        const sx = Math.sign(w) || 1; const sy = Math.sign(h) || 1;
        const q = Math.PI / 2;
        methods.moveTo(x + sx * r[0][0], y);
        methods.lineTo(x + w - sx * r[1][0], y);
        if (r[1][0] && r[1][1]) methods.ellipse(x + w - sx * r[1][0], y + sy * r[1][1], r[1][0], r[1][1], 0, -q, 0);
        methods.lineTo(x + w, y + h - sy * r[2][1]);
        if (r[2][0] && r[2][1]) methods.ellipse(x + w - sx * r[2][0], y + h - sy * r[2][1], r[2][0], r[2][1], 0, 0, q);
        methods.lineTo(x + sx * r[3][0], y + h);
        if (r[3][0] && r[3][1]) methods.ellipse(x + sx * r[3][0], y + h - sy * r[3][1], r[3][0], r[3][1], 0, q, 2 * q);
        methods.lineTo(x, y + sy * r[0][1]);
        if (r[0][0] && r[0][1]) methods.ellipse(x + sx * r[0][0], y + sy * r[0][1], r[0][0], r[0][1], 0, 2 * q, 3 * q);
        methods.closePath();
        methods.moveTo(x, y);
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

  const finiteArgs = (name, owner, values) => {
    for (const value of values) {
      if (!Number.isFinite(Number(value))) {
        throw new TypeError(`Failed to execute '${name}' on '${owner}': ` +
          'The provided double value is non-finite.');
      }
    }
    return values.map(Number);
  };

  // ---- Gradients and patterns

  const kGradient = Symbol('gradient');
  class CanvasGradient {
    constructor(key, kind, numbers) {
      if (key !== kGradient) throw new TypeError('Illegal constructor');
      this[kGradient] = { kind, numbers, stops: [] };
    }
    addColorStop(offset, color) {
      [offset] = finiteArgs('addColorStop', 'CanvasGradient', [offset]);
      if (offset < 0 || offset > 1) {
        throw domException(`The provided value (${offset}) is outside the ` +
          'range (0.0, 1.0).', 'IndexSizeError');
      }
      const parsed = parseColor(color);
      if (!parsed) {
        throw domException(`The value provided ('${color}') could not be ` +
          'parsed as a color.', 'SyntaxError');
      }
      const { stops } = this[kGradient];
      stops.push([offset, ...parsed]);
      // Stops of one offset keep the order they came in.
      stops.sort((x, y) => x[0] - y[0]);
    }
  }
  const gradientStyle = (gradient) => {
    const { kind, numbers, stops } = gradient[kGradient];
    return [kind, ...numbers, new Float64Array(stops.flat())];
  };

  const kPattern = Symbol('pattern');
  const kRepetitions = ['repeat', 'repeat-x', 'repeat-y', 'no-repeat'];
  class CanvasPattern {
    constructor(key, surface, repetition) {
      if (key !== kPattern) throw new TypeError('Illegal constructor');
      this[kPattern] = { surface, repetition, matrix: [1, 0, 0, 1, 0, 0] };
    }
    setTransform(m = {}) {
      const { a = 1, b = 0, c = 0, d = 1, e = 0, f = 0 } = m;
      const values = [a, b, c, d, e, f].map(Number);
      if (values.every(Number.isFinite)) this[kPattern].matrix = values;
    }
  }
  const patternStyle = (pattern) => {
    const { surface, repetition, matrix } = pattern[kPattern];
    return [3, surface, repetition, ...matrix];
  };

  // ---- Image bitmaps

  const kBitmap = Symbol('bitmap');
  // Bitmaps are host objects, so structured clone carries them.
  const kBitmapKind = 2;
  class ImageBitmap extends (class { constructor(o) { return o; } }) {
    constructor(key, surface) {
      if (key !== kBitmap) throw new TypeError('Illegal constructor');
      super(native.hostObject(kBitmapKind, new.target.prototype));
      this[kBitmap] = surface;
    }
    get width() {
      return this[kBitmap] ? native.size(this[kBitmap])[0] : 0;
    }
    get height() {
      return this[kBitmap] ? native.size(this[kBitmap])[1] : 0;
    }
    close() { this[kBitmap] = null; }
  }
  Object.setPrototypeOf(ImageBitmap.prototype, Object.prototype);
  // A clone copies the pixels; a transfer also empties the original.
  native.registerHost(kBitmapKind, ImageBitmap.prototype,
    (bitmap) => {
      const surface = bitmap[kBitmap];
      if (!surface) {
        throw domException('An ImageBitmap is detached and could not be ' +
          'cloned.', 'DataCloneError');
      }
      if (!native.clean(surface)) {
        throw domException('Non-origin-clean ImageBitmap cannot be cloned.',
          'DataCloneError');
      }
      const [width, height] = native.size(surface);
      return [{ width, height,
        pixels: new Uint8Array(native.getImage(surface, 0, 0, width, height)) },
      undefined];
    },
    (bitmap, facts) => {
      const { width, height, pixels } = facts;
      if (!Number.isInteger(width) || !Number.isInteger(height) ||
          width <= 0 || height <= 0 || !ArrayBuffer.isView(pixels) ||
          pixels.byteLength !== width * height * 4) {
        throw new TypeError('not a bitmap');
      }
      const surface = native.create(width, height);
      if (!surface) throw new TypeError('not a bitmap');
      native.putImage(surface, pixels, width, height, 0, 0);
      bitmap[kBitmap] = surface;
    },
    (bitmap) => { bitmap[kBitmap] = null; });

  const contexts = new WeakMap();  // canvas -> context
  // Setting a canvas's size, even to the same, starts its bitmap and state
  // again.
  const resetContext = (target) => {
    const context = contexts.get(target);
    if (context) context.reset();
  };
  let liveSurface;  // (context) -> its surface, sized as its canvas
  const imageSurfaces = new WeakMap();  // image element -> { src, surface }
  const isCanvas = (value) => Canvas !== null && value instanceof Canvas;
  const isImage = (value) => typeof global.HTMLImageElement === 'function' &&
    value instanceof global.HTMLImageElement;

  // The surface an image source draws from; null when it has nothing to
  // draw yet. Throws as drawImage does for unusable sources.
  function sourceSurface(source, method, owner) {
    if (isImage(source)) {
      const src = source.getAttribute('src');
      if (!src) return null;
      const known = imageSurfaces.get(source);
      if (known && known.src === src) return known.surface;
      const surface = native.image(src);
      if (surface) imageSurfaces.set(source, { src, surface });
      return surface;
    }
    if (isCanvas(source) || source instanceof OffscreenCanvas) {
      const [width, height] = sizeOfTarget(source);
      if (!width || !height) {
        throw domException('The image argument is a canvas element with a ' +
          'width or height of 0.', 'InvalidStateError');
      }
      const context = contexts.get(source);
      return context ? liveSurface(context) : native.create(width, height);
    }
    if (source instanceof ImageBitmap) {
      if (!source[kBitmap]) {
        throw domException('The image source is detached.',
          'InvalidStateError');
      }
      return source[kBitmap];
    }
    throw new TypeError(`Failed to execute '${method}' on '${owner}': The ` +
      'provided value is not of type \'(HTMLCanvasElement or ' +
      'HTMLImageElement or ImageBitmap or OffscreenCanvas)\'.');
  }

  function createImageBitmap(source, ...rest) {
    return new Promise((resolve, reject) => {
      const crop = rest.length >= 4 ? rest.slice(0, 4).map(Number) : null;
      if (crop && (!crop[2] || !crop[3])) {
        throw new RangeError("Failed to execute 'createImageBitmap' on " +
          `'Window': The crop rect ${crop[2] ? 'height' : 'width'} is 0.`);
      }
      const finish = (surface) => {
        if (!surface) {
          reject(domException('The source image could not be decoded.',
            'InvalidStateError'));
          return;
        }
        const [width, height] = native.size(surface);
        const [x, y, w, h] = crop || [0, 0, width, height];
        const nx = w < 0 ? x + w : x; const ny = h < 0 ? y + h : y;
        const made = native.copy(surface, Math.floor(nx), Math.floor(ny),
          Math.abs(Math.round(w)), Math.abs(Math.round(h)));
        if (!made) {
          reject(domException('The ImageBitmap could not be allocated.',
            'InvalidStateError'));
          return;
        }
        resolve(new ImageBitmap(kBitmap, made));
      };
      if (source instanceof ImageData) {
        const surface = native.create(source.width, source.height);
        native.putImage(surface, source.data, source.width, source.height,
          0, 0);
        finish(surface);
        return;
      }
      if (typeof global.Blob === 'function' && source instanceof global.Blob) {
        source.arrayBuffer().then(
          (bytes) => finish(native.decode(new Uint8Array(bytes))), reject);
        return;
      }
      const surface = sourceSurface(source, 'createImageBitmap', 'Window');
      if (!surface) {
        throw domException('The image source is not usable: it has not ' +
          'loaded or could not be decoded.', 'InvalidStateError');
      }
      finish(surface);
    });
  }

  // ---- The context

  const sizeOf = (canvas, name, fallback) => {
    const value = canvas.getAttribute(name);
    const n = value === null ? NaN : parseInt(value, 10);
    return n >= 0 ? n : fallback;
  };
  // An element's size comes from its attributes, an offscreen canvas's
  // from itself.
  const offscreenSizes = new WeakMap();
  const sizeOfTarget = (target) => (offscreenSizes.has(target)
    ? offscreenSizes.get(target)
    : [sizeOf(target, 'width', 300), sizeOf(target, 'height', 150)]);

  const kOperations = ['source-over', 'source-in', 'source-out',
    'source-atop', 'destination-over', 'destination-in', 'destination-out',
    'destination-atop', 'lighter', 'copy', 'xor', 'multiply', 'screen',
    'overlay', 'darken', 'lighten', 'color-dodge', 'color-burn',
    'hard-light', 'soft-light', 'difference', 'exclusion', 'hue',
    'saturation', 'color', 'luminosity'];
  const kCaps = ['butt', 'round', 'square'];
  const kJoins = ['miter', 'round', 'bevel'];
  const kFillRules = ['nonzero', 'evenodd'];

  // The font shorthand's size, style, weight and first family.
  function parseFont(text) {
    const value = String(text).trim();
    const match = /^(.*?)(\d*\.?\d+)(px|pt|em|rem)(?:\s*\/\s*\S+)?\s+(.+)$/
      .exec(value);
    if (!match) return null;
    const words = match[1].toLowerCase().split(/\s+/).filter(Boolean);
    const known = ['normal', 'italic', 'oblique', 'bold', 'bolder', 'lighter',
      'small-caps'];
    if (!words.every((w) => known.includes(w) || /^[1-9]00$/.test(w))) {
      return null;
    }
    const unit = match[3];
    const size = Number(match[2]) *
      (unit === 'pt' ? 4 / 3 : unit === 'px' ? 1 : 16);
    const family = match[4].split(',')[0].trim().replace(/^['"]|['"]$/g, '');
    const bold = words.some((w) => w === 'bold' || w === 'bolder' ||
      (/^[1-9]00$/.test(w) && Number(w) >= 600));
    const italic = words.includes('italic') || words.includes('oblique');
    return { text: value, size, family, bold, italic };
  }

  const kDefaults = () => ({
    fill: [0, 0, 0, 1], stroke: [0, 0, 0, 1], lineWidth: 1, alpha: 1,
    font: parseFont('10px sans-serif'), textAlign: 'start',
    textBaseline: 'alphabetic', lineCap: 'butt', lineJoin: 'miter',
    miterLimit: 10, composite: 'source-over', matrix: [1, 0, 0, 1, 0, 0],
    lineDash: [], lineDashOffset: 0, shadowBlur: 0,
    shadowColor: [0, 0, 0, 0], shadowOffsetX: 0, shadowOffsetY: 0,
    smoothing: true, smoothingQuality: 'low', direction: 'ltr',
    filter: 'none', filterBlur: 0,
  });

  class TextMetrics {}

  class CanvasRenderingContext2D {
    #canvas; #surface; #size; #state = kDefaults(); #stack = [];
    #path = { ops: [], start: null, last: null };
    #methods;
    static {
      liveSurface = (context) => context.#live();
    }
    constructor(canvas) {
      this.#canvas = canvas;
      this.#size = sizeOfTarget(canvas);
      this.#surface = native.create(...this.#size);
      if (isCanvas(canvas)) native.attach(canvas, this.#surface);
      this.#methods = pathMethods(() => this.#path, (x, y) => {
        const m = this.#state.matrix;
        return [m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]];
      });
    }
    // The surface, made again when the canvas's size changed.
    #live() {
      const size = sizeOfTarget(this.#canvas);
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

    #styleOf(value) {
      if (value instanceof CanvasGradient) return gradientStyle(value);
      if (value instanceof CanvasPattern) return patternStyle(value);
      return argb(value, 1);
    }
    get fillStyle() {
      const value = this.#state.fill;
      return Array.isArray(value) ? serialize(value) : value;
    }
    set fillStyle(value) {
      if (value instanceof CanvasGradient || value instanceof CanvasPattern) {
        this.#state.fill = value;
        return;
      }
      const color = parseColor(value);
      if (color) this.#state.fill = color;
    }
    get strokeStyle() {
      const value = this.#state.stroke;
      return Array.isArray(value) ? serialize(value) : value;
    }
    set strokeStyle(value) {
      if (value instanceof CanvasGradient || value instanceof CanvasPattern) {
        this.#state.stroke = value;
        return;
      }
      const color = parseColor(value);
      if (color) this.#state.stroke = color;
    }
    get shadowColor() { return serialize(this.#state.shadowColor); }
    set shadowColor(value) {
      const color = parseColor(value);
      if (color) this.#state.shadowColor = color;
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
    get font() { return this.#state.font.text; }
    set font(value) {
      const font = parseFont(value);
      if (font) this.#state.font = font;
    }
    get globalCompositeOperation() { return this.#state.composite; }
    set globalCompositeOperation(value) {
      if (kOperations.includes(value)) this.#state.composite = value;
    }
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
    get direction() { return this.#state.direction; }
    set direction(value) {
      if (['ltr', 'rtl', 'inherit'].includes(value)) {
        this.#state.direction = value;
      }
    }
    get lineCap() { return this.#state.lineCap; }
    set lineCap(value) {
      if (kCaps.includes(value)) this.#state.lineCap = value;
    }
    get lineJoin() { return this.#state.lineJoin; }
    set lineJoin(value) {
      if (kJoins.includes(value)) this.#state.lineJoin = value;
    }
    get miterLimit() { return this.#state.miterLimit; }
    set miterLimit(value) {
      const n = Number(value);
      if (n > 0 && Number.isFinite(n)) this.#state.miterLimit = n;
    }
    getLineDash() { return [...this.#state.lineDash]; }
    setLineDash(segments) {
      if (segments === null || typeof segments !== 'object' ||
          typeof segments[Symbol.iterator] !== 'function') {
        throw new TypeError("Failed to execute 'setLineDash' on " +
          "'CanvasRenderingContext2D': The provided value cannot be " +
          'converted to a sequence.');
      }
      const list = [...segments].map(Number);
      if (list.some((n) => !Number.isFinite(n) || n < 0)) return;
      this.#state.lineDash = list.length % 2 ? [...list, ...list] : list;
    }
    get lineDashOffset() { return this.#state.lineDashOffset; }
    set lineDashOffset(value) {
      const n = Number(value);
      if (Number.isFinite(n)) this.#state.lineDashOffset = n;
    }
    get shadowBlur() { return this.#state.shadowBlur; }
    set shadowBlur(value) {
      const n = Number(value);
      if (Number.isFinite(n) && n >= 0) this.#state.shadowBlur = n;
    }
    get shadowOffsetX() { return this.#state.shadowOffsetX; }
    set shadowOffsetX(value) {
      const n = Number(value);
      if (Number.isFinite(n)) this.#state.shadowOffsetX = n;
    }
    get shadowOffsetY() { return this.#state.shadowOffsetY; }
    set shadowOffsetY(value) {
      const n = Number(value);
      if (Number.isFinite(n)) this.#state.shadowOffsetY = n;
    }
    get imageSmoothingEnabled() { return this.#state.smoothing; }
    set imageSmoothingEnabled(value) { this.#state.smoothing = !!value; }
    get imageSmoothingQuality() { return this.#state.smoothingQuality; }
    set imageSmoothingQuality(value) {
      if (['low', 'medium', 'high'].includes(value)) {
        this.#state.smoothingQuality = value;
      }
    }
    // A filter list is kept; of its functions only blur() is applied.
    get filter() { return this.#state.filter; }
    set filter(value) {
      const text = String(value).trim();
      if (text !== 'none' && !/^([a-z-]+\([^()]*\)\s*)+$/.test(text)) return;
      const blur = /(?:^|\s)blur\(\s*(\d*\.?\d+)(px)?\s*\)/.exec(text);
      this.#state.filter = text;
      this.#state.filterBlur = blur ? Number(blur[1]) : 0;
    }

    // The state as the natives read it, in one array kept for reuse.
    #packed = new Float64Array(19);
    #pack() {
      const s = this.#state;
      const dashes = s.lineDash;
      if (this.#packed.length !== 19 + dashes.length) {
        this.#packed = new Float64Array(19 + dashes.length);
      }
      const p = this.#packed;
      p[0] = s.alpha; p[1] = s.lineWidth; p[2] = kCaps.indexOf(s.lineCap);
      p[3] = kJoins.indexOf(s.lineJoin); p[4] = s.miterLimit;
      p[5] = s.lineDashOffset; p[6] = kOperations.indexOf(s.composite);
      p[7] = s.shadowBlur; p[8] = s.shadowOffsetX; p[9] = s.shadowOffsetY;
      p[10] = argb(s.shadowColor, 1); p[11] = s.smoothing ? 1 : 0;
      for (let i = 0; i < 6; ++i) p[12 + i] = s.matrix[i];
      p[18] = s.filterBlur;
      for (let i = 0; i < dashes.length; ++i) p[19 + i] = dashes[i];
      return p;
    }

    save() {
      this.#stack.push({ ...this.#state, matrix: [...this.#state.matrix],
        lineDash: [...this.#state.lineDash] });
      native.save(this.#live());
    }
    restore() {
      if (!this.#stack.length) return;
      this.#state = this.#stack.pop();
      native.restore(this.#live());
    }
    reset() {
      this.#size = sizeOfTarget(this.#canvas);
      native.resize(this.#surface, ...this.#size);
      this.#state = kDefaults();
      this.#stack = [];
      this.beginPath();
    }
    isContextLost() { return false; }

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
      if (typeof global.DOMMatrix === 'function') {
        return new global.DOMMatrix([a, b, c, d, e, f]);
      }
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
    arcTo(x1, y1, x2, y2, radius) {
      if (!Number.isFinite(x1 + y1 + x2 + y2 + radius)) return;
      if (radius < 0) {
        throw domException(`The radius provided (${radius}) is negative.`,
          'IndexSizeError');
      }
      const last = this.#path.last;
      if (!last) { this.moveTo(x1, y1); return; }
      const [x0, y0] = last;
      const v1 = [x0 - x1, y0 - y1]; const v2 = [x2 - x1, y2 - y1];
      const l1 = Math.hypot(...v1); const l2 = Math.hypot(...v2);
      const cross = v1[0] * v2[1] - v1[1] * v2[0];
      if (!l1 || !l2 || !radius || Math.abs(cross) < 1e-9) {
        this.lineTo(x1, y1);
        return;
      }
      const angle = Math.acos(Math.max(-1, Math.min(1,
        (v1[0] * v2[0] + v1[1] * v2[1]) / (l1 * l2))));
      const distance = radius / Math.tan(angle / 2);
      const t1 = [x1 + v1[0] / l1 * distance, y1 + v1[1] / l1 * distance];
      const t2 = [x1 + v2[0] / l2 * distance, y1 + v2[1] / l2 * distance];
      const bisector = [v1[0] / l1 + v2[0] / l2, v1[1] / l1 + v2[1] / l2];
      const bl = Math.hypot(...bisector);
      const centre = [x1 + bisector[0] / bl * radius / Math.sin(angle / 2),
        y1 + bisector[1] / bl * radius / Math.sin(angle / 2)];
      const a0 = Math.atan2(t1[1] - centre[1], t1[0] - centre[0]);
      const a1 = Math.atan2(t2[1] - centre[1], t2[0] - centre[0]);
      this.lineTo(...t1);
      this.#methods.arc(centre[0], centre[1], radius, a0, a1, cross > 0);
    }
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
    // (path?, fillRule?) as fill, clip and the hit tests take them.
    #pathAndRule(a, b, method) {
      const given = a instanceof Path2D ? a : undefined;
      const rule = given ? b : a;
      if (rule !== undefined && !kFillRules.includes(rule)) {
        throw new TypeError(`Failed to execute '${method}' on ` +
          `'CanvasRenderingContext2D': The provided value '${rule}' is not ` +
          "a valid enum value of type CanvasFillRule.");
      }
      return [this.#opsOf(given), rule === 'evenodd'];
    }
    fill(a, b) {
      const [ops, evenOdd] = this.#pathAndRule(a, b, 'fill');
      native.draw(this.#live(), ops, evenOdd ? 1 : 0,
        this.#styleOf(this.#state.fill), this.#pack());
    }
    stroke(given) {
      native.draw(this.#live(), this.#opsOf(given), 2,
        this.#styleOf(this.#state.stroke), this.#pack());
    }
    clip(a, b) {
      const [ops, evenOdd] = this.#pathAndRule(a, b, 'clip');
      native.clip(this.#live(), ops, evenOdd);
    }
    isPointInPath(...args) {
      const given = args[0] instanceof Path2D ? args.shift() : undefined;
      const [x, y, rule] = args;
      const [ops, evenOdd] = this.#pathAndRule(given, rule, 'isPointInPath');
      if (!Number.isFinite(+x) || !Number.isFinite(+y)) return false;
      return native.inPath(ops, +x, +y, evenOdd);
    }
    isPointInStroke(...args) {
      const given = args[0] instanceof Path2D ? args.shift() : undefined;
      const [x, y] = args;
      if (!Number.isFinite(+x) || !Number.isFinite(+y)) return false;
      return native.inStroke(this.#opsOf(given), +x, +y, this.#pack());
    }
    fillRect(x, y, w, h) {
      native.draw(this.#live(), this.#rectOps(x, y, w, h), 0,
        this.#styleOf(this.#state.fill), this.#pack());
    }
    strokeRect(x, y, w, h) {
      native.draw(this.#live(), this.#rectOps(x, y, w, h), 2,
        this.#styleOf(this.#state.stroke), this.#pack());
    }
    clearRect(x, y, w, h) {
      native.draw(this.#live(), this.#rectOps(x, y, w, h), 3, 0,
        this.#pack());
    }

    // Styles.
    createLinearGradient(x0, y0, x1, y1) {
      return new CanvasGradient(kGradient, 0, finiteArgs(
        'createLinearGradient', 'CanvasRenderingContext2D', [x0, y0, x1, y1]));
    }
    createRadialGradient(x0, y0, r0, x1, y1, r1) {
      const n = finiteArgs('createRadialGradient',
        'CanvasRenderingContext2D', [x0, y0, r0, x1, y1, r1]);
      if (n[2] < 0 || n[5] < 0) {
        throw domException(`The ${n[2] < 0 ? 'r0' : 'r1'} provided is less ` +
          'than 0.', 'IndexSizeError');
      }
      return new CanvasGradient(kGradient, 1, n);
    }
    createConicGradient(angle, x, y) {
      return new CanvasGradient(kGradient, 2, finiteArgs(
        'createConicGradient', 'CanvasRenderingContext2D', [angle, x, y]));
    }
    createPattern(image, repetition) {
      const surface = sourceSurface(image, 'createPattern',
        'CanvasRenderingContext2D');
      const value = repetition === null || repetition === undefined ||
        repetition === '' ? 'repeat' : String(repetition);
      const index = kRepetitions.indexOf(value);
      if (index < 0) {
        throw domException("Failed to execute 'createPattern' on " +
          "'CanvasRenderingContext2D': The provided type ('" + value +
          "') is not one of 'repeat', 'no-repeat', 'repeat-x', or " +
          "'repeat-y'.", 'SyntaxError');
      }
      if (!surface) return null;
      // The pattern keeps the pixels as they are now.
      const [width, height] = native.size(surface);
      const copy = native.copy(surface, 0, 0, width, height);
      return copy ? new CanvasPattern(kPattern, copy, index) : null;
    }

    // Images.
    drawImage(source, ...n) {
      if (![2, 4, 8].includes(n.length)) {
        throw new TypeError("Failed to execute 'drawImage' on " +
          "'CanvasRenderingContext2D': Valid arities are: [3, 5, 9], but " +
          `${n.length + 1} arguments provided.`);
      }
      const surface = sourceSurface(source, 'drawImage',
        'CanvasRenderingContext2D');
      if (!surface) return;
      const [width, height] = native.size(surface);
      const v = n.map(Number);
      let rect;
      if (v.length === 2) rect = [0, 0, width, height, v[0], v[1], width, height];
      else if (v.length === 4) rect = [0, 0, width, height, ...v];
      else rect = v;
      native.drawImage(this.#live(), surface, ...rect, this.#pack());
    }

    // Text, with its origin at (x, y) of the baseline.
    #metrics(text) {
      const [width, left, right, ascent, descent, fontAscent, fontDescent] =
        native.measure(String(text), this.#fontList());
      return { width, left, right, ascent, descent, fontAscent, fontDescent };
    }
    #fontList() {
      const f = this.#state.font;
      return [f.size, f.family, f.bold, f.italic];
    }
    #anchor(metrics) {
      const align = this.#state.textAlign;
      const rtl = this.#state.direction === 'rtl';
      const right = align === 'right' || (align === 'end' && !rtl) ||
        (align === 'start' && rtl);
      const dx = align === 'center' ? -metrics.width / 2
        : right ? -metrics.width : 0;
      const baseline = this.#state.textBaseline;
      const { fontAscent: a, fontDescent: d } = metrics;
      const dy = baseline === 'top' ? a : baseline === 'hanging' ? a * 0.8
        : baseline === 'middle' ? (a - d) / 2
        : baseline === 'bottom' || baseline === 'ideographic' ? -d : 0;
      return [dx, dy];
    }
    measureText(text) {
      const m = this.#metrics(text);
      const [dx, dy] = this.#anchor(m);
      const metrics = Object.create(TextMetrics.prototype);
      const values = {
        width: m.width,
        actualBoundingBoxLeft: m.left - dx,
        actualBoundingBoxRight: m.right + dx,
        actualBoundingBoxAscent: m.ascent + dy,
        actualBoundingBoxDescent: m.descent - dy,
        fontBoundingBoxAscent: m.fontAscent + dy,
        fontBoundingBoxDescent: m.fontDescent - dy,
        emHeightAscent: m.fontAscent + dy,
        emHeightDescent: m.fontDescent - dy,
        hangingBaseline: m.fontAscent * 0.8 + dy,
        alphabeticBaseline: dy,
        ideographicBaseline: -m.fontDescent + dy,
      };
      for (const [name, value] of Object.entries(values)) {
        Object.defineProperty(metrics, name, { value, enumerable: true });
      }
      return metrics;
    }
    #text(text, x, y, mode, style, maxWidth) {
      text = String(text).replace(/[\t\n\f\r]/g, ' ');
      if (!Number.isFinite(+x) || !Number.isFinite(+y)) return;
      const metrics = this.#metrics(text);
      const [dx, dy] = this.#anchor(metrics);
      const packed = this.#pack();
      if (maxWidth !== undefined) {
        // Text wider than maxWidth is condensed about x to fit; no room
        // draws nothing.
        const limit = +maxWidth;
        if (!(limit > 0)) return;
        if (metrics.width > limit) {
          const scale = limit / metrics.width;
          const [a, b] = this.#state.matrix;
          packed[12] = a * scale;
          packed[13] = b * scale;
          packed[16] += a * +x * (1 - scale);
          packed[17] += b * +x * (1 - scale);
        }
      }
      native.text(this.#live(), text, +x + dx, +y + dy, this.#fontList(),
        mode, this.#styleOf(style), packed);
    }
    fillText(text, x, y, ...maxWidth) {
      this.#text(text, x, y, 0, this.#state.fill, maxWidth[0]);
    }
    strokeText(text, x, y, ...maxWidth) {
      this.#text(text, x, y, 2, this.#state.stroke, maxWidth[0]);
    }

    // Pixels.
    createImageData(a, b) {
      if (a instanceof ImageData) return new ImageData(a.width, a.height);
      return new ImageData(Math.abs(a), Math.abs(b));
    }
    getImageData(x, y, w, h) {
      if (!w || !h) {
        throw domException('The source width is 0.', 'IndexSizeError');
      }
      if (!native.clean(this.#live())) {
        throw domException('The canvas has been tainted by cross-origin ' +
          'data.', 'SecurityError');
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
  }

  for (const made of [CanvasRenderingContext2D, ImageData, Path2D,
    CanvasGradient, CanvasPattern, ImageBitmap, TextMetrics]) {
    Object.defineProperty(made.prototype, Symbol.toStringTag,
      { value: made.name, configurable: true });
  }
  // Interfaces a page may name but not construct.
  const guarded = (made) => {
    const guard = { [made.name]: function() {
      throw new TypeError('Illegal constructor');
    } }[made.name];
    guard.prototype = made.prototype;
    Object.defineProperty(made.prototype, 'constructor',
      { value: guard, writable: true, configurable: true });
    return guard;
  };


  function contextOf(canvas) {
    let context = contexts.get(canvas);
    if (!context) {
      context = new CanvasRenderingContext2D(canvas);
      contexts.set(canvas, context);
    }
    return context;
  }

  // The PNG of what a canvas shows, for reading out; throws for a canvas
  // holding another origin's pixels.
  function pngOf(canvas) {
    const context = contexts.get(canvas);
    const surface = context ? liveSurface(context)
      : native.create(...sizeOfTarget(canvas));
    if (!native.clean(surface)) {
      throw domException('Tainted canvases may not be exported.',
        'SecurityError');
    }
    return native.png(surface);
  }

  // ---- Offscreen canvases

  const EventTargetClass = typeof global.EventTarget === 'function'
    ? global.EventTarget : Object;
  class OffscreenCanvas extends EventTargetClass {
    constructor(width, height) {
      super();
      offscreenSizes.set(this, [Number(width) >>> 0, Number(height) >>> 0]);
    }
    get width() { return offscreenSizes.get(this)[0]; }
    set width(value) {
      offscreenSizes.get(this)[0] = Number(value) >>> 0;
      resetContext(this);
    }
    get height() { return offscreenSizes.get(this)[1]; }
    set height(value) {
      offscreenSizes.get(this)[1] = Number(value) >>> 0;
      resetContext(this);
    }
    getContext(type) {
      if (arguments.length < 1) {
        throw new TypeError("Failed to execute 'getContext' on " +
          "'OffscreenCanvas': 1 argument required, but only 0 present.");
      }
      return String(type) === '2d' ? contextOf(this) : null;
    }
    transferToImageBitmap() {
      const [width, height] = offscreenSizes.get(this);
      const context = contexts.get(this);
      if (!width || !height || !context) {
        throw domException('Cannot transfer an ImageBitmap from an ' +
          'OffscreenCanvas with no context or size.', 'InvalidStateError');
      }
      const surface = liveSurface(context);
      const bitmap = new ImageBitmap(kBitmap,
        native.copy(surface, 0, 0, width, height));
      // The canvas starts a new, transparent bitmap.
      context.reset();
      return bitmap;
    }
    convertToBlob(options = {}) {
      return new Promise((resolve) => {
        const [width, height] = offscreenSizes.get(this);
        if (!width || !height) {
          throw domException('The canvas has no pixels.', 'IndexSizeError');
        }
        void options;
        const png = pngOf(this);
        resolve(new global.Blob(png ? [png] : [], { type: 'image/png' }));
      });
    }
  }
  Object.defineProperty(OffscreenCanvas.prototype, Symbol.toStringTag,
    { value: 'OffscreenCanvas', configurable: true });

  function installElementMethods() {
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
        set(value) {
          this.setAttribute(name, String(Number(value) >>> 0));
          resetContext(this);
        },
      });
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
  }
  if (Canvas) installElementMethods();
  // An image's decoded size, which drawing from it starts from.
  const ImageElement = global.HTMLImageElement;
  if (typeof ImageElement === 'function') {
    const natural = (image) => {
      const src = image.getAttribute('src');
      return src ? native.imageSize(src) : null;
    };
    const image = {
      naturalWidth() { return (natural(this) || [0])[0]; },
      naturalHeight() { return (natural(this) || [0, 0])[1]; },
      complete() { return !this.getAttribute('src') || natural(this) !== null; },
    };
    for (const [name, get] of Object.entries(image)) {
      if (name in ImageElement.prototype) continue;
      Object.defineProperty(ImageElement.prototype, name,
        { get, configurable: true, enumerable: true });
    }
  }
  return {
    CanvasRenderingContext2D: Canvas ? guarded(CanvasRenderingContext2D)
      : undefined,
    CanvasGradient: guarded(CanvasGradient),
    CanvasPattern: guarded(CanvasPattern),
    ImageBitmap: guarded(ImageBitmap),
    TextMetrics: guarded(TextMetrics),
    ImageData, Path2D, OffscreenCanvas, createImageBitmap,
  };
}))js";

}  // namespace

// Names the script for use outside the unnamed namespace. Whoever edits it must keep the packed
// state in step with the natives. Slots 0 to 11 hold alpha, line, composite, shadow and smoothing
// values, 12 to 17 the matrix, 18 the filter blur, and dashes follow from 19. Caps, joins and
// operations travel as positions in their lists, so reordering kCaps would change what "round",
// now 1, draws. A dash list of [5] is stored as [5, 5] and makes the array 21 long. The array is
// reused between draws, so a native must copy what it keeps.
const char* const kCanvas2dClassSource = kCanvasSource;

// Should run once for a world, after its DOM classes exist. The script reads HTMLCanvasElement as
// it starts and, finding none, takes the world for a worker and leaves the canvas methods out. A
// second run would define getContext anew over an empty context map, so a canvas that already had
// a context would be given a different one with a new surface. The outcome is not reported: a
// failure leaves the names undefined.
void InstallCanvas2d(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  // Entered so that calls which work on the current context act in this world, whichever one was
  // current in the caller.
  v8::Context::Scope context_scope(context);
  // Holds back an exception from the script or from a property lookup below, so that setting up a
  // world does not throw into its caller. What the script had already changed stays in place, for
  // instance methods defined on the canvas element's prototype before a later step failed.
  v8::TryCatch try_catch(isolate);
  // The script calls these by name. Its draw modes are 0 for a nonzero fill, 1 for evenodd, 2 for
  // a stroke and 3 for clearRect. A path is a flat list of seven numbers per step, so a rectangle
  // of one move, three lines and a close has 35. A style is either a colour number or an array led
  // by its kind: 0 linear, 1 radial, 2 conic, 3 pattern. Opaque red becomes 0xFFFF0000, with alpha
  // in the top byte; the script's unsigned shift keeps it from turning negative.
  const std::vector<NativeMethod> methods = Canvas2dNatives();
  // Receives an object with one property per global name. Five of the classes come wrapped:
  // CanvasRenderingContext2D, CanvasGradient, CanvasPattern, ImageBitmap and TextMetrics are
  // replaced by functions that throw "Illegal constructor" but share the real prototype. So
  // instanceof works on objects the script made, while a page cannot construct them itself.
  // ImageData, Path2D and OffscreenCanvas are handed out as they are, because pages may construct
  // them.
  v8::Local<v8::Value> made;
  // Running the script does more than answer this object. It defines getContext, width, height,
  // toDataURL and toBlob on the canvas element, adds the natural size and `complete` to images
  // where the prototype lacks them, and registers how an ImageBitmap is cloned and transferred.
  // Those steps must be finished before page code uses a canvas. They do not depend on the loop
  // below, which places just the names.
  if (!MakePageScriptClass(context, nullptr, methods, kCanvasSource)
           .ToLocal(&made) ||
      !made->IsObject()) {
    // Without an object there are no names to define. An empty result means that the script
    // failed, and the world goes on without these globals.
    return;
  }
  // The names go on this context's own global, the same one the script saw as globalThis while it
  // ran.
  v8::Local<v8::Object> global = context->Global();
  // The list has to match the keys of the object at the script's end. A name missing there reads
  // as undefined and is passed over without a word, and a key missing here stays unreachable for
  // the page. A gradient or TextMetrics object can still be had from a context's methods even
  // where its class has no global name, because the methods use the script's own classes and do
  // not look at the global.
  for (const char* name :
       {"CanvasRenderingContext2D", "CanvasGradient", "CanvasPattern",
        "ImageBitmap", "TextMetrics", "ImageData", "Path2D", "OffscreenCanvas",
        "createImageBitmap"}) {
    // One key serves both the lookup in the script's answer and the definition on the global, so
    // the two names cannot drift apart.
    v8::Local<v8::String> key =
        v8::String::NewFromUtf8(isolate, name).ToLocalChecked();
    // The classes close over the weak maps of this run, which hold the contexts by canvas, the
    // sizes of offscreen canvases and the decoded images by element. They belong to this world
    // alone and must not be shared with another context, whose maps would not know the same
    // canvases. Points are transformed as they join a context's current path, so a later change of
    // the matrix leaves them in place; a Path2D keeps plain points and is transformed when it is
    // drawn.
    v8::Local<v8::Value> value;
    // An own property already on the global wins, so a class defined earlier is not overwritten.
    // If the test itself fails it counts as present, which leaves the global untouched. Undefined
    // is a regular answer and not an error: in a worker CanvasRenderingContext2D has that value,
    // and without this test the name would exist there and make `in` checks report a class that
    // cannot be used.
    if (global->HasOwnProperty(context, key).FromMaybe(true) ||
        !made.As<v8::Object>()->Get(context, key).ToLocal(&value) ||
        value->IsUndefined()) {
      // One name that cannot be placed does not hold up the rest; a worker skips the rendering
      // context and still gets OffscreenCanvas and ImageBitmap.
      continue;
    }
    // DontEnum keeps the name out of for-in loops and Object.keys on the global. It stays writable
    // and configurable, so a page may replace or delete it. The script is not affected by that,
    // since it refers to its own classes by their inner names; a canvas goes on working after the
    // page has overwritten Path2D or ImageData. A failed definition is ignored and the loop
    // continues with the next name.
    global->DefineOwnProperty(context, key, value, v8::DontEnum)
        .FromMaybe(false);
  }
}

}  // namespace blink
