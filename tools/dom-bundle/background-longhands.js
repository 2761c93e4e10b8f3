// Backgrounds as the layout engine reads them: it paints one layer and
// knows the longhands, not the `background` shorthand's `position / size`
// and box forms (which the sheets' own serialisation writes whenever a
// rule sets every longhand). The shorthand becomes its longhands, and
// every layer list keeps its first layer, the one painted on top, for the
// engine; the whole list goes beside it under the host's name for the
// list (kLayerPrefix), which paints the layers below.
const kRepeats = new Set(['repeat', 'repeat-x', 'repeat-y', 'no-repeat',
  'space', 'round']);
const kBoxes = new Set(['border-box', 'padding-box', 'content-box']);
const kAttachments = new Set(['scroll', 'fixed', 'local']);
const kPositions = new Set(['left', 'right', 'top', 'bottom', 'center']);
const kWide = new Set(['inherit', 'initial', 'unset', 'revert',
  'revert-layer']);
const kListed = new Set(['background-image', 'background-position',
  'background-size', 'background-repeat', 'background-origin',
  'background-clip', 'background-attachment']);
// The lists the host paints each layer by (attachment is the first's).
const kLayered = ['background-image', 'background-position',
  'background-size', 'background-repeat', 'background-origin',
  'background-clip'];
export const kLayerPrefix = '-vireo-';

// `text` split at top-level `separator`s (outside quotes and brackets).
function split(text, separator) {
  const out = [];
  let depth = 0;
  let quote = '';
  let current = '';
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (quote) {
      if (c === '\\' && i + 1 < text.length) {
        current += c + text[++i];
        continue;
      }
      if (c === quote) quote = '';
    } else if (c === '"' || c === '\'') {
      quote = c;
    } else if (c === '(') {
      depth++;
    } else if (c === ')') {
      depth--;
    } else if (depth === 0 && separator.test(c)) {
      out.push(current, c);
      current = '';
      continue;
    }
    current += c;
  }
  out.push(current);
  return out;
}

const words = (text) => split(text.trim(), /\s/)
  .filter((part, i) => i % 2 === 0 && part !== '');
