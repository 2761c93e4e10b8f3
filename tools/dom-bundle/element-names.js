// An HTML document makes its elements under lowercase local names,
// whatever case the script wrote (`createElement('P')`, as editors and
// UI kits write their tag constants); serialisations and selectors then
// see `p`, as in a browser. XML documents, and `createElementNS` in any
// namespace, keep the name as given.
import { DOMParser } from 'linkedom';

const htmlDocument = Object.getPrototypeOf(
  new DOMParser().parseFromString('<html></html>', 'text/html'));
const makeElement = htmlDocument.createElement;
const asciiLower = (name) => name.replace(/[A-Z]+/g, (s) => s.toLowerCase());

let keepCase = false;

Object.defineProperty(htmlDocument, 'createElement', {
  value: function createElement(localName, options) {
    const name = String(localName);
    return makeElement.call(this,
      !keepCase && /[A-Z]/.test(name) ? asciiLower(name) : name, options);
  },
  writable: true,
  configurable: true,
});

// The library makes namespaced elements through `createElement`; the
// document's own `createElementNS` (and any wrapper of it) is looked up
// at each call.
const base = Object.getPrototypeOf(htmlDocument);
Object.defineProperty(htmlDocument, 'createElementNS', {
  value: function createElementNS(namespace, qualifiedName, options) {
    const outer = keepCase;
    keepCase = true;
    try {
      return base.createElementNS.call(this, namespace, qualifiedName, options);
    } finally {
      keepCase = outer;
    }
  },
  writable: true,
  configurable: true,
});
