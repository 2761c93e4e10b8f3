// A document's accessibility tree, as the browser's accessibility page
// shows it: one node per element or text that assistive technology would
// see, with its role, its name by the usual name computation, its states
// and its border box from the layout. Hidden subtrees are left out.

import { boxOf } from './layout.js';
import { focusedElementOf } from './navigation.js';

// ARIA roles an element's role attribute may name; the first known token
// wins.
const kRoles = new Set([
  'alert', 'alertdialog', 'application', 'article', 'banner', 'blockquote',
  'button', 'caption', 'cell', 'checkbox', 'code', 'columnheader', 'combobox',
  'complementary', 'contentinfo', 'definition', 'deletion', 'dialog',
  'directory', 'document', 'emphasis', 'feed', 'figure', 'form', 'generic',
  'grid', 'gridcell', 'group', 'heading', 'img', 'insertion', 'link', 'list',
  'listbox', 'listitem', 'log', 'main', 'marquee', 'math', 'menu', 'menubar',
  'menuitem', 'menuitemcheckbox', 'menuitemradio', 'meter', 'navigation',
  'none', 'note', 'option', 'paragraph', 'presentation', 'progressbar',
  'radio', 'radiogroup', 'region', 'row', 'rowgroup', 'rowheader',
  'scrollbar', 'search', 'searchbox', 'separator', 'slider', 'spinbutton',
  'status', 'strong', 'subscript', 'superscript', 'switch', 'tab', 'table',
  'tablist', 'tabpanel', 'term', 'textbox', 'time', 'timer', 'toolbar',
  'tooltip', 'tree', 'treegrid', 'treeitem',
]);

// Roles whose name comes from their contents when nothing else names them.
const kNamedFromContents = new Set([
  'button', 'cell', 'checkbox', 'columnheader', 'gridcell', 'heading', 'link',
  'menuitem', 'menuitemcheckbox', 'menuitemradio', 'option', 'radio', 'row',
  'rowheader', 'switch', 'tab', 'tooltip', 'treeitem',
]);

// Elements that never show.
const kNeverShown = new Set([
  'head', 'script', 'style', 'template', 'noscript', 'meta', 'link', 'title',
  'base',
]);

const kSimpleRoles = {
  article: 'article', aside: 'complementary', blockquote: 'blockquote',
  button: 'button', caption: 'caption', code: 'code', datalist: 'listbox',
  dd: 'definition', del: 'deletion', details: 'group', dfn: 'term',
  dialog: 'dialog', dt: 'term', em: 'emphasis', fieldset: 'group',
  figure: 'figure', h1: 'heading', h2: 'heading', h3: 'heading',
  h4: 'heading', h5: 'heading', h6: 'heading', hr: 'separator',
  ins: 'insertion', li: 'listitem', main: 'main', math: 'math',
  menu: 'list', meter: 'meter', nav: 'navigation', ol: 'list',
  optgroup: 'group', option: 'option', output: 'status', p: 'paragraph',
  progress: 'progressbar', search: 'search', strong: 'strong',
  sub: 'subscript', summary: 'button', sup: 'superscript', table: 'table',
  tbody: 'rowgroup', textarea: 'textbox', tfoot: 'rowgroup', th: 'columnheader',
  thead: 'rowgroup', time: 'time', tr: 'row', td: 'cell', ul: 'list',
  dl: 'list', div: 'generic', span: 'generic', b: 'generic', i: 'generic',
  u: 'generic', small: 'generic', label: 'generic', legend: 'generic',
  figcaption: 'generic', pre: 'generic', address: 'group', body: 'generic',
  html: 'document',
};

const kInputRoles = {
  button: 'button', checkbox: 'checkbox', color: 'button', email: 'textbox',
  image: 'button', number: 'spinbutton', radio: 'radio', range: 'slider',
  reset: 'button', search: 'searchbox', submit: 'button', tel: 'textbox',
  text: 'textbox', url: 'textbox', password: 'textbox', file: 'button',
};

const kFocusable = 'a[href], area[href], button, input, select, textarea, ' +
  'summary, iframe, [tabindex], [contenteditable]';
const kFormControls = new Set([
  'button', 'input', 'select', 'textarea', 'optgroup', 'option', 'fieldset',
]);

const attribute = (element, name) => {
  const value = element.getAttribute(name);
  return value === null ? '' : String(value);
};
const squeeze = (text) => String(text).replace(/[\t\n\f\r ]+/g, ' ').trim();
const inputType = (element) =>
  attribute(element, 'type').toLowerCase() || 'text';

