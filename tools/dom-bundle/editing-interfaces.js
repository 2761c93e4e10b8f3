// Interfaces of the editing and tree-querying members, listed with the
// window's (see window.js): each world gets its own classes over these.
// Nothing here imports the window, which imports this list.
import { Document } from 'linkedom';
import { XPathEvaluator, XPathExpression, XPathResult, installDocumentXPath } from
  './xpath-evaluation.js';
import { XMLSerializer } from './xml-serializer.js';
import { NodeFilter, NodeIterator } from './node-iterator.js';

// Where a caret sits: a node and an offset in it (see text-geometry.js).
export class CaretPosition {
  #node;
  #offset;
  constructor(node, offset) {
    this.#node = node;
    this.#offset = offset;
  }
  get offsetNode() { return this.#node; }
  get offset() { return this.#offset; }
  getClientRect() { return CaretPosition.rectOf(this); }
  // Set by the text geometry.
  static rectOf() { return null; }
}

installDocumentXPath(Document);

const kConstructible = 1;
export const editingInterfaces = [
  ['CaretPosition', CaretPosition, 0],
  ['XPathResult', XPathResult, 0],
  ['XPathExpression', XPathExpression, 0],
  ['XPathEvaluator', XPathEvaluator, kConstructible],
  ['XMLSerializer', XMLSerializer, kConstructible],
  ['NodeFilter', NodeFilter, 0],
  ['NodeIterator', NodeIterator, 0],
];