const firstLayer = (value) => split(value, /,/)[0].trim();
const isLength = (word) => /^[-+]?(\d*\.)?\d+(e[-+]?\d+)?([a-z]+|%)?$/i.test(word) ||
  /^(calc|min|max|clamp)\(/i.test(word);
const repeatOf = (x, y) => {
  const plain = (v) => (v === 'space' || v === 'round' ? 'repeat' : v);
  if (!y) return plain(x);
  if (plain(x) === plain(y)) return plain(x);
  return plain(x) === 'repeat' ? 'repeat-x' : 'repeat-y';
};

// The longhands of a `background` value (its first layer, and the colour
// of its last), with each layer list whole under kLayerPrefix, or null
// for a value this does not read.
export function backgroundLonghands(value) {
  const text = value.trim();
  if (!text || /var\(|env\(|attr\(/i.test(text) ||
      kWide.has(text.toLowerCase())) {
    return null;
  }
  const layers = split(text, /,/).filter((part, i) => i % 2 === 0);
  const kInitial = {
    'background-image': 'none', 'background-position': '0% 0%',
    'background-size': 'auto', 'background-repeat': 'repeat',
    'background-origin': 'padding-box', 'background-clip': 'border-box',
  };
  const longhands = {
    'background-color': 'transparent', ...kInitial,
    'background-attachment': 'scroll',
  };
  const lists = Object.fromEntries(kLayered.map((name) => [name, []]));
  const colour = [];
  for (let at = 0; at < layers.length; at++) {
    const first = at === 0;
    const last = at === layers.length - 1;
    const layer = { ...kInitial };
    const halves = split(layers[at], /\//).filter((part, i) => i % 2 === 0);
    if (halves.length > 2) return null;
    const tokens = words(halves[0]);
    if (halves.length === 2) {
      // The one or two sizes right after the slash; the rest go on.
      const after = words(halves[1]);
      let count = 0;
      while (count < Math.min(2, after.length) &&
          (isLength(after[count]) ||
           /^(auto|cover|contain)$/i.test(after[count]))) {
        count++;
      }
      if (!count) return null;
      layer['background-size'] = after.slice(0, count).join(' ');
      tokens.push(...after.slice(count));
    }
    const position = [];
    const repeat = [];
    const boxes = [];
    for (const token of tokens) {
      const word = token.toLowerCase();
      if (/^(url|image|image-set|cross-fade|element)\(/i.test(token) ||
          word === 'none') {
        layer['background-image'] = token;
      } else if (kRepeats.has(word)) {
        repeat.push(word);
      } else if (kBoxes.has(word)) {
        boxes.push(word);
      } else if (kAttachments.has(word)) {
        if (first) longhands['background-attachment'] = word;
      } else if (kPositions.has(word) || isLength(token)) {
        position.push(token);
      } else if (last) {
        colour.push(token);
      } else {
        return null;
      }
    }
    if (position.length) layer['background-position'] = position.join(' ');
    if (repeat.length) layer['background-repeat'] = repeatOf(...repeat);
    if (boxes.length) {
      layer['background-origin'] = boxes[0];
      layer['background-clip'] = boxes[1] ?? boxes[0];
    }
    for (const name of kLayered) lists[name].push(layer[name]);
    if (first) Object.assign(longhands, layer);
  }
  if (colour.length > 1) return null;
  if (colour.length) longhands['background-color'] = colour[0];
  for (const name of kLayered) {
    longhands[kLayerPrefix + name] = lists[name].join(', ');
  }
  return Object.entries(longhands);
}

// A layer list longhand's value as the host reads it: repeats in the
// engine's one-word forms.
function layerList(name, value) {
  const layers = split(value, /,/).filter((part, i) => i % 2 === 0)
    .map((layer) => layer.trim());
  if (name !== 'background-repeat') return layers.join(', ');
  return layers.map((layer) => repeatOf(...words(layer).map((w) =>
    w.toLowerCase()))).join(', ');
}

// `text` (declarations, or rules) with each `background` shorthand written
// as its longhands and each layer list longhand as its first layer, the
// lists whole beside them, `!important` kept.
export function engineBackgrounds(text) {
  if (!/background/i.test(text)) return text;
  const parts = split(text, /[;{}]/);
  for (let i = 0; i < parts.length; i += 2) {
    const match = /^(\s*)(background(?:-[a-z]+)?)\s*:([^]*)$/i.exec(parts[i]);
    if (!match) continue;
    const name = match[2].toLowerCase();
    let value = match[3];
    const important = /!\s*important\s*$/i.test(value);
    if (important) value = value.replace(/!\s*important\s*$/i, '');
    const tail = important ? ' !important' : '';
    if (name === 'background') {
      const longhands = backgroundLonghands(value);
      // One the engine reads itself has its one layer: no list from a
      // weaker rule stays.
      parts[i] = longhands
        ? match[1] + longhands.map(([n, v]) => `${n}:${v}${tail}`).join(';')
        : `${parts[i]};${kLayerPrefix}background-image:none${tail}`;
    } else if (kWide.has(value.trim().toLowerCase())) {
      if (kLayered.includes(name)) {
        parts[i] += `;${kLayerPrefix}${name}:${value.trim()}${tail}`;
      }
    } else if (kListed.has(name) && !/var\(/i.test(value)) {
      const layered = kLayered.includes(name)
        ? `;${kLayerPrefix}${name}:${layerList(name, value)}${tail}` : '';
      const first = name === 'background-repeat'
        ? layerList(name, firstLayer(value)) : firstLayer(value);
      parts[i] = `${match[1]}${name}:${first}${tail}${layered}`;
    }
  }
  return parts.join('');
}