function styleOf(element) {
  const view = element.ownerDocument && element.ownerDocument.defaultView;
  try {
    return view && view.getComputedStyle ? view.getComputedStyle(element)
      : null;
  } catch {
    return null;
  }
}

// Whether the element and everything in it stays out of the tree.
function hiddenSubtree(element) {
  if (kNeverShown.has(element.localName) || element.hasAttribute('hidden') ||
      attribute(element, 'aria-hidden').toLowerCase() === 'true' ||
      (element.localName === 'input' && inputType(element) === 'hidden')) {
    return true;
  }
  const style = styleOf(element);
  return Boolean(style) && style.display === 'none';
}

function implicitRole(element) {
  const name = element.localName;
  if (name === 'a' || name === 'area') {
    return element.hasAttribute('href') ? 'link' : 'generic';
  }
  if (name === 'img') {
    return element.getAttribute('alt') === '' ? 'presentation' : 'img';
  }
  if (name === 'input') return kInputRoles[inputType(element)] || 'textbox';
  if (name === 'select') {
    return element.hasAttribute('multiple') ||
      Number(attribute(element, 'size')) > 1 ? 'listbox' : 'combobox';
  }
  if (name === 'form') return 'form';
  if (name === 'section') {
    return labelledByAttributes(element) ? 'region' : 'generic';
  }
  if (name === 'header' || name === 'footer') {
    const inside = element.parentElement &&
      element.parentElement.closest('article, aside, main, nav, section');
    if (inside) return 'generic';
    return name === 'header' ? 'banner' : 'contentinfo';
  }
  if (name === 'svg') return 'img';
  return kSimpleRoles[name] || 'generic';
}

function roleOf(element) {
  for (const token of attribute(element, 'role').toLowerCase()
    .split(/[\t\n\f\r ]+/)) {
    if (kRoles.has(token)) return token;
  }
  return implicitRole(element);
}

function labelledByAttributes(element) {
  return squeeze(attribute(element, 'aria-label')) !== '' ||
    squeeze(attribute(element, 'aria-labelledby')) !== '';
}

// The text of `node`'s contents: texts, alternative texts and labels of
// what shows, joined and squeezed.
function textOfContents(node, seen) {
  let text = '';
  for (const child of node.childNodes) {
    if (child.nodeType === 3) {
      text += child.data;
    } else if (child.nodeType === 1 && !hiddenSubtree(child) &&
               !seen.has(child)) {
      seen.add(child);
      const label = squeeze(attribute(child, 'aria-label'));
      if (label) {
        text += ` ${label} `;
      } else if (child.localName === 'img' ||
                 (child.localName === 'input' &&
                  inputType(child) === 'image')) {
        text += ` ${attribute(child, 'alt')} `;
      } else if (child.localName === 'input' ||
                 child.localName === 'textarea') {
        text += ` ${child.value === undefined ? '' : child.value} `;
      } else {
        text += ` ${textOfContents(child, seen)} `;
      }
    }
  }
  return squeeze(text);
}

// The text an element referred to by aria-labelledby gives: its label, or
// its contents, even while it is hidden itself.
function referencedText(element) {
  return squeeze(attribute(element, 'aria-label')) ||
    textOfContents(element, new Set([element]));
}

function labelsOf(element) {
  const document = element.ownerDocument;
  const labels = [];
  const id = element.getAttribute('id');
  if (id) {
    for (const label of document.querySelectorAll('label')) {
      if (label.getAttribute('for') === id) labels.push(label);
    }
  }
  const around = element.parentElement && element.parentElement.closest('label');
  if (around && !labels.includes(around) &&
      (!around.hasAttribute('for') || around.getAttribute('for') === id)) {
    labels.push(around);
  }
  return labels;
}

