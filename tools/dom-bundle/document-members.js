// Members of documents, tables, selects and elements that web code reads
// every day and the library leaves out: the document's element lists and
// encoding facts, its implementation, table and section row operations,
// a select's options collection, ARIA and editing attributes.
import * as dom from 'linkedom';
import { HTMLCollection } from './named-access.js';

const { Document, Element, HTMLElement } = dom;

function define(prototype, members) {
  for (const name of Object.getOwnPropertyNames(members)) {
    const descriptor = Object.getOwnPropertyDescriptor(members, name);
    if (!('get' in descriptor) && !('set' in descriptor)) descriptor.writable = true;
    descriptor.configurable = true;
    Object.defineProperty(prototype, name, descriptor);
  }
}

function collection(elements) {
  const list = new HTMLCollection();
  list.push(...elements);
  return list;
}

function domException(method, on, text, name) {
  return new globalThis.DOMException(
    `Failed to execute '${method}' on '${on}': ${text}`, name);
}

function childrenNamed(parent, ...names) {
  return [...parent.children].filter((child) => names.includes(child.localName));
}

// The document's lists, read afresh each time.
define(Document.prototype, {
  get forms() { return collection(this.querySelectorAll('form')); },
  get images() { return collection(this.querySelectorAll('img')); },
  get links() { return collection(this.querySelectorAll('a[href], area[href]')); },
  get scripts() { return collection(this.querySelectorAll('script')); },
  get embeds() { return collection(this.querySelectorAll('embed')); },
  get plugins() { return this.embeds; },
  get anchors() { return collection(this.querySelectorAll('a[name]')); },
  getElementsByName(name) {
    const key = String(name);
    return collection([...this.querySelectorAll('[name]')]
      .filter((element) => element.getAttribute('name') === key));
  },
  // Pages are decoded as UTF-8.
  get characterSet() { return 'UTF-8'; },
  get charset() { return 'UTF-8'; },
  get inputEncoding() { return 'UTF-8'; },
  get compatMode() { return this.doctype ? 'CSS1Compat' : 'BackCompat'; },
  get contentType() { return this.isXMLDocument ? 'application/xml' : 'text/html'; },
  get dir() {
    const value = (this.documentElement?.getAttribute('dir') || '').toLowerCase();
    return ['ltr', 'rtl', 'auto'].includes(value) ? value : '';
  },
  set dir(value) { this.documentElement?.setAttribute('dir', String(value)); },
  get domain() {
    try {
      return new globalThis.URL(this.URL).hostname;
    } catch {
      return '';
    }
  },
  set domain(value) {
    if (String(value) === this.domain) return;
    throw new globalThis.DOMException(`Failed to set the 'domain' property ` +
      `on 'Document': '${value}' is not a suffix of '${this.domain}'.`,
    'SecurityError');
  },
  get implementation() {
    if (!implementations.has(this)) {
      implementations.set(this, new DOMImplementation(this));
    }
    return implementations.get(this);
  },
  elementsFromPoint(x, y) {
    const list = [];
    for (let at = this.elementFromPoint(x, y); at; at = at.parentElement) {
      list.push(at);
    }
    return list;
  },
  hasStorageAccess() { return Promise.resolve(true); },
  requestStorageAccess() { return Promise.resolve(); },
});
{
  const modes = new WeakMap();
  define(Document.prototype, {
    get designMode() { return modes.get(this) || 'off'; },
    set designMode(value) {
      const mode = String(value).toLowerCase();
      if (mode === 'on' || mode === 'off') modes.set(this, mode);
    },
  });
}

const implementations = new WeakMap();
const kImplementationDocument = Symbol('document');

export class DOMImplementation {
  constructor(document) {
    this[kImplementationDocument] = document;
  }

  createHTMLDocument(title) {
    const document = new dom.DOMParser().parseFromString(
      '<!doctype html><html><head></head><body></body></html>', 'text/html');
    if (title !== undefined) {
      const element = document.createElement('title');
      element.textContent = String(title);
      document.head.appendChild(element);
    }
    return document;
  }

  createDocument(namespace, qualifiedName, doctype = null) {
    const document = new dom.DOMParser().parseFromString('<root/>',
      'application/xml');
    document.removeChild(document.documentElement);
    if (doctype) document.appendChild(doctype);
    if (qualifiedName) {
      document.appendChild(document.createElementNS(
        namespace === null ? null : String(namespace), String(qualifiedName)));
    }
    return document;
  }

  createDocumentType(name, publicId, systemId) {
    const type = new dom.DOMParser().parseFromString('<!doctype html><html></html>',
      'text/html').doctype;
    type.name = String(name);
    type.publicId = String(publicId ?? '');
    type.systemId = String(systemId ?? '');
    return type;
  }

