// Shorthands the layout engine does not read, as the longhands it does:
// `inset` (positioning libraries write `inset: 0 auto auto 0`), and its
// block and inline halves in horizontal writing; `margin` and `padding`
// holding a math function (the engine splits their values at spaces);
// `background` (see background-longhands.js).
import { engineBackgrounds } from './background-longhands.js';
import { logicalLonghands, splitValues as values } from './logical-longhands.js';

const kSides = ['top', 'right', 'bottom', 'left'];
const kMath = /\b(calc|min|max|clamp)\(/i;

// The longhand declarations of shorthand `name` with `value`, or null.
export function insetLonghands(name, value) {
  const v = values(value);
  let sides;
  switch (name.toLowerCase()) {
    case 'inset':
      if (v.length < 1 || v.length > 4) return null;
      sides = [v[0], v[1] ?? v[0], v[2] ?? v[0], v[3] ?? v[1] ?? v[0]];
      return kSides.map((side, i) => [side, sides[i]]);
    case 'inset-block':
      if (v.length < 1 || v.length > 2) return null;
      return [['top', v[0]], ['bottom', v[1] ?? v[0]]];
    case 'inset-inline':
      if (v.length < 1 || v.length > 2) return null;
      return [['left', v[0]], ['right', v[1] ?? v[0]]];
    case 'margin':
    case 'padding':
      if (v.length < 1 || v.length > 4 || !kMath.test(value)) return null;
      sides = [v[0], v[1] ?? v[0], v[2] ?? v[0], v[3] ?? v[1] ?? v[0]];
      return kSides.map((side, i) => [`${name.toLowerCase()}-${side}`, sides[i]]);
    default:
      return null;
  }
}

// The layout engine takes the weights 100 to 700 written as numbers for
// normal (it finds them in its keyword list, then maps every keyword but
// the bold ones to 400): a number it does not list reads as its value.
const engineWeight = (value) =>
  (/^[1-7]00$/.test(value) ? `${value}.0` : value);

// A `font` shorthand's weight, as a longhand after it (the engine takes
// only its keywords from the shorthand, and a number it does not list as
// the family).
function fontShorthand(value) {
  const parts = values(value);
  for (let i = 0; i < parts.length; i++) {
    // Style, variant and weight come before the size.
    if (!/^(normal|italic|oblique|small-caps|bold|bolder|lighter|\d+)$/i
      .test(parts[i])) {
      return null;
    }
    if (/^\d+$/.test(parts[i])) {
      const weight = parts[i];
      parts.splice(i, 1);
      return [parts.join(' '), engineWeight(weight)];
    }
  }
  return null;
}

// Values the engine misreads, as values it reads the same: font weights
// and line heights, decoration lines, header and footer row groups (whose
// rows it gives no size) as row groups, the old flexible box of line
// clamps as a block, and sticky boxes (which it takes out of the flow) as
// relative ones, which they are until the page scrolls (layout.js sets
// their offsets aside); the text's fill colour as its colour.
function engineValues(text) {
  if (!/font|-group|sticky|-box|decoration-line|text-fill/i.test(text)) return text;
  return text.replace(
    /(^|[;{\s])(font-weight|font|display|position|text-decoration-line|-webkit-text-fill-color)\s*:\s*([^;}!]*?)\s*(!\s*important)?\s*(?=;|}|$)/gi,
    (whole, before, name, value, important) => {
      const tail = important ? ' !important' : '';
      // The engine fills glyphs in the text's colour.
      if (name.toLowerCase() === '-webkit-text-fill-color') {
        return /^(currentcolor|inherit|initial|unset|revert(-layer)?)$/i.test(value)
          ? whole : `${before}color:${value}${tail}`;
      }
      // The engine reads the lines from the shorthand only.
      if (name.toLowerCase() === 'text-decoration-line') {
        return `${before}text-decoration:${value}${tail}`;
      }
      if (name.toLowerCase() === 'position') {
        return /^(-webkit-)?sticky$/i.test(value)
          ? `${before}position:relative${tail}` : whole;
      }
      if (name.toLowerCase() === 'display') {
        if (/^-webkit-(box|inline-box)$/i.test(value)) {
          return `${before}display:${/inline/i.test(value) ? 'inline-block' : 'block'}${tail}`;
        }
        return /^table-(header|footer)-group$/i.test(value)
          ? `${before}display:table-row-group${tail}` : whole;
      }
      if (name.toLowerCase() === 'font-weight') {
        const weight = engineWeight(value);
        return weight === value ? whole : `${before}${name}:${weight}${tail}`;
      }
      // The engine reads a line height after the size only with no space
      // around its slash, which the style library writes.
      const font = value.replace(/\s*\/\s*/, '/');
      const split = fontShorthand(font);
      if (!split) return font === value ? whole : `${before}font:${font}${tail}`;
      return `${before}font:${split[0]}${tail};font-weight:${split[1]}${tail}`;
    });
}

