// Colours and gradients in the forms the layout engine paints: it reads
// `#rgb`, `#rrggbb`, `rgb()`/`rgba()` with commas and colour names only, so
// other colour forms become `rgba()`, and gradients become images of a
// scheme the host paints (kGradientScheme, page_gradients.h).
import colorNames from 'color-name';
import {
  argumentsOf, mixedColorChannels, relativeColorChannels, spaceColorChannels,
} from './css-color-spaces.js';
import { conicGradientImage } from './conic-gradients.js';

export const kGradientScheme = 'vireo-gradient:';

const clamp = (value, low, high) => Math.min(high, Math.max(low, value));

function alphaOf(text) {
  if (text === undefined) return 1;
  const value = text.endsWith('%') ? parseFloat(text) / 100 : Number(text);
  return Number.isFinite(value) ? clamp(value, 0, 1) : NaN;
}

function hueOf(text) {
  const value = parseFloat(text);
  if (text.endsWith('turn')) return value * 360;
  if (text.endsWith('rad')) return (value * 180) / Math.PI;
  if (text.endsWith('grad')) return value * 0.9;
  return value;
}

function hslToRgb(h, s, l) {
  const k = (n) => (n + h / 30) % 12;
  const a = s * Math.min(l, 1 - l);
  const f = (n) => l - a * Math.max(-1, Math.min(k(n) - 3, 9 - k(n), 1));
  return [f(0), f(8), f(4)].map((v) => Math.round(v * 255));
}

// [r, g, b, a] of a colour the engine cannot read (hsl(), hwb(), rgb()
// with spaces or a slash, #rgba, #rrggbbaa); null for any other text.
export function colorChannels(text) {
  const lower = text.trim().toLowerCase();
  let match = /^#([0-9a-f]{4}|[0-9a-f]{8})$/.exec(lower);
  if (match) {
    const hex = match[1].length === 4
      ? [...match[1]].map((c) => c + c).join('') : match[1];
    const v = [0, 2, 4, 6].map((i) => parseInt(hex.slice(i, i + 2), 16));
    return [v[0], v[1], v[2], Math.round((v[3] / 255) * 1000) / 1000];
  }
  match = /^(rgba?|hsla?|hwb)\(([^()]*)\)$/.exec(lower);
  if (!match) return null;
  const [, kind, inside] = match;
  if (kind.startsWith('rgb') && inside.includes(',') && !inside.includes('/')) {
    return null;
  }
  const parts = inside.split(/[\s,/]+/).filter(Boolean);
  if (parts.length < 3 || parts.length > 4) return null;
  const alpha = alphaOf(parts[3]);
  let rgb;
  if (kind.startsWith('rgb')) {
    rgb = parts.slice(0, 3).map((part) => (part.endsWith('%')
      ? Math.round((parseFloat(part) * 255) / 100) : Math.round(Number(part))));
  } else {
    const h = ((hueOf(parts[0]) % 360) + 360) % 360;
    const a = clamp(parseFloat(parts[1]) / 100, 0, 1);
    const b = clamp(parseFloat(parts[2]) / 100, 0, 1);
    if (kind === 'hwb') {
      const sum = a + b;
      const white = sum > 1 ? a / sum : a;
      const black = sum > 1 ? b / sum : b;
      rgb = hslToRgb(h, 1, 0.5).map((v) =>
        Math.round((v / 255) * (1 - white - black) * 255 + white * 255));
    } else {
      rgb = hslToRgb(h, a, b);
    }
  }
  if (rgb.some(Number.isNaN) || Number.isNaN(alpha)) return null;
  return [...rgb.map((v) => clamp(v, 0, 255)), alpha];
}

const rgbaText = ([r, g, b, a]) => (a >= 1 ? `rgb(${r}, ${g}, ${b})`
  : `rgba(${r}, ${g}, ${b}, ${Math.round(a * 1000) / 1000})`);

