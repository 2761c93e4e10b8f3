// The cursor the pointer shows over a page: the `cursor` style of the
// element the last layout has under the point, as the engine's cursor
// type numbers.
import { elementAtPoint } from './layout.js';

const kLastCursor = Symbol('lastCursor');
const kCustom = 45;
// The style's keywords; `auto` and unknown ones show the default arrow.
const kTypes = new Map(Object.entries({
  auto: 0, default: 0, crosshair: 1, pointer: 2, text: 3, wait: 4, help: 5,
  'e-resize': 6, 'n-resize': 7, 'ne-resize': 8, 'nw-resize': 9,
  's-resize': 10, 'se-resize': 11, 'sw-resize': 12, 'w-resize': 13,
  'ns-resize': 14, 'ew-resize': 15, 'nesw-resize': 16, 'nwse-resize': 17,
  'col-resize': 18, 'row-resize': 19, 'all-scroll': 20, move: 29,
  'vertical-text': 30, cell: 31, 'context-menu': 32, alias: 33,
  progress: 34, 'no-drop': 35, copy: 36, none: 37, 'not-allowed': 38,
  'zoom-in': 39, 'zoom-out': 40, grab: 41, grabbing: 42,
}));
const kUrlText = String.raw`url\(\s*(?:"([^"]*)"|'([^']*)'|([^)'"\s]*))\s*\)`;
const kHotspot = String.raw`(?:\s+(\d+(?:\.\d+)?)\s+(\d+(?:\.\d+)?))?`;
const kUrl = new RegExp(`^${kUrlText}${kHotspot}$`);
// `image-set(url(a.png) 1x, url(b.png) 2x) x y`: images for device pixel
// ratios, the hotspot in CSS pixels.
const kImageSet = new RegExp(
  String.raw`^(?:-webkit-)?image-set\((.*)\)${kHotspot}$`, 'i');
const kCandidate = new RegExp(
  String.raw`^(?:${kUrlText}|"([^"]*)"|'([^']*)')(?:\s+(\d+(?:\.\d+)?)x)?$`);

// The candidate of an image set for `ratio`: the smallest resolution at
// or above it, else the largest; null when the set does not parse.
function pickImage(list, ratio) {
  const candidates = [];
  for (const text of list.split(',')) {
    const match = kCandidate.exec(text.trim());
    if (!match) return null;
    const url = match[1] ?? match[2] ?? match[3] ?? match[4] ?? match[5];
    const scale = Number(match[6] || 1);
    if (!(scale > 0)) return null;
    candidates.push({ url, scale });
  }
  if (!candidates.length) return null;
  candidates.sort((a, b) => a.scale - b.scale);
  return candidates.find((c) => c.scale >= ratio) ||
    candidates[candidates.length - 1];
}

// [type] for a keyword, or [45, url, x, y, fallback type, scale] for an
// image drawn at `scale` image pixels per CSS pixel, its hotspot in image
// pixels (the fallback shows while the page has not loaded it).
function parseCursor(value, ratio) {
  const items = splitList(String(value || ''));
  const last = items[items.length - 1].toLowerCase();
  const fallback = kTypes.get(last) ?? 0;
  for (const item of items) {
    const match = kUrl.exec(item);
    if (match) {
      const url = match[1] ?? match[2] ?? match[3] ?? '';
      return [kCustom, url, Math.floor(Number(match[4] || 0)),
        Math.floor(Number(match[5] || 0)), fallback, 1];
    }
    const set = kImageSet.exec(item);
    const image = set && pickImage(set[1], ratio);
    if (image) {
      return [kCustom, image.url,
        Math.floor(Number(set[2] || 0) * image.scale),
        Math.floor(Number(set[3] || 0) * image.scale), fallback, image.scale];
    }
  }
  return [fallback];
}

// The items of a comma-separated list, commas inside parentheses kept.
function splitList(text) {
  const items = [];
  let depth = 0;
  let start = 0;
  for (let i = 0; i < text.length; i++) {
    if (text[i] === '(') depth++;
    else if (text[i] === ')') depth--;
    else if (text[i] === ',' && depth === 0) {
      items.push(text.slice(start, i).trim());
      start = i + 1;
    }
  }
  items.push(text.slice(start).trim());
  return items;
}

// The cursor at (x, y) of the view; null when it is the one answered last
// for this document.
export function cursorAt(document, x, y) {
  const target = elementAtPoint(document, x, y) || document.documentElement;
  const view = document.defaultView;
  if (!target || !view) return null;
  const cursor = parseCursor(view.getComputedStyle(target).cursor,
    view.devicePixelRatio || 1);
  const key = cursor.join(' ');
  if (document[kLastCursor] === key) return null;
  document[kLastCursor] = key;
  return cursor;
}