  hasFeature() { return true; }
}

// Tables.
export class HTMLTableSectionElement extends HTMLElement {
  constructor(ownerDocument, localName = 'tbody') {
    super(ownerDocument, localName);
  }
}
export class HTMLTableColElement extends HTMLElement {
  constructor(ownerDocument, localName = 'col') {
    super(ownerDocument, localName);
  }
}

function insertRowInto(parent, index, on, rowsNow) {
  const i = index === undefined ? -1 : Number(index) | 0;
  const rows = rowsNow();
  if (i < -1 || i > rows.length) {
    throw domException('insertRow', on, `The index provided (${i}) is ` +
      `outside the range [-1, ${rows.length}].`, 'IndexSizeError');
  }
  const row = parent.ownerDocument.createElement('tr');
  if (i === -1 || i === rows.length) {
    const last = rows[rows.length - 1];
    if (last && last.parentNode !== parent) last.parentNode.appendChild(row);
    else parent.appendChild(row);
  } else {
    rows[i].parentNode.insertBefore(row, rows[i]);
  }
  return row;
}

function deleteRowFrom(index, on, rowsNow) {
  const rows = rowsNow();
  let i = Number(index) | 0;
  if (i === -1) i = rows.length - 1;
  if (i < 0 || i >= rows.length) {
    if (i === -1 && !rows.length) return;
    throw domException('deleteRow', on, `The index provided (${index}) is ` +
      `outside the range [0, ${rows.length}).`, 'IndexSizeError');
  }
  rows[i].remove();
}

function tableRows(table) {
  const sections = (name) => childrenNamed(table, name);
  const rows = [];
  for (const head of sections('thead')) rows.push(...childrenNamed(head, 'tr'));
  for (const child of table.children) {
    if (child.localName === 'tr') rows.push(child);
    if (child.localName === 'tbody') rows.push(...childrenNamed(child, 'tr'));
  }
  for (const foot of sections('tfoot')) rows.push(...childrenNamed(foot, 'tr'));
  return rows;
}

function firstChildNamed(parent, name) {
  return childrenNamed(parent, name)[0] || null;
}

function setSection(table, name, value, before) {
  const old = firstChildNamed(table, name);
  if (old) old.remove();
  if (value) table.insertBefore(value, before());
}

define(dom.HTMLTableElement.prototype, {
  get caption() { return firstChildNamed(this, 'caption'); },
  set caption(value) { setSection(this, 'caption', value, () => this.firstChild); },
  get tHead() { return firstChildNamed(this, 'thead'); },
  set tHead(value) {
    setSection(this, 'thead', value, () => [...this.children].find((child) =>
      !['caption', 'colgroup'].includes(child.localName)) || null);
  },
  get tFoot() { return firstChildNamed(this, 'tfoot'); },
  set tFoot(value) { setSection(this, 'tfoot', value, () => null); },
  get tBodies() { return collection(childrenNamed(this, 'tbody')); },
  get rows() { return collection(tableRows(this)); },
  createCaption() {
    return this.caption || this.insertBefore(
      this.ownerDocument.createElement('caption'), this.firstChild);
  },
  deleteCaption() { this.caption?.remove(); },
  createTHead() {
    if (this.tHead) return this.tHead;
    this.tHead = this.ownerDocument.createElement('thead');
    return this.tHead;
  },
  deleteTHead() { this.tHead?.remove(); },
  createTFoot() {
    if (this.tFoot) return this.tFoot;
    this.tFoot = this.ownerDocument.createElement('tfoot');
    return this.tFoot;
  },
  deleteTFoot() { this.tFoot?.remove(); },
  createTBody() {
    const body = this.ownerDocument.createElement('tbody');
    const bodies = childrenNamed(this, 'tbody');
    const last = bodies[bodies.length - 1];
    return this.insertBefore(body, last ? last.nextSibling : null);
  },
  insertRow(index) {
    const rows = tableRows(this);
    if (!rows.length && (index === undefined || Number(index) === -1 ||
        Number(index) === 0)) {
      const bodies = childrenNamed(this, 'tbody');
      const body = bodies[bodies.length - 1] || this.createTBody();
      return body.appendChild(this.ownerDocument.createElement('tr'));
    }
    return insertRowInto(this, index, 'HTMLTableElement', () => tableRows(this));
  },
  deleteRow(index) { deleteRowFrom(index, 'HTMLTableElement', () => tableRows(this)); },
});

define(HTMLTableSectionElement.prototype, {
  get rows() { return collection(childrenNamed(this, 'tr')); },
  insertRow(index) {
    return insertRowInto(this, index, 'HTMLTableSectionElement',
      () => childrenNamed(this, 'tr'));
  },
  deleteRow(index) {
    deleteRowFrom(index, 'HTMLTableSectionElement', () => childrenNamed(this, 'tr'));
  },
});