function nameOf(element, role) {
  const document = element.ownerDocument;
  const ids = squeeze(attribute(element, 'aria-labelledby'));
  if (ids) {
    const parts = ids.split(' ').map((id) => document.getElementById(id))
      .filter(Boolean).map(referencedText).filter(Boolean);
    if (parts.length) return parts.join(' ');
  }
  const label = squeeze(attribute(element, 'aria-label'));
  if (label) return label;
  const name = element.localName;
  if (name === 'input' || name === 'select' || name === 'textarea' ||
      name === 'meter' || name === 'progress' ||
      (name === 'button' && !textOfContents(element, new Set()))) {
    const type = name === 'input' ? inputType(element) : '';
    if (type === 'submit' || type === 'reset' || type === 'button') {
      const value = attribute(element, 'value');
      if (value || type === 'button') return squeeze(value);
      return type === 'submit' ? 'Submit' : 'Reset';
    }
    if (type === 'image') {
      return squeeze(attribute(element, 'alt')) ||
        squeeze(attribute(element, 'value')) || 'Submit';
    }
    const text = labelsOf(element)
      .map((label) => textOfContents(label, new Set([element])))
      .filter(Boolean).join(' ');
    if (text) return text;
  }
  if (name === 'img' || name === 'area') {
    const alt = squeeze(attribute(element, 'alt'));
    if (alt) return alt;
  }
  if (name === 'fieldset' || name === 'figure' || name === 'table') {
    const caption = Array.from(element.children).find((child) =>
      child.localName === { fieldset: 'legend', figure: 'figcaption',
        table: 'caption' }[name]);
    const text = caption ? textOfContents(caption, new Set()) : '';
    if (text) return text;
  }
  if (role === 'document') {
    const title = document.querySelector('title');
    const text = title ? squeeze(title.textContent) : '';
    if (text) return text;
  }
  if (kNamedFromContents.has(role)) {
    const text = textOfContents(element, new Set());
    if (text) return text;
  }
  const title = squeeze(attribute(element, 'title'));
  if (title) return title;
  if (role === 'textbox' || role === 'searchbox') {
    return squeeze(attribute(element, 'placeholder'));
  }
  return '';
}

function disabled(element) {
  if (attribute(element, 'aria-disabled').toLowerCase() === 'true') {
    return true;
  }
  if (!kFormControls.has(element.localName)) return false;
  if (element.hasAttribute('disabled')) return true;
  for (let at = element.parentElement; at; at = at.parentElement) {
    if (at.localName === 'fieldset' && at.hasAttribute('disabled')) {
      const legend = Array.from(at.children)
        .find((child) => child.localName === 'legend');
      return !(legend && legend.contains(element));
    }
  }
  return false;
}

function focusable(element) {
  return element.matches(kFocusable) && !disabled(element) &&
    !(element.hasAttribute('contenteditable') &&
      attribute(element, 'contenteditable').toLowerCase() === 'false' &&
      !element.hasAttribute('tabindex'));
}

function properties(element, role, focused) {
  const out = [`role=${role}`, `name=${nameOf(element, role)}`];
  if (focusable(element)) out.push('focusable=true');
  if (element === focused) out.push('focused=true');
  const ariaChecked = attribute(element, 'aria-checked').toLowerCase();
  if (element.localName === 'input' &&
      (inputType(element) === 'checkbox' || inputType(element) === 'radio')) {
    out.push(`checked=${element.checked ? 'true' : 'false'}`);
  } else if (ariaChecked === 'true' || ariaChecked === 'false' ||
             ariaChecked === 'mixed') {
    out.push(`checked=${ariaChecked}`);
  }
  if (disabled(element)) out.push('disabled=true');
  const expanded = attribute(element, 'aria-expanded').toLowerCase();
  if (expanded === 'true' || expanded === 'false') {
    out.push(`expanded=${expanded}`);
  } else if (element.localName === 'details') {
    out.push(`expanded=${element.hasAttribute('open') ? 'true' : 'false'}`);
  }
  const box = boxOf(element);
  if (box) out.push(`bounds=${box[0]},${box[1]},${box[2]},${box[3]}`);
  return out;
}

// The nodes of `document` in tree order, as JSON: [depth, [properties]]
// each, the document's root at depth 0.
export function accessibilityTree(document) {
  const nodes = [];
  const root = document && document.documentElement;
  if (!root) return '[]';
  const focused = focusedElementOf(document);
  const visit = (node, depth) => {
    if (node.nodeType === 3) {
      const text = squeeze(node.data);
      if (text) nodes.push([depth, ['role=text', `name=${text}`]]);
      return;
    }
    if (node.nodeType !== 1 || hiddenSubtree(node)) return;
    const role = roleOf(node);
    const style = styleOf(node);
    // Presentational and invisible elements give no node of their own;
    // what is in them still counts.
    const shown = !(role === 'none' || role === 'presentation') &&
      node.localName !== 'body' && !(style && style.visibility === 'hidden');
    if (shown) nodes.push([depth, properties(node, role, focused)]);
    // A control's own parts are no nodes of their own.
    if (['input', 'textarea', 'select', 'img'].includes(node.localName)) {
      return;
    }
    for (const child of node.childNodes) visit(child, shown ? depth + 1 : depth);
  };
  visit(root, 0);
  return JSON.stringify(nodes);
}
