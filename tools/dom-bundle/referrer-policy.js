// Referrer policies in the document: the `referrerPolicy` property of the
// elements whose loads and navigations take one (it reflects the
// `referrerpolicy` attribute, limited to the known policies: any other
// value reads as ''), and the referrer meta elements.
import * as dom from 'linkedom';
import { hooks } from './hooks.js';

const kPolicies = ['no-referrer', 'no-referrer-when-downgrade',
  'same-origin', 'origin', 'strict-origin', 'origin-when-cross-origin',
  'strict-origin-when-cross-origin', 'unsafe-url'];

for (const name of ['HTMLAnchorElement', 'HTMLAreaElement',
  'HTMLImageElement', 'HTMLIFrameElement', 'HTMLLinkElement',
  'HTMLScriptElement']) {
  const Class = dom[name];
  if (!Class) continue;
  Object.defineProperty(Class.prototype, 'referrerPolicy', {
    get() {
      const value = (this.getAttribute('referrerpolicy') || '').toLowerCase();
      return kPolicies.includes(value) ? value : '';
    },
    set(value) { this.setAttribute('referrerpolicy', String(value)); },
    configurable: true,
    enumerable: true,
  });
}

// A referrer meta element's policy, its legacy names read as the new.
const kLegacyPolicies = {
  never: 'no-referrer',
  default: 'strict-origin-when-cross-origin',
  always: 'unsafe-url',
  'origin-when-crossorigin': 'origin-when-cross-origin',
};
export function metaReferrerPolicy(element) {
  const content = (element.getAttribute('content') || '').trim().toLowerCase();
  return kLegacyPolicies[content] || content;
}

const isReferrerMeta = (element) => element.localName === 'meta' &&
  (element.getAttribute('name') || '').toLowerCase() === 'referrer' &&
  element.hasAttribute('content');

// A referrer meta element a script puts into the document (or whose name
// or content it changes) sets the document's policy from then on: `sink`
// hears each policy in turn (the host keeps the known ones).
const sinks = new WeakMap();
export function watchReferrerMeta(document, sink) {
  sinks.set(document, sink);
}
const tell = (element) => {
  const sink = element.isConnected && sinks.get(element.ownerDocument);
  if (sink) sink(metaReferrerPolicy(element));
};
const connectedBefore = hooks.connected;
hooks.connected = (element) => {
  if (connectedBefore) connectedBefore(element);
  if (!sinks.has(element.ownerDocument)) return;
  if (isReferrerMeta(element)) tell(element);
  else if (element.firstElementChild) {
    for (const meta of element.querySelectorAll('meta[name][content]')) {
      if (isReferrerMeta(meta)) tell(meta);
    }
  }
};
const attributeChangedBefore = hooks.attributeChanged;
hooks.attributeChanged = (element, name) => {
  if (attributeChangedBefore) attributeChangedBefore(element, name);
  if ((name === 'content' || name === 'name') && isReferrerMeta(element)) {
    tell(element);
  }
};
