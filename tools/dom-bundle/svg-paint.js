// Drawings as the paint takes them: an outermost svg element's subtree as a
// standalone SVG document with the page's computed paint inlined (the
// page's rules reach its shapes as they reach any element), and shapes hit
// by their outline through the same painter. The document names nothing
// outside itself: references are to its own ids (copied in from elsewhere
// in the page when they point there) and images are data: URLs only.
import { natives } from './natives.js';
import { declaredStyleOf } from './style.js';
import { svgTagName } from './svg-names.js';

const kSvg = 'http://www.w3.org/2000/svg';

// The properties the painter reads, inlined from the computed style.
const kPaint = ['fill', 'fill-opacity', 'fill-rule', 'stroke', 'stroke-width',
  'stroke-opacity', 'stroke-dasharray', 'stroke-dashoffset', 'stroke-linecap',
  'stroke-linejoin', 'stroke-miterlimit', 'opacity', 'visibility', 'color',
  'font-family', 'font-size', 'font-weight', 'font-style', 'font-variant',
  'font-stretch', 'text-anchor', 'text-decoration', 'letter-spacing',
  'word-spacing', 'dominant-baseline', 'alignment-baseline', 'baseline-shift',
  'stop-color', 'stop-opacity', 'clip-path', 'clip-rule', 'mask', 'filter',
  'marker-start', 'marker-mid', 'marker-end', 'paint-order', 'vector-effect',
  'flood-color', 'flood-opacity', 'lighting-color', 'overflow',
  'shape-rendering', 'text-rendering', 'writing-mode', 'direction',
  'mix-blend-mode', 'isolation', 'display'];
// What the drawing inherits from the page around it.
const kInheritedPaint = ['fill', 'fill-opacity', 'fill-rule', 'stroke',
  'stroke-width', 'stroke-opacity', 'stroke-dasharray', 'stroke-dashoffset',
  'stroke-linecap', 'stroke-linejoin', 'stroke-miterlimit', 'visibility',
  'color', 'font-family', 'font-size', 'font-weight', 'font-style',
  'font-variant', 'font-stretch', 'text-anchor', 'letter-spacing',
  'word-spacing', 'clip-rule', 'paint-order', 'writing-mode', 'direction'];

// The HTML parser lower-cases attribute names; these are SVG's own.
const kAttributeNames = new Map([
  'viewBox', 'preserveAspectRatio', 'gradientUnits', 'gradientTransform',
  'patternUnits', 'patternContentUnits', 'patternTransform', 'spreadMethod',
  'clipPathUnits', 'maskUnits', 'maskContentUnits', 'markerWidth',
  'markerHeight', 'markerUnits', 'refX', 'refY', 'textLength',
  'lengthAdjust', 'startOffset', 'primitiveUnits', 'filterUnits',
  'stdDeviation', 'pathLength', 'baseFrequency', 'numOctaves', 'stitchTiles',
  'kernelMatrix', 'tableValues', 'surfaceScale', 'specularExponent',
  'diffuseConstant', 'specularConstant', 'xChannelSelector',
  'yChannelSelector', 'limitingConeAngle', 'pointsAtX', 'pointsAtY',
  'pointsAtZ', 'kernelUnitLength', 'edgeMode', 'targetX', 'targetY',
].map((name) => [name.toLowerCase(), name]));

// Never painted, or not the painter's to load.
const kLeftOut = new Set(['script', 'style', 'foreignobject']);

const isSvg = (node) => node && node.nodeType === 1 &&
  node.namespaceURI === kSvg;
const escapeText = (text) => String(text).replace(/&/g, '&amp;')
  .replace(/</g, '&lt;').replace(/>/g, '&gt;');
