// Import maps a script puts into a document once it was parsed: each
// `<script type="importmap">` that joins the document goes to the host's
// sink once, as `sink(element, text, hasSrc)`; the host takes it or warns
// that it came too late.
import { hooks } from './hooks.js';

const sinks = new WeakMap();
const seen = new WeakSet();

function isImportMap(element) {
  return element.localName === 'script' &&
    (element.getAttribute('type') || '').trim().toLowerCase() === 'importmap';
}

function report(node) {
  if (node.nodeType !== 1 || !node.isConnected) return;
  const sink = sinks.get(node.ownerDocument);
  if (!sink) return;
  const found = [...node.querySelectorAll('script')];
  if (node.localName === 'script') found.unshift(node);
  for (const element of found) {
    if (seen.has(element) || !isImportMap(element)) continue;
    seen.add(element);
    sink(element, element.textContent, element.hasAttribute('src'));
  }
}

{
  const mutated = hooks.mutated;
  hooks.mutated = (node, parent) => {
    if (mutated) mutated(node, parent);
    if (!parent) report(node);
  };
}

// From now on the import maps that join `document` go to `sink`; those it
// holds already were the parser's.
export function watchImportMaps(document, sink) {
  for (const element of document.querySelectorAll('script')) seen.add(element);
  sinks.set(document, sink);
}
