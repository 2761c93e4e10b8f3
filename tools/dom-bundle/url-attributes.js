// Attributes that hold a URL read back resolved against the document's
// base URL, as loaders expect (a script finding its own folder through
// `currentScript.src`); an absent attribute reads '', one that does not
// parse reads as written.
import * as dom from 'linkedom';
import { resolveInDocument } from './navigation.js';

const kReflected = [
  ['HTMLScriptElement', 'src', 'src'],
  ['HTMLImageElement', 'src', 'src'],
  ['HTMLIFrameElement', 'src', 'src'],
  ['HTMLEmbedElement', 'src', 'src'],
  ['HTMLSourceElement', 'src', 'src'],
  ['HTMLTrackElement', 'src', 'src'],
  ['HTMLMediaElement', 'src', 'src'],
  ['HTMLAudioElement', 'src', 'src'],
  ['HTMLVideoElement', 'src', 'src'],
  ['HTMLVideoElement', 'poster', 'poster'],
  ['HTMLInputElement', 'src', 'src'],
  ['HTMLLinkElement', 'href', 'href'],
  ['HTMLObjectElement', 'data', 'data'],
  ['HTMLQuoteElement', 'cite', 'cite'],
  ['HTMLModElement', 'cite', 'cite'],
];

for (const [className, property, attribute] of kReflected) {
  const Class = dom[className];
  if (!Class) continue;
  Object.defineProperty(Class.prototype, property, {
    get() {
      const value = this.getAttribute(attribute);
      if (value === null) return '';
      return resolveInDocument(this.ownerDocument, value) ?? value;
    },
    set(value) { this.setAttribute(attribute, String(value)); },
    configurable: true,
    enumerable: true,
  });
}
