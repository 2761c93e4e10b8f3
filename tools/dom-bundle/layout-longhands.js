// Shorthands the layout engine does not read, as the longhands it does:
// `inset` (positioning libraries write `inset: 0 auto auto 0`), and its
// block and inline halves in horizontal writing; `background` (see
// background-longhands.js).
import { engineBackgrounds } from './background-longhands.js';

const kSides = ['top', 'right', 'bottom', 'left'];

// Space-separated values, keeping functions (calc(), var()) whole.
function values(text) {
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
    default:
      return null;
  }
}

// `text` (declarations, or a rule with its selector) with the shorthands
// written as longhands, `!important` kept.
export function engineLonghands(text) {
  text = engineBackgrounds(text);
  if (!/inset/i.test(text)) return text;
  return text.replace(
    /(^|[;{\s])(inset(?:-block|-inline)?)\s*:\s*([^;}!]*?)\s*(!\s*important)?\s*(?=;|}|$)/gi,
    (whole, before, name, value, important) => {
      const longhands = insetLonghands(name, value);
      if (!longhands) return whole;
      const tail = important ? ' !important' : '';
      return before + longhands.map(([side, v]) => `${side}:${v}${tail}`).join(';');
    });
}
