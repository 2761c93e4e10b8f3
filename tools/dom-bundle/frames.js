// A document's iframe elements in the order their frames were made: the
// parsed ones in document order, then each one a script connects later.
// The browser numbers a document's child frames in that same order, so
// an element's place in this list is its frame's place.
import { hooks } from './hooks.js';

const lists = new WeakMap();
const sinks = new WeakMap();

function describeFrame(frame) {
  return {
    name: frame.getAttribute('name') ?? '',
    src: frame.getAttribute('src') ?? '',
    srcdoc: frame.hasAttribute('srcdoc') ? frame.getAttribute('srcdoc') : null,
  };
}

// Starts the list of `document` from its parsed iframes and hands `sink`
// each iframe connected from now on, described as the parsed ones are;
// and, with its place, each listed iframe given a new `src`.
export function watchFrames(document, sink) {
  lists.set(document, [...document.querySelectorAll('iframe')]);
  sinks.set(document, sink);
}

// The list (the same array each time, growing); empty for a document
// that is not watched.
export function frameElements(document) {
  return lists.get(document) || [];
}

const previousConnected = hooks.connected;
hooks.connected = (element) => {
  if (previousConnected) previousConnected(element);
  if (!element.isConnected) return;
  const document = element.ownerDocument;
  const list = lists.get(document);
  if (!list) return;
  const frames = [...element.querySelectorAll('iframe')];
  if (element.localName === 'iframe') frames.unshift(element);
  const sink = sinks.get(document);
  for (const frame of frames) {
    // A frame moved within its document keeps the frame it has.
    if (list.includes(frame)) continue;
    list.push(frame);
    sink(describeFrame(frame));
  }
};

const previousAttribute = hooks.attributeChanged;
hooks.attributeChanged = (element, name) => {
  if (previousAttribute) previousAttribute(element, name);
  if (name !== 'src' || element.localName !== 'iframe' ||
      !element.isConnected || element.hasAttribute('srcdoc')) {
    return;
  }
  const list = lists.get(element.ownerDocument);
  const index = list ? list.indexOf(element) : -1;
  if (index >= 0) sinks.get(element.ownerDocument)(describeFrame(element), index);
};
