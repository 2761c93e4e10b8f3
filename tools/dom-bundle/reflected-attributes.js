// Element properties that read and write a content attribute, by the kind
// of value the attribute holds. Only properties no element class has yet
// are added: those with behaviour of their own stay as they are.
import * as dom from 'linkedom';

// [class, property, kind, attribute (default: the property lower-cased),
//  default value or keyword list]
const kReflected = [
  ['HTMLElement', 'accessKey', 'string'],
  ['HTMLElement', 'autocapitalize', 'string'],
  ['HTMLElement', 'enterKeyHint', 'string', 'enterkeyhint'],
  ['HTMLElement', 'inputMode', 'string', 'inputmode'],
  ['HTMLElement', 'nonce', 'string'],
  ['HTMLInputElement', 'accept', 'string'],
  ['HTMLInputElement', 'alt', 'string'],
  ['HTMLInputElement', 'autocomplete', 'string'],
  ['HTMLInputElement', 'dirName', 'string', 'dirname'],
  ['HTMLInputElement', 'formNoValidate', 'boolean', 'formnovalidate'],
  ['HTMLInputElement', 'height', 'unsigned', 'height', 0],
  ['HTMLInputElement', 'max', 'string'],
  ['HTMLInputElement', 'maxLength', 'limited', 'maxlength'],
  ['HTMLInputElement', 'min', 'string'],
  ['HTMLInputElement', 'minLength', 'limited', 'minlength'],
  ['HTMLInputElement', 'multiple', 'boolean'],
  ['HTMLInputElement', 'pattern', 'string'],
  ['HTMLInputElement', 'placeholder', 'string'],
  ['HTMLInputElement', 'readOnly', 'boolean', 'readonly'],
  ['HTMLInputElement', 'required', 'boolean'],
  ['HTMLInputElement', 'size', 'positive', 'size', 20],
  ['HTMLInputElement', 'step', 'string'],
  ['HTMLInputElement', 'width', 'unsigned', 'width', 0],
  ['HTMLTextAreaElement', 'autocomplete', 'string'],
  ['HTMLTextAreaElement', 'cols', 'positive', 'cols', 20],
  ['HTMLTextAreaElement', 'dirName', 'string', 'dirname'],
  ['HTMLTextAreaElement', 'maxLength', 'limited', 'maxlength'],
  ['HTMLTextAreaElement', 'minLength', 'limited', 'minlength'],
  ['HTMLTextAreaElement', 'placeholder', 'string'],
  ['HTMLTextAreaElement', 'readOnly', 'boolean', 'readonly'],
  ['HTMLTextAreaElement', 'required', 'boolean'],
  ['HTMLTextAreaElement', 'rows', 'positive', 'rows', 2],
  ['HTMLTextAreaElement', 'wrap', 'string'],
  ['HTMLSelectElement', 'autocomplete', 'string'],
  ['HTMLSelectElement', 'multiple', 'boolean'],
  ['HTMLSelectElement', 'required', 'boolean'],
  ['HTMLSelectElement', 'size', 'unsigned', 'size', 0],
  ['HTMLButtonElement', 'formNoValidate', 'boolean', 'formnovalidate'],
  ['HTMLFormElement', 'acceptCharset', 'string', 'accept-charset'],
  ['HTMLFormElement', 'rel', 'string'],
  ['HTMLFieldSetElement', 'name', 'string'],
  ['HTMLOutputElement', 'name', 'string'],
  ['HTMLAnchorElement', 'hreflang', 'string'],
  ['HTMLAnchorElement', 'ping', 'string'],
  ['HTMLAreaElement', 'alt', 'string'],
  ['HTMLAreaElement', 'coords', 'string'],
  ['HTMLAreaElement', 'shape', 'string'],
  ['HTMLAreaElement', 'target', 'string'],
  ['HTMLAreaElement', 'download', 'string'],
  ['HTMLImageElement', 'crossOrigin', 'cors', 'crossorigin'],
  ['HTMLImageElement', 'decoding', 'enum', 'decoding',
    ['auto', 'sync', 'async']],
  ['HTMLImageElement', 'fetchPriority', 'enum', 'fetchpriority',
    ['auto', 'high', 'low']],
  ['HTMLImageElement', 'isMap', 'boolean', 'ismap'],
  ['HTMLImageElement', 'loading', 'enum', 'loading', ['eager', 'lazy']],
  ['HTMLImageElement', 'sizes', 'string'],
  ['HTMLImageElement', 'srcset', 'string'],
  ['HTMLImageElement', 'useMap', 'string', 'usemap'],
  ['HTMLScriptElement', 'crossOrigin', 'cors', 'crossorigin'],
  ['HTMLScriptElement', 'fetchPriority', 'enum', 'fetchpriority',
    ['auto', 'high', 'low']],
  ['HTMLScriptElement', 'noModule', 'boolean', 'nomodule'],
  ['HTMLLinkElement', 'as', 'string'],
  ['HTMLLinkElement', 'crossOrigin', 'cors', 'crossorigin'],
  ['HTMLLinkElement', 'fetchPriority', 'enum', 'fetchpriority',
    ['auto', 'high', 'low']],
  ['HTMLLinkElement', 'hreflang', 'string'],
  ['HTMLLinkElement', 'imageSizes', 'string', 'imagesizes'],
  ['HTMLLinkElement', 'imageSrcset', 'string', 'imagesrcset'],
  ['HTMLLinkElement', 'integrity', 'string'],
  ['HTMLLinkElement', 'media', 'string'],
  ['HTMLLinkElement', 'sizes', 'string'],
  ['HTMLLinkElement', 'type', 'string'],
  ['HTMLMediaElement', 'crossOrigin', 'cors', 'crossorigin'],
  ['HTMLMediaElement', 'preload', 'string'],
  ['HTMLVideoElement', 'playsInline', 'boolean', 'playsinline'],
  ['HTMLSourceElement', 'media', 'string'],
  ['HTMLSourceElement', 'sizes', 'string'],
  ['HTMLSourceElement', 'srcset', 'string'],
  ['HTMLSourceElement', 'type', 'string'],
  ['HTMLIFrameElement', 'allow', 'string'],
  ['HTMLIFrameElement', 'allowFullscreen', 'boolean', 'allowfullscreen'],
  ['HTMLIFrameElement', 'height', 'string'],
  ['HTMLIFrameElement', 'loading', 'enum', 'loading', ['eager', 'lazy']],
  ['HTMLIFrameElement', 'name', 'string'],
  ['HTMLIFrameElement', 'width', 'string'],
  ['HTMLOListElement', 'reversed', 'boolean'],
  ['HTMLOListElement', 'start', 'long', 'start', 1],
  ['HTMLOListElement', 'type', 'string'],
  ['HTMLLIElement', 'value', 'long', 'value', 0],
  ['HTMLOptionElement', 'defaultSelected', 'boolean', 'selected'],
  ['HTMLOptGroupElement', 'disabled', 'boolean'],
  ['HTMLOptGroupElement', 'label', 'string'],
  ['HTMLMetaElement', 'content', 'string'],
  ['HTMLMetaElement', 'httpEquiv', 'string', 'http-equiv'],
  ['HTMLMetaElement', 'media', 'string'],
  ['HTMLMetaElement', 'name', 'string'],
  ['HTMLStyleElement', 'media', 'string'],
  ['HTMLTimeElement', 'dateTime', 'string', 'datetime'],
  ['HTMLDataElement', 'value', 'string'],
  ['HTMLModElement', 'dateTime', 'string', 'datetime'],
  ['HTMLTableCellElement', 'abbr', 'string'],
  ['HTMLTableCellElement', 'headers', 'string'],
  ['HTMLTableCellElement', 'scope', 'string'],
  ['HTMLSlotElement', 'name', 'string'],
  ['HTMLEmbedElement', 'height', 'string'],
  ['HTMLEmbedElement', 'type', 'string'],
  ['HTMLEmbedElement', 'width', 'string'],
  ['HTMLObjectElement', 'height', 'string'],
  ['HTMLObjectElement', 'name', 'string'],
  ['HTMLObjectElement', 'type', 'string'],
  ['HTMLObjectElement', 'useMap', 'string', 'usemap'],
  ['HTMLObjectElement', 'width', 'string'],
  ['HTMLTrackElement', 'default', 'boolean'],
  ['HTMLTrackElement', 'label', 'string'],
  ['HTMLTrackElement', 'srclang', 'string'],
];

