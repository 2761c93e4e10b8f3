// Flow-relative properties (margin-inline, padding-block, border-inline,
// inline-size ...) and the place-* alignment shorthands, as the physical
// longhands the cascade and the layout engine read. Writing is horizontal:
// block start is top, inline start left (right under `direction: rtl`).

// Space-separated values, keeping functions (calc(), var()) whole.
export function splitValues(text) {
  const out = [];
  let depth = 0;
  let current = '';
  for (const c of text.trim()) {
    if (c === '(') depth++;
    if (c === ')') depth--;
    if (/\s/.test(c) && depth === 0) {
      if (current) out.push(current);
      current = '';
    } else {
      current += c;
    }
  }
  if (current) out.push(current);
  return out;
}

const kInline = ['left', 'right'];
const kBlock = ['top', 'bottom'];
const kEdge = { 'inline-start': 'left', 'inline-end': 'right',
  'block-start': 'top', 'block-end': 'bottom' };
const kRtlInline = ['right', 'left'];
const kRtlEdge = { ...kEdge, 'inline-start': 'right', 'inline-end': 'left' };
const kSizes = { 'inline-size': 'width', 'block-size': 'height',
  'min-inline-size': 'min-width', 'max-inline-size': 'max-width',
  'min-block-size': 'min-height', 'max-block-size': 'max-height' };
const kCorners = { 'border-start-start-radius': 'border-top-left-radius',
  'border-start-end-radius': 'border-top-right-radius',
  'border-end-start-radius': 'border-bottom-left-radius',
  'border-end-end-radius': 'border-bottom-right-radius' };
const kRtlCorners = { 'border-start-start-radius': 'border-top-right-radius',
  'border-start-end-radius': 'border-top-left-radius',
  'border-end-start-radius': 'border-bottom-right-radius',
  'border-end-end-radius': 'border-bottom-left-radius' };
const kPlace = { 'place-items': ['align-items', 'justify-items'],
  'place-content': ['align-content', 'justify-content'],
  'place-self': ['align-self', 'justify-self'] };

// Four-side shorthands the style library writes with `logical` first
// when flow-relative longhands set them.
const kFourSides = {
  margin: (side) => `margin-${side}`,
  padding: (side) => `padding-${side}`,
  inset: (side) => side,
  'scroll-margin': (side) => `scroll-margin-${side}`,
  'scroll-padding': (side) => `scroll-padding-${side}`,
  'border-width': (side) => `border-${side}-width`,
  'border-style': (side) => `border-${side}-style`,
  'border-color': (side) => `border-${side}-color`,
};

// Names this module expands, for a quick test of a declaration block.
export const kLogicalNames = /(-inline|-block|inline-size|block-size|-start-radius|-end-radius|place-(items|content|self))\b/i;

// Two sides from one or two values.
function pair(sides, value, make) {
  const v = splitValues(value);
  if (v.length < 1 || v.length > 2) return null;
  return [[make(sides[0]), v[0]], [make(sides[1]), v[1] ?? v[0]]];
}

// The physical longhands of flow-relative or place-* declaration `name`
// with `value`, or null for any other name (or a value it cannot split);
// with `rtl`, as on a right-to-left element (the longhands in the same
// order either way).
export function logicalLonghands(name, value, rtl = false) {
  const n = name.toLowerCase();
  const inline = rtl ? kRtlInline : kInline;
  const edge = rtl ? kRtlEdge : kEdge;
  const four = kFourSides[n];
  if (four && /^logical\s/i.test(value)) {
    // Block start, inline start, block end, inline end.
    const v = splitValues(value.replace(/^logical\s+/i, ''));
    if (v.length < 1 || v.length > 4) return null;
    const start = [v[0], v[1] ?? v[0], v[2] ?? v[0], v[3] ?? v[1] ?? v[0]];
    return ['top', inline[0], 'bottom', inline[1]].map((side, i) =>
      [four(side), start[i]]);
  }
  if (kSizes[n]) return [[kSizes[n], value]];
  if (kCorners[n]) return [[(rtl ? kRtlCorners : kCorners)[n], value]];
  if (kPlace[n]) {
    const v = splitValues(value);
    if (v.length < 1 || v.length > 2) return null;
    // One baseline value aligns in the block axis only.
    const second = v[1] ?? (/baseline/i.test(v[0]) ? 'start' : v[0]);
    return [[kPlace[n][0], v[0]], [kPlace[n][1], second]];
  }
  let m = /^(margin|padding|inset|scroll-margin|scroll-padding)-(inline|block)(?:-(start|end))?$/.exec(n);
  if (m) {
    const prefix = m[1] === 'inset' ? '' : `${m[1]}-`;
    const sides = m[2] === 'inline' ? inline : kBlock;
    if (m[3]) {
      return [[prefix + edge[`${m[2]}-${m[3]}`], value]];
    }
    return pair(sides, value, (side) => prefix + side);
  }
  m = /^border-(inline|block)(?:-(start|end))?(?:-(width|style|color))?$/.exec(n);
  if (m) {
    const sides = m[1] === 'inline' ? inline : kBlock;
    const tail = m[3] ? `-${m[3]}` : '';
    if (m[2]) return [[`border-${edge[`${m[1]}-${m[2]}`]}${tail}`, value]];
    // `border-inline` gives both sides one whole border; its width, style
    // or colour may name each side.
    if (!tail) return sides.map((side) => [`border-${side}`, value]);
    return pair(sides, value, (side) => `border-${side}${tail}`);
  }
  if (n === 'overflow-inline') return [['overflow-x', value]];
  if (n === 'overflow-block') return [['overflow-y', value]];
  return null;
}