define(dom.HTMLTableRowElement.prototype, {
  get cells() { return collection(childrenNamed(this, 'td', 'th')); },
  get rowIndex() {
    const table = this.closest('table');
    return table ? tableRows(table).indexOf(this) : -1;
  },
  get sectionRowIndex() {
    const parent = this.parentElement;
    return parent ? childrenNamed(parent, 'tr').indexOf(this) : -1;
  },
  insertCell(index) {
    const cells = childrenNamed(this, 'td', 'th');
    const i = index === undefined ? -1 : Number(index) | 0;
    if (i < -1 || i > cells.length) {
      throw domException('insertCell', 'HTMLTableRowElement', `The value ` +
        `provided (${i}) is outside the range [-1, ${cells.length}].`,
      'IndexSizeError');
    }
    const cell = this.ownerDocument.createElement('td');
    return this.insertBefore(cell, i === -1 ? null : cells[i] || null);
  },
  deleteCell(index) {
    const cells = childrenNamed(this, 'td', 'th');
    let i = Number(index) | 0;
    if (i === -1) {
      if (!cells.length) return;
      i = cells.length - 1;
    }
    if (i < 0 || i >= cells.length) {
      throw domException('deleteCell', 'HTMLTableRowElement', `The value ` +
        `provided (${index}) is outside the range [0, ${cells.length}).`,
      'IndexSizeError');
    }
    cells[i].remove();
  },
});

function reflectNumber(prototype, name, attribute, fallback, minimum) {
  Object.defineProperty(prototype, name, {
    get() {
      const value = parseInt(this.getAttribute(attribute), 10);
      return Number.isFinite(value) && value >= minimum ? value : fallback;
    },
    set(value) { this.setAttribute(attribute, String(Number(value) >>> 0)); },
    configurable: true,
    enumerable: true,
  });
}

function reflectString(prototype, name, attribute) {
  Object.defineProperty(prototype, name, {
    get() { return this.getAttribute(attribute) ?? ''; },
    set(value) { this.setAttribute(attribute, String(value)); },
    configurable: true,
    enumerable: true,
  });
}

if (dom.HTMLTableCellElement) {
  const prototype = dom.HTMLTableCellElement.prototype;
  define(prototype, {
    get cellIndex() {
      const row = this.parentElement;
      return row && row.localName === 'tr'
        ? childrenNamed(row, 'td', 'th').indexOf(this) : -1;
    },
  });
  reflectNumber(prototype, 'colSpan', 'colspan', 1, 1);
  reflectNumber(prototype, 'rowSpan', 'rowspan', 1, 0);
  for (const name of ['headers', 'scope', 'abbr']) reflectString(prototype, name, name);
}
reflectNumber(HTMLTableColElement.prototype, 'span', 'span', 1, 1);

// A select's options.
export class HTMLOptionsCollection extends HTMLCollection {}
const optionsOwners = new WeakMap();

function optionsOf(select) {
  return [...select.querySelectorAll('option')];
}

function addOption(select, element, before) {
  if (!element || !['option', 'optgroup'].includes(element.localName)) {
    throw new TypeError("Failed to execute 'add' on 'HTMLSelectElement': " +
      "The provided value is not of type '(HTMLOptGroupElement or HTMLOptionElement)'.");
  }
  let reference = null;
  if (typeof before === 'number') reference = optionsOf(select)[before] || null;
  else if (before) reference = before;
  if (reference && !select.contains(reference)) {
    throw domException('add', 'HTMLSelectElement',
      'The node before which the new node is to be inserted is not a child of this node.',
      'NotFoundError');
  }
  if (reference) reference.parentNode.insertBefore(element, reference);
  else select.appendChild(element);
}

function setLength(select, value) {
  const length = Number(value) >>> 0;
  const options = optionsOf(select);
  for (let i = options.length; i < length; ++i) {
    select.appendChild(select.ownerDocument.createElement('option'));
  }
  for (let i = options.length - 1; i >= length; --i) options[i].remove();
}

define(HTMLOptionsCollection.prototype, {
  add(element, before) { addOption(optionsOwners.get(this), element, before); },
  remove(index) { optionsOf(optionsOwners.get(this))[Number(index) | 0]?.remove(); },
  get selectedIndex() { return optionsOwners.get(this).selectedIndex; },
  set selectedIndex(value) { optionsOwners.get(this).selectedIndex = value; },
});

