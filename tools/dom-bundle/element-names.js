// An HTML document makes its elements under lowercase local names,
// whatever case the script wrote (`createElement('P')`, as editors and
// UI kits write their tag constants); serialisations and selectors then
// see `p`, as in a browser. XML documents keep the name as given.
import { DOMParser } from 'linkedom';

const htmlDocument = Object.getPrototypeOf(
  new DOMParser().parseFromString('<html></html>', 'text/html'));
const makeElement = htmlDocument.createElement;
const asciiLower = (name) => name.replace(/[A-Z]+/g, (s) => s.toLowerCase());

Object.defineProperty(htmlDocument, 'createElement', {
  value: function createElement(localName, options) {
    const name = String(localName);
    return makeElement.call(this, /[A-Z]/.test(name) ? asciiLower(name) : name,
      options);
  },
  writable: true,
  configurable: true,
});
