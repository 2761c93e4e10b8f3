// An element's data map follows its data attributes as they change, and
// lists them as its own enumerable properties (`Object.keys`, spreading),
// as web code reads them.
import * as dom from 'linkedom';
import { DOMStringMap } from './node_modules/linkedom/esm/dom/string-map.js';

const kMaps = new WeakMap();  // element -> its data map
const attributeOf = (name) =>
  'data-' + name.replace(/[A-Z]/g, (letter) => '-' + letter.toLowerCase());
const propertyOf = (attribute) =>
  attribute.slice(5).replace(/-([a-z])/g, (_, letter) => letter.toUpperCase());

function names(element) {
  const list = [];
  for (const { name } of element.attributes) {
    if (name.startsWith('data-')) list.push(propertyOf(name));
  }
  return list;
}

function mapOf(element) {
  const target = Object.create(DOMStringMap.prototype);
  const has = (name) => typeof name === 'string' &&
    element.hasAttribute(attributeOf(name));
  return new Proxy(target, {
    get(map, name) {
      return has(name) ? element.getAttribute(attributeOf(name)) : undefined;
    },
    set(map, name, value) {
      if (typeof name !== 'string') return false;
      element.setAttribute(attributeOf(name), String(value));
      return true;
    },
    deleteProperty(map, name) {
      if (has(name)) element.removeAttribute(attributeOf(name));
      return true;
    },
    has(map, name) { return has(name); },
    ownKeys() { return names(element); },
    getOwnPropertyDescriptor(map, name) {
      if (!has(name)) return undefined;
      return {
        value: element.getAttribute(attributeOf(name)),
        writable: true, enumerable: true, configurable: true,
      };
    },
    defineProperty(map, name, descriptor) {
      if (typeof name !== 'string' || !('value' in descriptor)) return false;
      element.setAttribute(attributeOf(name), String(descriptor.value));
      return true;
    },
  });
}

Object.defineProperty(dom.Element.prototype, 'dataset', {
  get() {
    let map = kMaps.get(this);
    if (!map) kMaps.set(this, map = mapOf(this));
    return map;
  },
  configurable: true,
});