define(dom.HTMLSelectElement.prototype, {
  get options() {
    const list = new HTMLOptionsCollection();
    list.push(...optionsOf(this));
    optionsOwners.set(list, this);
    return list;
  },
  get length() { return optionsOf(this).length; },
  set length(value) { setLength(this, value); },
  get type() { return this.hasAttribute('multiple') ? 'select-multiple' : 'select-one'; },
  item(index) { return optionsOf(this)[Number(index) >>> 0] || null; },
  namedItem(name) { return this.options.namedItem(name); },
  add(element, before) { addOption(this, element, before); },
  remove(...args) {
    if (!args.length) {
      Element.prototype.remove.call(this);
      return;
    }
    optionsOf(this)[Number(args[0]) | 0]?.remove();
  },
});
if (dom.HTMLOptionElement) {
  define(dom.HTMLOptionElement.prototype, {
    get index() {
      const select = this.closest('select');
      return select ? optionsOf(select).indexOf(this) : 0;
    },
    get defaultSelected() { return this.hasAttribute('selected'); },
    get text() { return this.textContent.replace(/[\t\n\f\r ]+/g, ' ').trim(); },
    set text(value) { this.textContent = String(value); },
    get label() { return this.getAttribute('label') ?? this.text; },
    set label(value) { this.setAttribute('label', String(value)); },
    set defaultSelected(value) { this.toggleAttribute('selected', !!value); },
  });
}

// Editing, language and ARIA attributes.
define(HTMLElement.prototype, {
  get contentEditable() {
    const value = this.getAttribute('contenteditable');
    if (value === null) return 'inherit';
    const name = value.toLowerCase();
    if (name === '' || name === 'true') return 'true';
    if (name === 'false' || name === 'plaintext-only') return name;
    return 'inherit';
  },
  set contentEditable(value) {
    const name = String(value).toLowerCase();
    if (name === 'inherit') {
      this.removeAttribute('contenteditable');
    } else if (['true', 'false', 'plaintext-only'].includes(name)) {
      this.setAttribute('contenteditable', name);
    } else {
      throw new globalThis.DOMException("Failed to set the 'contentEditable' " +
        "property on 'HTMLElement': The value provided ('" + value + "') is " +
        "not one of 'true', 'false', 'plaintext-only', or 'inherit'.", 'SyntaxError');
    }
  },
  get translate() {
    for (let at = this; at && at.nodeType === 1; at = at.parentElement) {
      const value = at.getAttribute('translate');
      if (value !== null) {
        const name = value.toLowerCase();
        if (name === '' || name === 'yes') return true;
        if (name === 'no') return false;
      }
    }
    return true;
  },
  set translate(value) { this.setAttribute('translate', value ? 'yes' : 'no'); },
  get outerText() { return this.innerText; },
  set outerText(value) {
    if (!this.parentNode) {
      throw new globalThis.DOMException("Failed to set the 'outerText' property " +
        "on 'HTMLElement': The element has no parent.", 'NoModificationAllowedError');
    }
    this.replaceWith(this.ownerDocument.createTextNode(String(value)));
  },
});
for (const name of ['inputMode', 'enterKeyHint', 'autocapitalize', 'nonce']) {
  if (!(name in HTMLElement.prototype)) {
    reflectString(HTMLElement.prototype, name, name.toLowerCase());
  }
}

const kAria = ['ActiveDescendant', 'Atomic', 'AutoComplete', 'BrailleLabel',
  'BrailleRoleDescription', 'Busy', 'Checked', 'ColCount', 'ColIndex',
  'ColIndexText', 'ColSpan', 'Current', 'Description', 'Disabled',
  'Expanded', 'HasPopup', 'Hidden', 'Invalid', 'KeyShortcuts', 'Label',
  'Level', 'Live', 'Modal', 'MultiLine', 'MultiSelectable', 'Orientation',
  'Placeholder', 'PosInSet', 'Pressed', 'ReadOnly', 'Relevant', 'Required',
  'RoleDescription', 'RowCount', 'RowIndex', 'RowIndexText', 'RowSpan',
  'Selected', 'SetSize', 'Sort', 'ValueMax', 'ValueMin', 'ValueNow',
  'ValueText'];

function reflectNullable(prototype, name, attribute) {
  Object.defineProperty(prototype, name, {
    get() { return this.getAttribute(attribute); },
    set(value) {
      if (value === null || value === undefined) this.removeAttribute(attribute);
      else this.setAttribute(attribute, String(value));
    },
    configurable: true,
    enumerable: true,
  });
}
reflectNullable(Element.prototype, 'role', 'role');
for (const part of kAria) {
  reflectNullable(Element.prototype, 'aria' + part, 'aria-' + part.toLowerCase());
}

export const documentInterfaces = [
  ['DOMImplementation', DOMImplementation, 0],
  ['HTMLTableSectionElement', HTMLTableSectionElement, 0],
  ['HTMLTableColElement', HTMLTableColElement, 0],
  ['HTMLOptionsCollection', HTMLOptionsCollection, 0],
];
