// What a document knows of its own load: `referrer` (the referrer its
// navigation carried, as the browser trimmed it), `lastModified` (its
// response's Last-Modified, else the time of asking) and its processing
// instructions.
import * as dom from 'linkedom';

const { DOMParser, Document } = dom;

const facts = new WeakMap();

// The browser's facts of `document`: its referrer and the Last-Modified
// header's text, each '' for none, and its sandbox flags (a number whose
// set bits take things away; 0 when not sandboxed).
export function setDocumentFacts(document, referrer, lastModified, sandbox) {
  facts.set(document, { referrer: String(referrer),
    lastModified: String(lastModified), sandbox: Number(sandbox) || 0 });
}

// Whether `document`'s sandbox takes away what `flag` (one bit) names.
export function isSandboxed(document, flag) {
  return ((facts.get(document)?.sandbox ?? 0) & flag) !== 0;
}
export const kSandboxedOrientationLock = 1 << 9;

const two = (n) => String(n).padStart(2, '0');

Object.defineProperties(Document.prototype, {
  referrer: {
    get() { return facts.get(this)?.referrer ?? ''; },
    configurable: true,
    enumerable: true,
  },
  lastModified: {
    // "MM/DD/YYYY hh:mm:ss" in local time.
    get() {
      const text = facts.get(this)?.lastModified;
      const time = text ? Date.parse(text) : NaN;
      const date = Number.isNaN(time) ? new Date() : new Date(time);
      return `${two(date.getMonth() + 1)}/${two(date.getDate())}/` +
        `${String(date.getFullYear()).padStart(4, '0')} ` +
        `${two(date.getHours())}:${two(date.getMinutes())}:` +
        `${two(date.getSeconds())}`;
    },
    configurable: true,
    enumerable: true,
  },
});

// The library's own class behind the CharacterData it exports.
const CharacterData = Object.getPrototypeOf(
  new DOMParser().parseFromString('', 'text/html').createComment('')
    .constructor);
const kTarget = Symbol('target');
const kProcessingInstruction = 7;
for (const Node of new Set([Object.getPrototypeOf(CharacterData), dom.Node])) {
  for (const holder of [Node, Node.prototype]) {
    Object.defineProperty(holder, 'PROCESSING_INSTRUCTION_NODE', {
      get() { return kProcessingInstruction; },
      configurable: true,
    });
  }
}

export class ProcessingInstruction extends CharacterData {
  constructor(ownerDocument, target, data) {
    super(ownerDocument, target, kProcessingInstruction, data);
    this[kTarget] = target;
  }
  get target() { return this[kTarget]; }
  get nodeName() { return this[kTarget]; }
  cloneNode() {
    return new ProcessingInstruction(this.ownerDocument, this[kTarget],
      this.data);
  }
  // As HTML serializes it.
  toString() { return `<?${this[kTarget]} ${this.data}>`; }
}

// An XML Name.
const kNameStart = 'A-Z_a-z:\\u00C0-\\u00D6\\u00D8-\\u00F6\\u00F8-\\u02FF' +
  '\\u0370-\\u037D\\u037F-\\u1FFF\\u200C\\u200D\\u2070-\\u218F' +
  '\\u2C00-\\u2FEF\\u3001-\\uD7FF\\uF900-\\uFDCF\\uFDF0-\\uFFFD' +
  '\\u{10000}-\\u{EFFFF}';
const kName = new RegExp(`^[${kNameStart}][${kNameStart}\\-.0-9\\u00B7` +
  '\\u0300-\\u036F\\u203F\\u2040]*$', 'u');

Document.prototype.createProcessingInstruction = function (target, data) {
  if (arguments.length < 2) {
    throw new TypeError("Failed to execute 'createProcessingInstruction' on " +
      `'Document': 2 arguments required, but only ${arguments.length} present.`);
  }
  target = String(target);
  data = String(data);
  if (!kName.test(target)) {
    throw new globalThis.DOMException("Failed to execute " +
      `'createProcessingInstruction' on 'Document': The target provided ` +
      `('${target}') is not a valid name.`, 'InvalidCharacterError');
  }
  if (data.includes('?>')) {
    throw new globalThis.DOMException("Failed to execute " +
      "'createProcessingInstruction' on 'Document': The data provided " +
      `('${data}') contains '?>'.`, 'InvalidCharacterError');
  }
  return new ProcessingInstruction(this, target, data);
};

// The page's interfaces this module adds, as window.js lists them.
export const factInterfaces = [
  ['ProcessingInstruction', ProcessingInstruction, 0],
];
