// Files the user dropped on a page: the drag's events at the element under
// the point, the drop only when the page accepted the drag (prevented its
// dragover). The files come as the browser's records, which it lets this
// process read; each world makes its own File objects of them.
import { DragEvent } from './window.js';
import { elementAtPoint } from './layout.js';

const kDropped = Symbol('dropped');

export function dispatchDrop(document, x, y, text) {
  let records = [];
  try {
    records = JSON.parse(String(text || '[]'));
  } catch (error) {
    return true;
  }
  const target = elementAtPoint(document, x, y) || document.documentElement;
  if (!target) return true;
  const init = { bubbles: true, cancelable: true, composed: true,
    view: document.defaultView, clientX: x, clientY: y, screenX: x,
    screenY: y };
  const event = (type, files) => {
    const made = new DragEvent(type, init);
    made[kDropped] = files;
    return made;
  };
  target.dispatchEvent(event('dragenter', []));
  // A page that does not take the drag gets no drop.
  if (target.dispatchEvent(event('dragover', []))) {
    target.dispatchEvent(event('dragleave', []));
    return true;
  }
  return target.dispatchEvent(event('drop', records));
}

// The records a drag event of `dispatchDrop` carries; null for any other
// event.
export function droppedFilesOf(event) {
  const files = event && event[kDropped];
  return Array.isArray(files) ? files.map((record) => ({ ...record })) : null;
}
