// `adoptedStyleSheets` of a document and of a shadow root: constructed
// sheets a script hands over. A document's come after the sheets of its
// tree in the cascade (style.js) and in the markup laid out and painted
// (layout.js); a shadow root keeps its own list.
import { Document, ShadowRoot } from 'linkedom';
import * as cssom from 'cssomnom/parse';
import { hooks } from './hooks.js';

const kAdopted = Symbol('adoptedStyleSheets');

// The document's adopted sheets, in order; empty for none.
export function adoptedSheetsOf(document) {
  return (document && document[kAdopted]) || [];
}

function adopt(holder, value, where) {
  if (value === null || value === undefined ||
      typeof value[Symbol.iterator] !== 'function') {
    throw new TypeError(`Failed to set the 'adoptedStyleSheets' property ` +
      `on '${where}': The provided value cannot be converted to a sequence.`);
  }
  const sheets = [...value];
  for (const sheet of sheets) {
    if (!(sheet instanceof cssom.CSSStyleSheet)) {
      throw new TypeError(`Failed to set the 'adoptedStyleSheets' property ` +
        `on '${where}': Failed to convert value to 'CSSStyleSheet'.`);
    }
    if (sheet.ownerNode || sheet._ownerNode) {
      throw new globalThis.DOMException(`Failed to set the ` +
        `'adoptedStyleSheets' property on '${where}': Can't adopt non-` +
        'constructed stylesheets.', 'NotAllowedError');
    }
  }
  holder[kAdopted] = sheets;
  // The cascade's indexes of the document go stale.
  if (hooks.changed) hooks.changed(null, 'adoptedStyleSheets');
}

Object.defineProperty(Document.prototype, 'adoptedStyleSheets', {
  get() { return [...adoptedSheetsOf(this)]; },
  set(value) { adopt(this, value, 'Document'); },
  configurable: true,
  enumerable: true,
});
Object.defineProperty(ShadowRoot.prototype, 'adoptedStyleSheets', {
  get() { return [...(this[kAdopted] || [])]; },
  set(value) { adopt(this, value, 'ShadowRoot'); },
  configurable: true,
  enumerable: true,
});