// The engine reads a one-value `overflow` only: the two halves a sheet's
// rule gives back for it (`overflow: hidden` comes out of a parsed rule as
// them), when alike, as the shorthand; the shorthand's two values, unlike,
// as the halves (which the host reads).
function overflowShorthand(text) {
  if (!/overflow/i.test(text)) return text;
  return text.replace(
    /(^|[;{\s])overflow-x\s*:\s*([a-z-]+)\s*(!\s*important)?\s*;\s*overflow-y\s*:\s*([a-z-]+)\s*(!\s*important)?\s*(?=;|}|$)/gi,
    (whole, before, x, xImportant, y, yImportant) =>
      (x.toLowerCase() === y.toLowerCase() && !xImportant === !yImportant
        ? `${before}overflow:${x}${xImportant ? ' !important' : ''}` : whole))
    .replace(
      /(^|[;{\s])overflow\s*:\s*([a-z-]+)\s+([a-z-]+)\s*(!\s*important)?\s*(?=;|}|$)/gi,
      (whole, before, x, y, important) => {
        const tail = important ? ' !important' : '';
        return x.toLowerCase() === y.toLowerCase()
          ? `${before}overflow:${x}${tail}`
          : `${before}overflow-x:${x}${tail};overflow-y:${y}${tail}`;
      });
}

// `text` (declarations, or a rule with its selector) with the shorthands
// written as longhands, `!important` kept, and the values the engine
// misreads as values it reads.
export function engineLonghands(text) {
  text = engineValues(engineBackgrounds(physicalLonghands(overflowShorthand(text))));
  if (!/inset/i.test(text) && !kMath.test(text)) return text;
  return text.replace(
    /(^|[;{\s])(inset(?:-block|-inline)?|margin|padding)\s*:\s*([^;}!]*?)\s*(!\s*important)?\s*(?=;|}|$)/gi,
    (whole, before, name, value, important) => {
      const longhands = insetLonghands(name, value);
      if (!longhands) return whole;
      const tail = important ? ' !important' : '';
      return before + longhands.map(([side, v]) => `${side}:${v}${tail}`).join(';');
    });
}

const kLogicalDeclaration = new RegExp(
  '(^|[;{\\s])((?:margin|padding|inset|scroll-margin|scroll-padding)-(?:inline|block)(?:-start|-end)?' +
  '|border-(?:inline|block)(?:-start|-end)?(?:-width|-style|-color)?' +
  '|(?:min-|max-)?(?:inline|block)-size|border-(?:start|end)-(?:start|end)-radius' +
  '|place-(?:items|content|self)|overflow-(?:inline|block)' +
  '|(?:margin|padding|inset|scroll-margin|scroll-padding|border-width|border-style|border-color)(?=\\s*:\\s*logical\\s))' +
  '\\s*:\\s*([^;}!]*?)\\s*(!\\s*important)?\\s*(?=;|}|$)', 'gi');

// Flow-relative and place-* declarations as their physical longhands.
function physicalLonghands(text) {
  if (!/inline|block|place-|-start-|-end-|logical/i.test(text)) return text;
  return text.replace(kLogicalDeclaration, (whole, before, name, value, important) => {
    const longhands = logicalLonghands(name, value);
    if (!longhands) return whole;
    const tail = important ? ' !important' : '';
    return before + longhands.map(([n, v]) => `${n}:${v}${tail}`).join(';');
  });
}
