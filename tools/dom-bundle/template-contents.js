// A template's contents: the parser puts what a `<template>` holds into
// its `content` fragment, not among its children, so the page's tree (and
// anything that walks it) never meets the template's inner markup. The
// template's markup (innerHTML, its outer serialisation) is its content's;
// a clone takes a clone of the content along; an imported node belongs to
// the importing document all through.
import { Document, DocumentFragment, Element } from 'linkedom';
import { HTMLTemplateElement } from
  './node_modules/linkedom/esm/html/template-element.js';
import { CONTENT, END, NEXT } from
  './node_modules/linkedom/esm/shared/symbols.js';
import { ShadowRoot } from
  './node_modules/linkedom/esm/interface/shadow-root.js';

const kElementNode = 1;
const kFragmentNode = 11;

const elementCloneNode = Element.prototype.cloneNode;
const elementToString = Element.prototype.toString;
const importNode = Document.prototype.importNode;

// Gives `node` and everything under it (templates' contents too) the
// document `document`.
function ownAll(node, document) {
  const own = (at) => {
    at.ownerDocument = document;
    if (at.nodeType === kElementNode) {
      for (const attribute of at.attributes) attribute.ownerDocument = document;
      if (at[CONTENT]) ownAll(at[CONTENT], document);
    }
  };
  own(node);
  if (node.nodeType !== kElementNode && node.nodeType !== kFragmentNode) return;
  for (let next = node[NEXT], end = node[END]; next && next !== end;
    next = next[NEXT]) {
    if (next.nodeType === kElementNode || next.nodeType > 2) own(next);
  }
}

const contentOf = (template) => {
  const content = template[CONTENT];
  if (content.ownerDocument !== template.ownerDocument) {
    ownAll(content, template.ownerDocument);
  }
  return content;
};

const templates = (root) =>
  root.nodeType === kElementNode || root.nodeType === kFragmentNode
    ? root.querySelectorAll('template') : [];

Object.defineProperties(HTMLTemplateElement.prototype, {
  content: {
    get() { return contentOf(this); },
    configurable: true,
  },
  innerHTML: {
    get() { return contentOf(this).childNodes.join(''); },
    set(html) {
      const holder = this.ownerDocument.createElement('div');
      holder.innerHTML = html;
      const content = contentOf(this);
      content.replaceChildren(...holder.childNodes);
      ownAll(content, this.ownerDocument);
    },
    configurable: true,
  },
  toString: {
    value() {
      const empty = elementCloneNode.call(this, false);
      const text = elementToString.call(empty);
      const close = '</template>';
      return text.slice(0, text.length - close.length) +
        this[CONTENT].childNodes.join('') + close;
    },
    configurable: true,
    writable: true,
  },
});

// The library's deep clone makes the elements under the clone itself;
// each template among them gets a clone of its original's content.
Object.defineProperty(Element.prototype, 'cloneNode', {
  value: function cloneNode(deep = false) {
    const clone = elementCloneNode.call(this, deep);
    const pairs = [];
    if (deep) {
      if (this[CONTENT] && this.localName === 'template') {
        pairs.push([this, clone]);
      }
      const from = templates(this);
      const to = templates(clone);
      for (let i = 0; i < from.length && i < to.length; i++) {
        pairs.push([from[i], to[i]]);
      }
    }
    for (const [original, copy] of pairs) {
      if (!copy[CONTENT]) continue;
      const content = original[CONTENT];
      copy[CONTENT].replaceChildren(
        ...content.childNodes.map((node) => node.cloneNode(true)));
    }
    return clone;
  },
  configurable: true,
  writable: true,
});

Object.defineProperty(Document.prototype, 'importNode', {
  value: function (node) {
    const imported = importNode.apply(this, arguments);
    if (imported) ownAll(imported, this);
    return imported;
  },
  configurable: true,
  writable: true,
});
Object.defineProperty(Document.prototype.importNode, 'length', { value: 1 });
Object.defineProperty(Document.prototype.importNode, 'name',
  { value: 'importNode' });

// A fragment's text is its text nodes' (a template's content and a shadow
// root are read so).
const fragmentText = {
  get() {
    let text = '';
    for (let next = this[NEXT], end = this[END]; next && next !== end;
      next = next[NEXT]) {
      if (next.nodeType === 3 || next.nodeType === 4) text += next.data;
    }
    return text;
  },
  set(value) {
    const text = value === null || value === undefined ? '' : String(value);
    this.replaceChildren(...(text ? [this.ownerDocument.createTextNode(text)] : []));
  },
  configurable: true,
};
Object.defineProperty(DocumentFragment.prototype, 'textContent', fragmentText);
Object.defineProperty(ShadowRoot.prototype, 'textContent', fragmentText);