// [r, g, b, a] of any colour the engine or colorChannels reads, mixes
// and relative colours too; `currentcolor` is `current` (a colour's text),
// unread without it.
export function anyColor(text, current = null) {
  const lower = text.trim().toLowerCase();
  if (lower === 'transparent') return [0, 0, 0, 0];
  if (lower === 'currentcolor') {
    return current && current.trim().toLowerCase() !== 'currentcolor'
      ? anyColor(current) : null;
  }
  if (colorNames[lower]) return [...colorNames[lower], 1];
  let match = /^#([0-9a-f]{3}|[0-9a-f]{6})$/.exec(lower);
  if (match) {
    const hex = match[1].length === 3
      ? [...match[1]].map((c) => c + c).join('') : match[1];
    return [0, 2, 4].map((i) => parseInt(hex.slice(i, i + 2), 16)).concat(1);
  }
  match = /^rgba?\(([^()]*)\)$/.exec(lower);
  if (match && match[1].includes(',')) {
    const parts = match[1].split(',').map((part) => part.trim());
    const rgb = parts.slice(0, 3).map((part) => Math.round(Number(part)));
    if (rgb.length === 3 && !rgb.some(Number.isNaN)) {
      return [...rgb, alphaOf(parts[3])];
    }
  }
  const channelsOf = (inner) => anyColor(inner, current);
  return colorChannels(lower) ?? spaceColorChannels(lower) ??
    mixedColor(lower, channelsOf) ?? relativeColorChannels(lower, channelsOf);
}

// [r, g, b, a] of a color-mix() text, or null.
function mixedColor(text, channelsOf) {
  const match = /^color-mix\((.*)\)$/.exec(text);
  return match ? mixedColorChannels(match[1], channelsOf) : null;
}