const escapeAttribute = (text) => String(text).replace(/&/g, '&amp;')
  .replace(/"/g, '&quot;').replace(/</g, '&lt;');

const kLocalUrl = /url\(\s*(["']?)#([^"')\s]+)\1\s*\)/g;

// `value` when every url() in it is a reference into the drawing (their
// ids added to `refs`); null when it names anything else.
function localValue(value, refs) {
  const text = String(value);
  if (text.includes('\\')) return null;
  const rest = text.replace(kLocalUrl, (all, quote, id) => {
    refs.add(id);
    return '';
  });
  return /url\s*\(/i.test(rest) ? null : text;
}

function styleText(element, root, refs) {
  const declared = declaredStyleOf(element);
  const values = new Map();
  if (root) {
    const view = element.ownerDocument.defaultView;
    const computed = view ? view.getComputedStyle(element) : null;
    for (const name of kInheritedPaint) {
      const value = computed ? computed.getPropertyValue(name) : '';
      if (value) values.set(name, value);
    }
  }
  if (declared) {
    for (const name of kPaint) {
      const value = declared.get(name);
      if (value !== undefined) values.set(name, value);
    }
  }
  // The outermost drawing's box is the layout's; inside, only none counts.
  const display = values.get('display');
  if (display !== undefined && (root || display !== 'none')) {
    values.delete('display');
  }
  let out = '';
  for (const [name, value] of values) {
    const safe = localValue(value, refs);
    if (safe !== null && !/[;{}]/.test(safe)) out += `${name}:${safe};`;
  }
  return out;
}

// Appends `element` and its drawable subtree to `out`. `override` (for a
// shape tested alone) replaces its paint and drops its transform.
function serialize(element, out, refs, ids, root, override) {
  const tag = svgTagName(element.localName);
  if (kLeftOut.has(tag.toLowerCase())) return;
  out.push(`<${tag}`);
  if (root) out.push(` xmlns="${kSvg}" width="100%" height="100%"`);
  const seen = new Set();
  for (const attribute of element.attributes) {
    let name = attribute.name;
    if (name === 'xlink:href') name = 'href';
    name = kAttributeNames.get(name) || name;
    if (seen.has(name) || !/^[A-Za-z][\w.-]*$/.test(name) ||
        name === 'style' || name === 'class' || /^on/i.test(name) ||
        name.startsWith('vireo-') || name === 'xmlns') {
      continue;
    }
    if (root && ['width', 'height', 'x', 'y'].includes(name)) continue;
    if (override && name === 'transform') continue;
    let value = attribute.value;
    if (name === 'href') {
      if (value.startsWith('#')) {
        refs.add(value.slice(1));
      } else if (!(/^data:/i.test(value.trim()) &&
          /^(image|feImage)$/.test(tag))) {
        continue;
      }
    } else {
      value = localValue(value, refs);
      if (value === null) continue;
    }
    if (name === 'id') ids.add(value);
    seen.add(name);
    out.push(` ${name}="${escapeAttribute(value)}"`);
  }
  const style = override ?? styleText(element, root, refs);
  if (style) out.push(` style="${escapeAttribute(style)}"`);
  out.push('>');
  if (!override) {
    for (const child of element.childNodes) {
      if (child.nodeType === 3) out.push(escapeText(child.data));
      else if (isSvg(child)) serialize(child, out, refs, ids, false, null);
    }
  }
  out.push(`</${tag}>`);
}

// Copies in what the drawing references from elsewhere in the page (an
// icon sheet's symbols, a gradient another drawing defines).
function referenced(svg, refs, ids) {
  const out = [];
  const document = svg.ownerDocument;
  for (let round = 0; round < 8; round++) {
    const missing = [...refs].filter((id) => !ids.has(id));
    if (!missing.length || !document) break;
    let added = false;
    for (const id of missing) {
      ids.add(id);
      const target = document.getElementById(id);
      if (!isSvg(target) || svg.contains(target) || target.contains(svg)) {
        continue;
      }
      serialize(target, out, refs, ids, false, null);
      added = true;
    }
    if (!added) break;
  }
  return out.length ? `<defs>${out.join('')}</defs>` : '';
}

// The drawing of an outermost svg element, as the painter reads it.
export function drawingOf(svg) {
  const out = [];
  const refs = new Set();
  const ids = new Set();
  serialize(svg, out, refs, ids, true, null);
  const defs = referenced(svg, refs, ids);
  if (defs) out.splice(out.length - 1, 0, defs);
  return out.join('');
}

// ---------------------------------------------------------------------------
// Shapes hit by their outline.

const kFillEvents = { visiblePainted: 'painted', painted: 'painted',
  visibleFill: 'always', fill: 'always', visible: 'always', all: 'always' };
const kStrokeEvents = { visiblePainted: 'painted', painted: 'painted',
  visibleStroke: 'always', stroke: 'always', visible: 'always',
  all: 'always' };

function styleOf(element) {
  const view = element.ownerDocument && element.ownerDocument.defaultView;
  return view && element.isConnected ? view.getComputedStyle(element) : null;
}

const painted = (value) => value !== 'none' && value !== '';

// Whether the shape alone, moved by matrix [a..f] (its user units to
// pixels with the point at the origin), covers the origin with its fill
// or its stroke.
function covers(element, style, part, m) {
  if (!natives.drawingCoversOrigin) return false;
  const override = part === 'fill'
    ? `fill:#000;fill-opacity:1;fill-rule:${style.fillRule || 'nonzero'};` +
      'stroke:none;opacity:1;visibility:visible;display:inline'
    : 'fill:none;stroke:#000;stroke-opacity:1;opacity:1;' +
      `stroke-width:${style.strokeWidth || '1px'};` +
      `stroke-linecap:${style.strokeLinecap || 'butt'};` +
      `stroke-linejoin:${style.strokeLinejoin || 'miter'};` +
      'visibility:visible;display:inline';
  const out = [`<svg xmlns="${kSvg}" width="1" height="1">` +
    `<g transform="matrix(${m.join(' ')})">`];
  serialize(element, out, new Set(), new Set(), false,
    override.replace(/[^\w#:;.%, -]/g, ''));
  out.push('</g></svg>');
  return natives.drawingCoversOrigin(out.join(''));
}

// Whether user-unit point (x, y) of `element` is in its fill or stroke, as
// the painter draws it.
export function pointInShape(element, x, y, part) {
  const style = styleOf(element) || {};
  if (!Number.isFinite(x) || !Number.isFinite(y)) return false;
  return covers(element, style, part, [1, 0, 0, 1, 0.5 - x, 0.5 - y]);
}

// Whether a pointer at client point (x, y) hits the shape: by its fill
// and its stroke as its pointer-events say.
export function shapeHit(element, x, y) {
  const style = styleOf(element);
  if (!style) return false;
  let events = String(style.pointerEvents || 'auto');
  if (events === 'auto') events = 'visiblePainted';
  if (events === 'none') return false;
  if (events.startsWith('visible') && (style.visibility === 'hidden' ||
      style.visibility === 'collapse')) {
    return false;
  }
  const matrix = element.getScreenCTM && element.getScreenCTM();
  if (!matrix) return false;
  // Only shapes whose box (and stroke around it) holds the point are
  // drawn to be sure.
  const box = element.getBoundingClientRect();
  const scale = Math.max(Math.hypot(matrix.a, matrix.b),
    Math.hypot(matrix.c, matrix.d));
  const margin = ((parseFloat(style.strokeWidth) || 1) * scale) / 2 + 1;
  if (!(x >= box.left - margin && x <= box.right + margin &&
      y >= box.top - margin && y <= box.bottom + margin)) {
    return false;
  }
  const m = [matrix.a, matrix.b, matrix.c, matrix.d, matrix.e + 0.5 - x,
    matrix.f + 0.5 - y];
  const fill = style.fill ? String(style.fill) : 'black';
  const stroke = style.stroke ? String(style.stroke) : 'none';
  const fillMode = kFillEvents[events];
  const strokeMode = kStrokeEvents[events];
  if (fillMode && (fillMode === 'always' || painted(fill)) &&
      covers(element, style, 'fill', m)) {
    return true;
  }
  return Boolean(strokeMode && (strokeMode === 'always' || painted(stroke)) &&
    covers(element, style, 'stroke', m));
}
