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
    opaque: frame.hasAttribute('sandbox') &&
        !frame.getAttribute('sandbox').toLowerCase().split(/\s+/)
            .includes('allow-same-origin'),
    sandbox: frame.getAttribute('sandbox'),
  };
}

// Starts the list of `document` from its parsed iframes and hands `sink`
// each iframe connected from now on, described as the parsed ones are;
// with its place, each listed iframe given a new `src`; and null with
// its place for each one taken out of the document (later ones move up).
export function watchFrames(document, sink) {
  lists.set(document, [...document.querySelectorAll('iframe')]);
  sinks.set(document, sink);
}

// The list (the same array each time, growing); empty for a document
// that is not watched.
export function frameElements(document) {
  return lists.get(document) || [];
}

// An element other than an iframe that shows a frame of its own (an
// embed or object a plugin shows), loaded with `url`: listed as an iframe
// a script connects is.
export function addFrameElement(element, url) {
  const list = lists.get(element.ownerDocument);
  if (!list || list.includes(element)) return;
  list.push(element);
  sinks.get(element.ownerDocument)(
    { name: '', src: url, srcdoc: null, opaque: false, sandbox: null });
}

const kFrameOwners = 'iframe, embed, object';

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
    if (list.includes(frame)) continue;
    list.push(frame);
    sink(describeFrame(frame));
  }
};

const previousAttribute = hooks.attributeChanged;
hooks.attributeChanged = (element, name) => {
  if (previousAttribute) previousAttribute(element, name);
  // A new sandbox is told at once; the browser applies it from the
  // frame's next navigation.
  if (name === 'sandbox' && element.localName === 'iframe' &&
      element.isConnected) {
    const list = lists.get(element.ownerDocument);
    const index = list ? list.indexOf(element) : -1;
    if (index >= 0) {
      sinks.get(element.ownerDocument)(
          { ...describeFrame(element), sandboxChanged: true }, index);
    }
    return;
  }
  // A new srcdoc shows at once, and without it the src (or about:blank)
  // shows again; a src counts only without a srcdoc.
  if (element.localName !== 'iframe' || !element.isConnected ||
      (name !== 'srcdoc' &&
       (name !== 'src' || element.hasAttribute('srcdoc')))) {
    return;
  }
  const list = lists.get(element.ownerDocument);
  const index = list ? list.indexOf(element) : -1;
  if (index >= 0) sinks.get(element.ownerDocument)(describeFrame(element), index);
};

// An iframe out of its document loses its frame; put back, it gets a new
// one, as a moved iframe does.
const previousDisconnected = hooks.disconnected;
hooks.disconnected = (element) => {
  if (previousDisconnected) previousDisconnected(element);
  const document = element.ownerDocument;
  const list = lists.get(document);
  if (!list || !list.length || (!element.matches?.(kFrameOwners) &&
                                !element.querySelector?.(kFrameOwners))) {
    return;
  }
  const sink = sinks.get(document);
  for (let index = list.length - 1; index >= 0; --index) {
    if (list[index].isConnected) continue;
    list.splice(index, 1);
    sink(null, index);
  }
};
