// What the paint shows of editing that the page's markup does not hold: a
// text field's own text inside its box, and the spelling marks the checker
// made for a document's fields, which the host draws as a wavy line under
// each marked word. Both go only into the markup laid out: the page's
// document never holds them.
import { noteDocumentChanged } from './changes.js';
import { anyColor } from './css-colors.js';
import { isTextField } from './editing.js';

export const kFieldTextAttribute = 'vireo-field-text';
export const kSpellingAttribute = 'vireo-spelling';
// A text input shows its text as its content; before the page's sheets.
export const kFieldTextRule = `input[${kFieldTextAttribute}]::before{` +
  `content:attr(${kFieldTextAttribute});white-space:pre}`;
// An empty field shows its placeholder in grey.
export const kPlaceholderAttribute = 'vireo-placeholder';
const kPlaceholderRule = `input[${kPlaceholderAttribute}]::before,` +
  `textarea[${kPlaceholderAttribute}]::before{` +
  `content:attr(${kPlaceholderAttribute});white-space:pre;color:#757575}`;

// A page's ::placeholder rules as rules of the placeholder's box (its
// ::before); an opacity beside a colour goes into the colour's alpha, as
// the box paints at no opacity of its own.
const kPlaceholderPseudo = /::(?:-webkit-input-)?placeholder(?![\w-])/gi;
const kDeclaration = (name) => new RegExp(
  `(^|[;{\\s])${name}\\s*:\\s*([^;}!]*?)\\s*(!\\s*important)?\\s*(?=;|}|$)`, 'i');
export function enginePlaceholderSelectors(text) {
  if (!/placeholder/i.test(text)) return text;
  const open = text.indexOf('{');
  if (open < 0) return text;
  const selector = text.slice(0, open);
  const replaced = selector.replace(kPlaceholderPseudo,
    `[${kPlaceholderAttribute}]::before`);
  if (replaced === selector) return text;
  let body = text.slice(open);
  const opacity = kDeclaration('opacity').exec(body);
  const colour = kDeclaration('color').exec(body);
  const alpha = opacity ? (opacity[2].endsWith('%')
    ? parseFloat(opacity[2]) / 100 : Number(opacity[2])) : 1;
  const channels = colour && anyColor(colour[2]);
  if (channels && Number.isFinite(alpha) && alpha < 1) {
    const [r, g, b, a] = channels;
    body = body.replace(kDeclaration('color'), (whole, before, value, important) =>
      `${before}color: rgba(${r}, ${g}, ${b}, ${a * Math.max(alpha, 0)})${important ? ' !important' : ''}`);
  }
  return replaced + body;
}

function attributeOf(element, name) {
  const value = element.getAttribute(name);
  return value === null ? null : String(value).toLowerCase();
}

// The contenteditable host `node` is in, or null.
export function editableHost(node) {
  let host = null;
  for (let at = node; at && at.nodeType === 1; at = at.parentNode) {
    const value = attributeOf(at, 'contenteditable');
    if (value === 'false') break;
    if (value === '' || value === 'true' || value === 'plaintext-only') {
      host = at;
    }
  }
  return host;
}

// Whether `element`'s text is to be checked: the nearest spellcheck
// attribute decides, on when none is set.
export function spellcheckOn(element) {
  for (let at = element; at && at.nodeType === 1; at = at.parentNode) {
    const value = attributeOf(at, 'spellcheck');
    if (value === 'false') return false;
    if (value === '' || value === 'true') return true;
  }
  return true;
}

export const isPassword = (field) => isTextField(field) &&
  attributeOf(field, 'type') === 'password';

export function checkedTextOf(field) {
  return String((isTextField(field) ? field.value : field.textContent) ?? '');
}

// The checker's marks of each document's fields: field => { text, ranges,
// engine }, the ranges [start, end) in UTF-16 units of the text they were
// made for, `engine` when the engine's own checker made them. A field
// keeps its marks when it loses the focus.
const marksOf = new WeakMap();

export function showSpellingMarks(document, field, text, ranges, engine) {
  if (!document || !field) return;
  noteDocumentChanged();
  const fields = marksOf.get(document) || new Map();
  marksOf.set(document, fields);
  if (!Array.isArray(ranges) || ranges.length === 0) {
    fields.delete(field);
    return;
  }
  fields.set(field, { text: String(text), engine: !!engine,
    ranges: ranges.map(([start, end]) => [Number(start), Number(end)]) });
}

