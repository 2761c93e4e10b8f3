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
const kUrl = /^url\(\s*(?:"([^"]*)"|'([^']*)'|([^)'"\s]*))\s*\)(?:\s+(\d+(?:\.\d+)?)\s+(\d+(?:\.\d+)?))?$/;

// [type] for a keyword, or [45, url, x, y, fallback type] for an image
// (the fallback shows while the page has not loaded it).
function parseCursor(value) {
  const items = String(value || '').split(',').map((item) => item.trim());
  const last = items[items.length - 1].toLowerCase();
  const fallback = kTypes.get(last) ?? 0;
  for (const item of items) {
    const match = kUrl.exec(item);
    if (match) {
      const url = match[1] ?? match[2] ?? match[3] ?? '';
      return [kCustom, url, Math.floor(Number(match[4] || 0)),
        Math.floor(Number(match[5] || 0)), fallback];
    }
  }
  return [fallback];
}

// The cursor at (x, y) of the view; null when it is the one answered last
// for this document.
export function cursorAt(document, x, y) {
  const target = elementAtPoint(document, x, y) || document.documentElement;
  const view = document.defaultView;
  if (!target || !view) return null;
  const cursor = parseCursor(view.getComputedStyle(target).cursor);
  const key = cursor.join(' ');
  if (document[kLastCursor] === key) return null;
  document[kLastCursor] = key;
  return cursor;
}
