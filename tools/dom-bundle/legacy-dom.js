// Members of the DOM that old and current code still calls: the legacy
// event initialisers, getAttributeNames as an array, Text.splitText and
// SVG elements' tag names.
import * as dom from 'linkedom';
import {
  KeyboardEvent, MouseEvent, UIEvent,
} from './window.js';

const { CustomEvent, Element, Event, SVGElement, Text } = dom;

// The init methods do nothing once the event is being dispatched.
const define = (prototype, name, init) => {
  Object.defineProperty(prototype, name, {
    value: function (type, bubbles = false, cancelable = false, ...rest) {
      if (arguments.length < 1) {
        throw new TypeError(`Failed to execute '${name}' on ` +
          `'${prototype.constructor.name}': 1 argument required, but only 0 present.`);
      }
      if (this.eventPhase) return;
      Object.defineProperty(this, 'type', { value: String(type),
        writable: true, configurable: true, enumerable: true });
      this.bubbles = !!bubbles;
      this.cancelable = !!cancelable;
      this.defaultPrevented = false;
      this.cancelBubble = false;
      if (init) init.apply(this, rest);
    },
    writable: true,
    configurable: true,
  });
};
define(Event.prototype, 'initEvent');
define(CustomEvent.prototype, 'initCustomEvent', function (detail = null) {
  this.detail = detail;
});
define(UIEvent.prototype, 'initUIEvent', function (view = null, detail = 0) {
  this.view = view;
  this.detail = Number(detail) || 0;
});
define(MouseEvent.prototype, 'initMouseEvent', function (view = null,
  detail = 0, screenX = 0, screenY = 0, clientX = 0, clientY = 0,
  ctrlKey = false, altKey = false, shiftKey = false, metaKey = false,
  button = 0, relatedTarget = null) {
  Object.assign(this, { view, detail: Number(detail) || 0,
    screenX: Number(screenX) || 0, screenY: Number(screenY) || 0,
    clientX: Number(clientX) || 0, clientY: Number(clientY) || 0,
    ctrlKey: !!ctrlKey, altKey: !!altKey, shiftKey: !!shiftKey,
    metaKey: !!metaKey, button: Number(button) || 0, relatedTarget });
});
define(KeyboardEvent.prototype, 'initKeyboardEvent', function (view = null,
  key = '', location = 0, ctrlKey = false, altKey = false, shiftKey = false,
  metaKey = false) {
  Object.assign(this, { view, key: String(key), location: Number(location) || 0,
    ctrlKey: !!ctrlKey, altKey: !!altKey, shiftKey: !!shiftKey,
    metaKey: !!metaKey });
});

{
  const names = Element.prototype.getAttributeNames;
  Object.defineProperty(Element.prototype, 'getAttributeNames', {
    value: function getAttributeNames() { return Array.from(names.call(this)); },
    writable: true,
    configurable: true,
  });
}

Object.defineProperty(Text.prototype, 'splitText', {
  value: function splitText(offset) {
    const data = this.data;
    const at = Number(offset) >>> 0;
    if (at > data.length) {
      throw new (globalThis.DOMException)("Failed to execute 'splitText' on " +
        `'Text': The offset ${at} is larger than the Text node's length.`,
        'IndexSizeError');
    }
    const rest = this.ownerDocument.createTextNode(data.slice(at));
    this.data = data.slice(0, at);
    if (this.parentNode) this.parentNode.insertBefore(rest, this.nextSibling);
    return rest;
  },
  writable: true,
  configurable: true,
});

// Only HTML elements' tag names are upper-cased; a drawing's keep their
// case (`linearGradient`).
Object.defineProperty(SVGElement.prototype, 'tagName', {
  get() { return this.localName; },
  configurable: true,
});
