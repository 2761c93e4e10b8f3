// A window's named properties: `window.left` for the iframe named "left",
// `window.main` for the element with id "main" (or an embed, form, img or
// object named "main"), and an HTMLCollection of them all when several
// share the name. The host asks only for names the window and its
// prototypes lack, so that global lookups that hit never come here; the
// names of a document are gathered in one walk and kept until the tree or
// an attribute changes.
import { hooks } from './hooks.js';
import { frameElements } from './frames.js';

const kNamedByName = new Set(['embed', 'form', 'img', 'object']);

// The elements of one name, taken when the window was asked: by index, and
// by each of their ids and names.
export class HTMLCollection extends Array {
  item(index) { return index < this.length ? this[index] : null; }
  namedItem(name) {
    const key = String(name);
    if (key === '') return null;
    for (const element of this) {
      if (element.getAttribute('id') === key ||
          element.getAttribute('name') === key) {
        return element;
      }
    }
    return null;
  }
}

function collectionOf(elements) {
  const collection = new HTMLCollection();
  collection.push(...elements);
  for (const element of elements) {
    for (const key of [element.getAttribute('id'),
      element.getAttribute('name')]) {
      // Own names that neither hide the list's members nor its indices.
      if (key && !(key in collection) && !/^\d+$/.test(key)) {
        Object.defineProperty(collection, key,
          { value: collection.namedItem(key), configurable: true });
      }
    }
  }
  return collection;
}

// Joined to the other modules' hook on first use, once they all set
// theirs.
let generation = 0;
let watching = false;
function watch() {
  watching = true;
  const previous = hooks.changed;
  hooks.changed = (element, name) => {
    generation++;
    if (previous) previous(element, name);
  };
}

const names = new WeakMap();

function namesOf(document) {
  if (!watching) watch();
  let known = names.get(document);
  if (known && known.generation === generation) return known;
  known = { generation, frames: new Map(), elements: new Map(),
    collections: new Map() };
  const frames = frameElements(document);
  for (const element of document.querySelectorAll('[id], [name], iframe')) {
    const tag = element.localName;
    const name = element.getAttribute('name');
    if (tag === 'iframe') {
      const frameIndex = frames.indexOf(element);
      if (name && frameIndex >= 0 && !known.frames.has(name)) {
        known.frames.set(name, frameIndex);
      }
    }
    const id = element.getAttribute('id');
    if (id) add(known.elements, id, element);
    if (name && name !== id && kNamedByName.has(tag)) {
      add(known.elements, name, element);
    }
  }
  names.set(document, known);
  return known;
}

function add(map, name, element) {
  const list = map.get(name);
  if (list) list.push(element);
  else map.set(name, [element]);
}

// The iframe index (as a number) the name gives, else its element (a
// collection of them when several have it, the same one until the
// document changes), else undefined.
export function namedProperty(document, name) {
  const known = namesOf(document);
  const frame = known.frames.get(name);
  if (frame !== undefined) return frame;
  const elements = known.elements.get(name);
  if (!elements) return undefined;
  if (elements.length === 1) return elements[0];
  let collection = known.collections.get(name);
  if (!collection) {
    collection = collectionOf(elements);
    known.collections.set(name, collection);
  }
  return collection;
}
