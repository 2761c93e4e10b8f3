// `document.adoptNode`: moves a node, with everything under it, into the
// document, out of wherever it was; the same node, not a copy.
import { Document } from 'linkedom';
import { END, NEXT } from './node_modules/linkedom/esm/shared/symbols.js';

const kDocumentNode = 9;
const kElementNode = 1;
const kFragmentNode = 11;

function own(node, document) {
  node.ownerDocument = document;
  if (node.nodeType === kElementNode) {
    for (const attribute of node.attributes) attribute.ownerDocument = document;
  }
}

Object.defineProperty(Document.prototype, 'adoptNode', {
  value: function adoptNode(node) {
    if (arguments.length === 0 || !node || typeof node.nodeType !== 'number') {
      throw new TypeError("Failed to execute 'adoptNode' on 'Document': " +
        "parameter 1 is not of type 'Node'.");
    }
    if (node.nodeType === kDocumentNode) {
      throw new DOMException("Failed to execute 'adoptNode' on 'Document': " +
        'The node provided is a document, which may not be adopted.',
      'NotSupportedError');
    }
    if (node.nodeType === kFragmentNode && node.host) {
      throw new DOMException("Failed to execute 'adoptNode' on 'Document': " +
        'The node provided is a shadow root, which may not be adopted.',
      'HierarchyRequestError');
    }
    if (node.parentNode) node.parentNode.removeChild(node);
    if (node.ownerDocument === this) return node;
    own(node, this);
    if (node.nodeType === kElementNode || node.nodeType === kFragmentNode) {
      for (let next = node[NEXT], end = node[END]; next && next !== end;
        next = next[NEXT]) {
        if (next.nodeType !== undefined) own(next, this);
      }
    }
    return node;
  },
  configurable: true,
  writable: true,
});