// `text` with each color-mix() and relative colour (`rgb(from …)`) the
// paint can read as rgba(), inner ones first; `currentcolor` in them is
// `current` (left as written without it).
export function plainMixes(text, current = null) {
  const opening = /\b(color-mix|rgba?|hsla?|hwb|oklab|oklch|lab|lch|color)\(\s*/gi;
  let out = '';
  let at = 0;
  for (;;) {
    opening.lastIndex = at;
    let found;
    do {
      found = opening.exec(text);
    } while (found && found[1].toLowerCase() !== 'color-mix' &&
      !/^from\s/i.test(text.slice(opening.lastIndex)));
    if (!found) return out + text.slice(at);
    const start = found.index;
    const open = start + found[1].length;
    let depth = 0;
    let end = open;
    for (; end < text.length; end++) {
      if (text[end] === '(') depth++;
      else if (text[end] === ')' && --depth === 0) break;
    }
    if (end >= text.length) return out + text.slice(at);
    const whole = `${found[1]}(${plainMixes(text.slice(open + 1, end), current)})`;
    const channels = anyColor(whole, current);
    out += text.slice(at, start) + (channels ? rgbaText(channels) : whole);
    at = end + 1;
  }
}

const kSides = { 'to top': 0, 'to right': 90, 'to bottom': 180,
  'to left': 270, 'to top right': 45, 'to right top': 45,
  'to bottom right': 135, 'to right bottom': 135, 'to bottom left': 225,
  'to left bottom': 225, 'to top left': 315, 'to left top': 315 };

// The host blends stops in sRGB: stops blended in another space get
// stops between them, mixed in that space, close enough for the eye.
const kBlendSteps = 8;
function blendStops(stops, [space, hue]) {
  const read = stops.map((stop) => {
    const [color, at] = stop.split('@');
    return { color: color.split(',').map(Number), at: at === '' ? null : Number(at) };
  });
  // Positions left out are spread between their neighbours.
  if (read[0].at === null) read[0].at = 0;
  if (read[read.length - 1].at === null) read[read.length - 1].at = 1;
  for (let i = 1; i < read.length; i++) {
    if (read[i].at !== null) {
      read[i].at = Math.max(read[i].at, read[i - 1].at);
      continue;
    }
    let j = i;
    while (read[j].at === null) j++;
    const from = read[i - 1].at;
    const step = (Math.max(read[j].at, from) - from) / (j - i + 1);
    for (let k = i; k < j; k++) read[k].at = from + step * (k - i + 1);
  }
  const how = `in ${space}${hue ? ` ${hue} hue` : ''}`;
  const out = [];
  for (let i = 0; i < read.length; i++) {
    const stop = read[i];
    out.push(`${stop.color.join(',')}@${stop.at}`);
    const next = read[i + 1];
    if (!next || next.at <= stop.at) continue;
    for (let k = 1; k < kBlendSteps; k++) {
      const t = k / kBlendSteps;
      const mixed = mixedColorChannels(
        `${how}, ${rgbaText(stop.color)} ${(1 - t) * 100}%, ${rgbaText(next.color)}`,
        anyColor);
      if (!mixed) break;
      const at = stop.at + (next.at - stop.at) * t;
      out.push(`${mixed.map((v, c) => (c < 3 ? Math.round(v) : v)).join(',')}@${at}`);
    }
  }
  stops.splice(0, stops.length, ...out);
}

const kAbsoluteUnits = {
  px: 1, cm: 96 / 2.54, mm: 96 / 25.4, q: 96 / 101.6, in: 96, pt: 96 / 72,
  pc: 16,
};

// A term of a stop's place as { unit: amount }: '' for the fraction of the
// gradient line, px, em and rem (the host measures those); null otherwise.
function placeTerm(word) {
  const match = /^([-+]?(?:\d*\.)?\d+(?:e[-+]?\d+)?)([a-z]*|%)$/i.exec(word);
  if (!match) return null;
  const value = Number(match[1]);
  const unit = match[2].toLowerCase();
  if (unit === '%') return { '': value / 100 };
  if (unit === 'em' || unit === 'rem') return { [unit]: value };
  if (unit in kAbsoluteUnits) return { px: value * kAbsoluteUnits[unit] };
  return unit === '' && value === 0 ? { '': 0 } : null;
}

// The sum or difference of terms within calc(), each maybe scaled by a
// number, as placeTerm's form.
function calcPlace(inside) {
  const tokens = inside.replace(/([*/()])/g, ' $1 ').trim().split(/\s+/);
  const total = {};
  let sign = 1;
  for (let i = 0; i < tokens.length;) {
    let scale = sign;
    let term = null;
    for (;;) {
      const token = tokens[i++];
      const number = Number(token);
      if (token !== undefined && token !== '' && Number.isFinite(number) &&
          !/[a-z%]/i.test(token)) {
        scale *= number;
      } else {
        const read = token === undefined ? null : placeTerm(token);
        if (!read || term) return null;
        term = read;
      }
      if (tokens[i] === '*') {
        i++;
      } else if (tokens[i] === '/') {
        const by = Number(tokens[i + 1]);
        if (!by) return null;
        scale /= by;
        i += 2;
        if (tokens[i] === '*') i++;
        else break;
      } else {
        break;
      }
    }
    if (!term) return null;
    for (const [unit, amount] of Object.entries(term)) {
      total[unit] = (total[unit] ?? 0) + amount * scale;
    }
    if (i >= tokens.length) break;
    if (tokens[i] !== '+' && tokens[i] !== '-') return null;
    sign = tokens[i] === '-' ? -1 : 1;
    i++;
  }
  return total;
}

// A stop's or hint's place as the host reads it: terms summed, a bare
// number the fraction of the line ("0.5-10px+1em"); null for none.
function stopPlace(word) {
  const calc = /^calc\((.*)\)$/i.exec(word);
  const terms = calc ? calcPlace(calc[1]) : placeTerm(word);
  if (!terms) return null;
  const written = Object.entries(terms).map(([unit, amount]) =>
    `${amount >= 0 ? '+' : ''}${amount}${unit}`).join('');
  return written.replace(/^\+/, '') || '0';
}

// A gradient as the host's image URL: kind;angle;r,g,b,a@stop|...; a
// colour hint is a place alone, "@place".
function gradientImage(kind, inside) {
  const parts = argumentsOf(inside);
  let angle = 180;
  // The colour space the stops blend in, apart from the direction.
  let space = null;
  const blend = /(?:^|\s)in\s+([a-z0-9-]+)(?:\s+(shorter|longer|increasing|decreasing)\s+hue)?(?=\s|$)/
    .exec(parts[0].toLowerCase());
  if (blend) {
    space = blend.slice(1).filter(Boolean);
    parts[0] = (parts[0].slice(0, blend.index) +
      parts[0].slice(blend.index + blend[0].length)).trim();
    if (!parts[0]) parts.shift();
  }
  if (kind.includes('conic')) {
    const conic = conicGradientImage(kind.replace('-gradient', ''), parts,
      anyColor);
    if (!conic) return null;
    if (space && space[0] !== 'srgb') {
      const fields = conic.split(';');
      const stops = fields[2].split('|');
      blendStops(stops, space);
      fields[2] = stops.join('|');
      return `url("${kGradientScheme}${fields.join(';')}")`;
    }
    return `url("${kGradientScheme}${conic}")`;
  }
  const first = (parts[0] ?? '').toLowerCase();
  if (kind.includes('linear')) {
    if (first in kSides) {
      angle = kSides[first];
      parts.shift();
    } else if (/^-?[\d.]+(deg|turn|rad|grad)$/.test(first)) {
      angle = hueOf(first);
      parts.shift();
    }
  } else if (!anyColor(first.split(/\s+(?![^(]*\))/)[0])) {
    // A radial gradient's shape and position: the centre and the farthest
    // corner are taken.
    parts.shift();
  }
  const stops = [];
  let measured = false;
  for (const part of parts) {
    const words = part.trim().split(/\s+(?![^(]*\))/);
    const color = anyColor(words[0]);
    if (!color) {
      // A colour hint between two stops.
      const hint = words.length === 1 ? stopPlace(words[0]) : null;
      if (hint === null || !stops.length || stops[stops.length - 1].startsWith('@')) {
        return null;
      }
      stops.push(`@${hint}`);
      measured = true;
      continue;
    }
    // A stop at one or two places (lengths the host measures along the
    // gradient line), else spread.
    const places = words.slice(1, 3).map((word) => stopPlace(word) ?? '');
    for (const at of places.length ? places : ['']) {
      if (/[a-z]/.test(at)) measured = true;
      stops.push(`${color.join(',')}@${at}`);
    }
  }
  if (stops.length < 1 || stops[stops.length - 1].startsWith('@')) return null;
  if (space && space[0] !== 'srgb' && !measured) {
    blendStops(stops, space);
  }
  const name = kind.replace('-gradient', '');
  return `url("${kGradientScheme}${name};${angle};${stops.join('|')}")`;
}

// `text` (declarations or one value) with colours and gradients in the
// engine's forms; what url() holds stays as written.
export function plainColors(text) {
  if (!/#|rgb|hsl|hwb|gradient|lab\(|lch\(|color\(|color-mix/i.test(text)) {
    return text;
  }
  return text.split(/(url\((?:"[^"]*"|'[^']*'|[^)]*)\))/i).map((piece, i) => {
    if (i % 2) return piece;
    return plainMixes(piece).replace(
      /((?:repeating-)?(?:linear|radial|conic)-gradient)\(((?:[^()]|\([^()]*\))*)\)/gi,
      (whole, kind, inside) => gradientImage(kind.toLowerCase(), inside) ?? whole)
      .replace(/\b(?:rgba?|hsla?|hwb|oklch|oklab|lab|lch|color)\([^()]*\)|#[0-9a-fA-F]{4,8}\b/gi,
        (whole) => {
          const channels = colorChannels(whole) ?? spaceColorChannels(whole);
          return channels ? rgbaText(channels) : whole;
        });
  }).join('');
}

// A rule's text with plainColors in its declarations, its selector as
// written.
export function plainRuleColors(text) {
  const open = text.indexOf('{');
  if (open < 0) return plainColors(text);
  return text.slice(0, open + 1) + plainColors(text.slice(open + 1));
}