// The distinct words the engine's marks name, for judging again.
export function engineMarkedWords(document) {
  const words = new Set();
  for (const [field, marks] of marksOf.get(document) || []) {
    if (!marks.engine || checkedTextOf(field) !== marks.text) continue;
    for (const [start, end] of marks.ranges) {
      words.add(marks.text.slice(start, end));
    }
  }
  return [...words];
}

// Drops the engine's marks of the words not in `misspelled`.
export function keepEngineMarks(document, misspelled) {
  const kept = new Set(Array.isArray(misspelled) ? misspelled.map(String) : []);
  const fields = marksOf.get(document);
  noteDocumentChanged();
  for (const [field, marks] of fields || []) {
    if (!marks.engine) continue;
    marks.ranges = marks.ranges.filter(([start, end]) =>
      kept.has(marks.text.slice(start, end)));
    if (marks.ranges.length === 0) fields.delete(field);
  }
}

const isSpace = (unit) => unit === ' ' || unit === '\t' || unit === '\n' ||
  unit === '\f' || unit === '\r';

function nonSpaceBefore(text, offset) {
  let count = 0;
  for (let i = 0; i < offset && i < text.length; i++) {
    if (!isSpace(text[i])) count++;
  }
  return count;
}

// The marks as the markup carries them: per element that holds marked
// text itself, "start-end …" counted in the non-space UTF-16 units of its
// own text (the layout collapses white space but keeps every other unit).
// Marks of a text since changed or of a field no longer checked show
// nothing; those of a field gone from the document are dropped.
function markedElements(document) {
  const out = new Map();
  const add = (element, start, end) => {
    if (end <= start) return;
    const list = out.get(element) || [];
    list.push(`${start}-${end}`);
    out.set(element, list);
  };
  const fields = marksOf.get(document);
  for (const [field, marks] of fields || []) {
    if (!field.isConnected || field.ownerDocument !== document) {
      fields.delete(field);
      continue;
    }
    if (!spellcheckOn(field) || isPassword(field) ||
        (!isTextField(field) && editableHost(field) !== field) ||
        checkedTextOf(field) !== marks.text) {
      continue;
    }
    if (isTextField(field)) {
      for (const [start, end] of marks.ranges) {
        add(field, nonSpaceBefore(marks.text, start),
          nonSpaceBefore(marks.text, end));
      }
      continue;
    }
    // Each text node of the host, in the order its text is read; its
    // parent's own text is that parent's text children in order.
    let at = 0;
    const ownBefore = new Map();
    const walk = (node) => {
      if (node.nodeType === 3) {
        const parent = node.parentNode;
        const before = ownBefore.get(parent) || 0;
        const data = node.data;
        for (const [start, end] of marks.ranges) {
          const from = Math.max(start, at) - at;
          const to = Math.min(end, at + data.length) - at;
          if (to > from) {
            add(parent, before + nonSpaceBefore(data, from),
              before + nonSpaceBefore(data, to));
          }
        }
        ownBefore.set(parent, before + nonSpaceBefore(data, data.length));
        at += data.length;
        return;
      }
      for (const child of node.childNodes) walk(child);
    };
    walk(field);
  }
  return out;
}

// The placeholder an empty text field or text area shows, on one line;
// null when it shows its value.
function placeholderOf(element) {
  const name = element.localName;
  if (!(name === 'textarea' || (name === 'input' && isTextField(element)))) {
    return null;
  }
  const placeholder = element.getAttribute('placeholder');
  if (!placeholder || String(element.value ?? '')) return null;
  return placeholder.replace(/[\r\n]+/g, ' ');
}

// Per document layout: (element) => the attributes of ours it gets, and
// the text a text area shows (its value, not its markup's text).
export function editingMarkup(document) {
  const marked = markedElements(document);
  let fieldText = false;
  let placeholders = false;
  return {
    attributes(element) {
      const out = [];
      if (isTextField(element) && element.localName === 'input') {
        const value = String(element.value ?? '');
        if (value) {
          fieldText = true;
          out.push([kFieldTextAttribute,
            isPassword(element) ? '\u2022'.repeat(value.length) : value]);
        }
      }
      const placeholder = placeholderOf(element);
      if (placeholder) {
        placeholders = true;
        out.push([kPlaceholderAttribute, placeholder]);
      }
      const ranges = marked.get(element);
      if (ranges) out.push([kSpellingAttribute, ranges.join(' ')]);
      return out;
    },
    textAreaText(element) {
      return element.localName === 'textarea'
        ? String(element.value ?? '') : null;
    },
    get usesFieldText() { return fieldText; },
    // The rules the markup needs before the page's sheets.
    get rules() {
      return (fieldText ? kFieldTextRule : '') +
        (placeholders ? kPlaceholderRule : '');
    },
  };
}
