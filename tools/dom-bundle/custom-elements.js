// Customized built-in elements: `customElements.define(name, Class,
// { extends: 'button' })` makes `Class` the class of `<button is=name>`
// elements (parsed, upgraded, or made by `createElement('button',
// { is: name })` or `new Class()`), and of no element of another local
// name. The library keeps the definitions; this decides which of them an
// element of a local name takes.

import { isValidCustomElementName } from './names.js';

// Each defined class's local name to extend; null for an autonomous one.
const extendsOf = new WeakMap();

// HTML elements of the plain HTMLElement interface, which may be extended
// like those with a class of their own.
const kPlainElements = new Set(['abbr', 'address', 'article', 'aside', 'b',
  'bdi', 'bdo', 'cite', 'code', 'dd', 'dfn', 'dt', 'em', 'figcaption',
  'figure', 'footer', 'header', 'hgroup', 'i', 'kbd', 'main', 'mark', 'nav',
  'noscript', 'rp', 'rt', 'ruby', 's', 'samp', 'section', 'small', 'strong',
  'sub', 'summary', 'sup', 'u', 'var', 'wbr']);

// Whether the definition `entry` (the library's) serves an element of
// `localName`, looked up by its `is` value when `byIs`, else by its name.
export function definitionFits(entry, localName, byIs) {
  const extended = extendsOf.get(entry.Class);
  if (extended === undefined) return true;
  return byIs ? extended === String(localName).toLowerCase()
    : extended === null;
}

export function installCustomizedBuiltIns(Registry, DOMException, htmlClasses) {
  const libraryDefine = Registry.prototype.define;
  Object.defineProperty(Registry.prototype, 'define', {
    value: function define(name, Class, options) {
      if (!isValidCustomElementName(String(name))) {
        throw new DOMException("Failed to execute 'define' on " +
          `'CustomElementRegistry': "${String(name)}" is not a valid ` +
          'custom element name', 'SyntaxError');
      }
      const extended = options && options.extends !== undefined
        ? String(options.extends).toLowerCase() : null;
      if (extended !== null && (extended.includes('-') ||
          (!htmlClasses.has(extended) && !kPlainElements.has(extended)))) {
        throw new DOMException("Failed to execute 'define' on " +
          `'CustomElementRegistry': "${extended}" is not a built-in ` +
          'element name.', 'NotSupportedError');
      }
      const result = libraryDefine.call(this, name, Class,
        extended === null ? {} : { extends: extended });
      extendsOf.set(Class, extended);
      return result;
    },
    configurable: true,
    writable: true,
  });
}
