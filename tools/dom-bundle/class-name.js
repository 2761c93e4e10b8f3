// `className` and the class attribute: the property reflects the attribute
// as written, a write sets the attribute once (one mutation record), and
// an element's `classList` follows every change of the attribute, whoever
// made it, keeping its identity.
import { CLASS_LIST } from './node_modules/linkedom/esm/shared/symbols.js';
import { setAttribute } from './node_modules/linkedom/esm/shared/attributes.js';
import { Attr } from './node_modules/linkedom/esm/interface/attr.js';

const { add, clear } = Set.prototype;

// The class attribute of `element` now holds `value`.
export function classAttributeSet(element, value) {
  const list = element[CLASS_LIST];
  if (!list) return;
  clear.call(list);
  for (const token of String(value).split(/[\t\n\f\r ]+/)) {
    if (token) add.call(list, token);
  }
}

export function className(element) {
  const attribute = element.getAttributeNode('class');
  return attribute ? attribute.value : '';
}

export function setClassName(element, value) {
  const text = String(value);
  const attribute = element.getAttributeNode('class');
  if (attribute) attribute.value = text;
  else setAttribute(element, new Attr(element.ownerDocument, 'class', text));
}
