// Where a document shows its iframes, for the browser: it sends a frame
// in another renderer the mouse events at points inside its box, so the
// box is the iframe's content area as laid out, in client coordinates.
import { noteScrolled } from './changes.js';

const round = (value) => Math.round(Number(value) || 0);

// Documents whose scrolls (their own or a container's) count as changes
// that move their iframes.
const scrollWatched = new WeakSet();

// Per iframe, in tree order: "x y width height", or "" for one that
// shows nowhere or lets the pointer through to the document.
export function frameBoxes(document) {
  if (!scrollWatched.has(document)) {
    scrollWatched.add(document);
    document.addEventListener('scroll', () => noteScrolled(), true);
  }
  const view = document.defaultView;
  return [...document.querySelectorAll('iframe')].map((frame) => {
    if (!frame.isConnected) return '';
    const style = view ? view.getComputedStyle(frame) : null;
    if (style && (style.visibility === 'hidden' ||
        style.pointerEvents === 'none' || style.display === 'none')) {
      return '';
    }
    const box = frame.getBoundingClientRect();
    if (!box.width || !box.height) return '';
    const [width, height] = contentSize(frame, style);
    const pad = (name) => (style ? parseFloat(style[name]) || 0 : 0);
    const left = pad('paddingLeft');
    const top = pad('paddingTop');
    return [box.left + frame.clientLeft + left, box.top + frame.clientTop + top,
      width, height].map(round).join(' ');
  });
}

function contentSize(frame, style) {
  const pad = (name) => (style ? parseFloat(style[name]) || 0 : 0);
  return [
    Math.max(0, frame.clientWidth - pad('paddingLeft') - pad('paddingRight')),
    Math.max(0, frame.clientHeight - pad('paddingTop') - pad('paddingBottom')),
  ];
}

// [width, height] of the content area `frame` (an iframe laid out in its
// document) gives the document it shows: that document's viewport.
export function frameContentSize(frame) {
  if (!frame || !frame.isConnected) return [0, 0];
  const view = frame.ownerDocument.defaultView;
  const style = view ? view.getComputedStyle(frame) : null;
  const [width, height] = contentSize(frame, style);
  if (width || height || !style) return [width, height].map(round);
  // Not laid out yet (its document still loading): the size its style
  // gives, else an iframe's own.
  return [parseFloat(style.width) || 300, parseFloat(style.height) || 150]
    .map(round);
}
