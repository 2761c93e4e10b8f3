// The document's title as the page changes it: `document.title`, a title
// element added, removed or given new text. The host hears that it may
// have changed, reads it again after the page's task and tells the
// browser when it did.
import { hooks } from './hooks.js';

const titleSinks = new WeakMap();

const isTitle = (node) => node != null && node.localName === 'title';

// The first title element's text, its ASCII whitespace stripped and
// collapsed, as a document's title is; null without a title element.
export function titleOf(document) {
  const title = document.querySelector('title');
  return title
    ? title.textContent.replace(/[\t\n\f\r ]+/g, ' ').trim()
    : null;
}

// Calls `sink` (without arguments) whenever a change may have touched
// `document`'s title.
export function watchTitle(document, sink) {
  titleSinks.set(document, sink);
}

// A node inserted (no parent given), removed from `parent`, or a text
// whose data changed (its parent given).
hooks.mutated = (node, parent) => {
  const at = parent || node.parentNode;
  if (!isTitle(node) && !isTitle(at) && !(node.localName === 'head')) return;
  const sink = titleSinks.get(node.ownerDocument);
  if (sink) sink();
};