const kMaxLong = 2147483647;

// The integer the attribute's text starts with, as HTML parses integers;
// null where it holds none.
function parseInteger(text) {
  const match = /^[\t\n\f\r ]*([-+]?\d+)/.exec(text);
  if (!match) return null;
  const value = Number(match[1]);
  return value >= -kMaxLong - 1 && value <= kMaxLong ? value : null;
}

function indexSizeError(element, property, value) {
  const Exception = globalThis.DOMException;
  const text = `Failed to set the '${property}' property on ` +
    `'${element.constructor.name}': The value provided (${value}) is not ` +
    'positive or 0.';
  return Exception ? new Exception(text, 'IndexSizeError') : new Error(text);
}

// The getter and setter of one kind of reflected value.
function accessors(kind, property, attribute, fallback) {
  const read = (element) => element.getAttribute(attribute);
  const write = (element, value) => element.setAttribute(attribute, value);
  switch (kind) {
    case 'boolean':
      return {
        get() { return this.hasAttribute(attribute); },
        set(value) { this.toggleAttribute(attribute, Boolean(value)); },
      };
    case 'long':
      return {
        get() { return parseInteger(read(this) ?? '') ?? fallback; },
        set(value) { write(this, String(Math.trunc(Number(value)) | 0)); },
      };
    case 'limited':
      return {
        get() {
          const value = parseInteger(read(this) ?? '');
          return value !== null && value >= 0 ? value : -1;
        },
        set(value) {
          const number = Math.trunc(Number(value)) | 0;
          if (number < 0) throw indexSizeError(this, property, number);
          write(this, String(number));
        },
      };
    case 'unsigned':
    case 'positive': {
      const least = kind === 'positive' ? 1 : 0;
      return {
        get() {
          const value = parseInteger(read(this) ?? '');
          return value !== null && value >= least ? value : fallback;
        },
        set(value) {
          const number = Math.trunc(Number(value)) >>> 0;
          write(this, String(number >= least && number <= kMaxLong ?
            number : fallback));
        },
      };
    }
    case 'enum':
      return {
        get() {
          const value = (read(this) ?? '').toLowerCase();
          return fallback.includes(value) ? value : fallback[0];
        },
        set(value) { write(this, String(value)); },
      };
    case 'cors':
      return {
        get() {
          const value = read(this);
          if (value === null) return null;
          return value.toLowerCase() === 'use-credentials' ?
            'use-credentials' : 'anonymous';
        },
        set(value) {
          if (value === null) this.removeAttribute(attribute);
          else write(this, String(value));
        },
      };
    default:
      return {
        get() { return read(this) ?? ''; },
        set(value) { write(this, String(value)); },
      };
  }
}

for (const [className, property, kind, attribute, fallback] of kReflected) {
  const Class = dom[className];
  if (!Class || property in Class.prototype) continue;
  Object.defineProperty(Class.prototype, property, {
    ...accessors(kind, property, attribute ?? property.toLowerCase(),
      fallback),
    configurable: true,
    enumerable: true,
  });
}

// A link's text is its text content; an image's current source the one it
// shows, here always its `src`.
for (const [className, property, get, set] of [
  ['HTMLAnchorElement', 'text', function() { return this.textContent; },
    function(value) { this.textContent = String(value); }],
  ['HTMLImageElement', 'currentSrc', function() { return this.src; }],
]) {
  const Class = dom[className];
  if (!Class || property in Class.prototype) continue;
  Object.defineProperty(Class.prototype, property,
    { get, set, configurable: true, enumerable: true });
}
