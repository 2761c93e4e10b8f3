// Stylesheets and computed style of a page document: the sheets of its
// style and link elements (and their @import rules), `document.styleSheets`
// and the CSS object model (from the CSS library), `element.style`, the
// cascade behind `getComputedStyle` and `matchMedia` against the window's
// viewport and colour scheme.
//
// The library parses and models the sheets; what no library does here is
// the cascade over this document: selector matching (the document
// library's), specificity, origin and importance, inheritance, var() and
// the computed forms of common values. Values that need layout (the used
// width of an auto box) come from element-geometry.js once the box is laid
// out, and are 0 until then.
import * as dom from 'linkedom';
import * as cssom from 'cssomnom/parse';
import { parse as parseSelector } from 'css-what';
import colorNames from 'color-name';
import { prepareMatch } from './node_modules/linkedom/esm/shared/matches.js';
import { hooks } from './hooks.js';
import { logicalLonghands, splitValues } from './logical-longhands.js';
import { noteDocumentChanged, noteStyleChange } from './changes.js';
import { evaluateMedia, serializeMedia } from './media.js';
import { adoptedSheetsOf } from './adopted-sheets.js';
import {
  anyShadowRoots, assignedSlotOf, shadowRootOf,
} from './slots.js';
import { onStateChange } from './state-pseudos.js';
import { closing, selectorParts } from './layout-sheets.js';
import {
  LayerOrder, evaluateContainer, isContainerType, namesContainer,
  supportsCondition,
} from './css-conditions.js';
import { hasMath, resolveMath } from './css-math.js';
import { anyColor, colorChannels, plainMixes } from './css-colors.js';
import { argumentsOf, computedSpaceColor } from './css-color-spaces.js';
import { expandAnimationDeclaration } from './animation-values.js';

const { Event, EventTarget, Document } = dom;

// Every change that can change a computed value (a sheet, a rule, an
// attribute, a node put in or taken out, the viewport) moves this on;
// cached indexes and styles of an older generation are stale.
let generation = 0;
// Moves on with the changes that can restyle any element (sheets, media,
// states): the rule index and every computed style are made again. An
// element's own change restyles its subtree alone (see `markChanged`).
let rulesGeneration = 0;
// Moves on with changes to the sheets' and declaration blocks' own text,
// which the declaration lists read from them depend on.
let cssomGeneration = 0;
const bump = () => {
  generation++;
  rulesGeneration++;
};
// The clock of element changes: each changed element keeps the time of its
// last change, each computed style the time it was made; a style made
// before a change of its element or an ancestor is stale.
let changeClock = 0;
const changedAt = new WeakMap();
// The inline declaration blocks, whose changes restyle their element only
// (through the attribute they write).
const inlineDeclarations = new WeakSet();
// Whether any declaration read so far, or any style attribute set, is of
// a transition or an animation.
let animationsDeclared = false;
// Whether any declaration read so far was flow-relative with sides that
// differ under `direction: rtl`; whether any set that direction.
let flowSidesDeclared = false;
let rtlDeclared = false;
// Whether any declaration read so far mixes `currentcolor` (color-mix(),
// a relative colour): the layout's sheets cannot, each element carries
// its own value.
let currentColorMixed = false;
const mixesCurrentColor = (value) => /currentcolor/i.test(value) &&
  /color-mix\(|\(\s*from\s/i.test(value);
// Moves on as animated values move on: computed styles are made again
// over the same rules.
let animationEpoch = 0;
// Declarations the cascade parses values in, which style nothing: their
// changes move no generation on.
const scratchDeclarations = new WeakSet();
onStateChange(bump);
// Set while an inline style reads its attribute again: the attribute's
// change already counted.
let quiet = false;
const bumpCssom = () => {
  cssomGeneration++;
  if (!quiet) bump();
  noteStyleChange();
};
// An element's change (an attribute, its state, its insertion): its
// subtree restyles, its parent's too where a selector reads siblings or
// structure, and everything where a rule asks for :has() or a container.
function markChanged(element, name) {
  generation++;
  const document = element.ownerDocument;
  const index = document && document[kIndex];
  if (!index) return;
  if (index.global || holdsSheets(element, name === null)) {
    rulesGeneration++;
    return;
  }
  // A control owned by a form elsewhere in the tree.
  if (index.forms && element.hasAttribute('form')) {
    rulesGeneration++;
    return;
  }
  const at = ++changeClock;
  changedAt.set(element, at);
  if (index.structural && element.parentElement) {
    changedAt.set(element.parentElement, at);
  }
  if (index.forms) {
    for (let up = element.parentElement; up; up = up.parentElement) {
      if (up.localName === 'form' || up.localName === 'fieldset') {
        changedAt.set(up, at);
        if (index.structural && up.parentElement) {
          changedAt.set(up.parentElement, at);
        }
      }
    }
  }
}
// Whether `element` is a style or link element (or, `inside`, holds one):
// its change changes the document's sheets.
const holdsSheets = (element, inside) => element.localName === 'style' ||
  element.localName === 'link' ||
  (inside && !!element.firstElementChild &&
   !!element.querySelector('style, link'));
// A node is about to leave its parent: its sheets leave with it; where a
// selector reads siblings or structure, the parent's subtree restyles.
{
  const before = hooks.removing;
  hooks.removing = (node) => {
    if (before) before(node);
    const parent = node.parentNode;
    const document = node.ownerDocument;
    const index = document && document[kIndex];
    if (!index || !parent) return;
    if (index.global || (node.nodeType === 1 && holdsSheets(node, true))) {
      rulesGeneration++;
    } else if (index.structural && parent.nodeType === 1) {
      changedAt.set(parent, ++changeClock);
    }
  };
}
// Whether `record` of `element` was made before a change of the element or
// of an ancestor.
function staleRecord(element, record) {
  return changedAfter(element, record.stamp);
}
function changedAfter(element, time) {
  for (let at = element; at; at = flatParentOf(at)) {
    const changed = changedAt.get(at);
    if (changed !== undefined && changed > time) return true;
  }
  return false;
}
hooks.changed = (element, name) => {
  // A removal (null, null) was told to `hooks.removing` before.
  if (element) markChanged(element, name);
  else if (name !== null) bump();
  else generation++;
  if (name === 'style' && !animationsDeclared) {
    noteAnimationText(element.getAttribute('style') ?? '');
  }
  if (element && (name === null || name === 'href' || name === 'rel' ||
      name === 'src')) {
    reportResources(element);
  }
};

for (const Class of [cssom.CSSStyleDeclaration, cssom.CSSStyleSheet,
  cssom.CSSGroupingRule, cssom.MediaList]) {
  for (const name of ['setProperty', 'removeProperty', 'insertRule',
    'deleteRule', 'replaceSync', 'replace', 'appendMedium', 'deleteMedium',
    'addRule', 'removeRule']) {
    const descriptor = Object.getOwnPropertyDescriptor(Class.prototype, name);
    if (!descriptor || typeof descriptor.value !== 'function') continue;
    const method = descriptor.value;
    descriptor.value = function (...args) {
      if (scratchDeclarations.has(this)) return method.apply(this, args);
      if (inlineDeclarations.has(this)) inlineChanged();
      else bumpCssom();
      if (typeof args[0] === 'string') noteAnimationText(args.join(' '));
      return method.apply(this, args);
    };
    Object.defineProperty(Class.prototype, name, descriptor);
  }
  for (const name of ['cssText', 'mediaText', 'selectorText', 'disabled',
    'media']) {
    const descriptor = Object.getOwnPropertyDescriptor(Class.prototype, name);
    if (!descriptor || !descriptor.set) continue;
    const set = descriptor.set;
    descriptor.set = function (value) {
      if (!scratchDeclarations.has(this)) {
        if (inlineDeclarations.has(this)) inlineChanged();
        else bumpCssom();
        noteAnimationText(String(value));
      }
      set.call(this, value);
    };
    Object.defineProperty(Class.prototype, name, descriptor);
  }
}
for (const Class of [cssom.CSSStyleRule, cssom.StyleSheet]) {
  for (const name of ['selectorText', 'disabled', 'media']) {
    const descriptor = Object.getOwnPropertyDescriptor(Class.prototype, name);
    if (!descriptor || !descriptor.set) continue;
    const set = descriptor.set;
    descriptor.set = function (value) {
      if (!scratchDeclarations.has(this)) bumpCssom();
      set.call(this, value);
    };
    Object.defineProperty(Class.prototype, name, descriptor);
  }
}

// An inline declaration block changed: its text is new, and the style
// attribute it writes restyles the element.
function inlineChanged() {
  cssomGeneration++;
  noteStyleChange();
}

// The library's change callback of a declaration block is its own (inline
// styles keep their attribute with it): no page sets or reads it.
delete cssom.CSSStyleDeclaration.prototype.onChange;

// ---------------------------------------------------------------------------
// The sheets of style and link elements.

const kSheet = Symbol('sheet');
const kSheetText = Symbol('sheetText');
const kInline = Symbol('inline');

function isCssType(element) {
  const type = element.getAttribute('type');
  return type === null || type.trim() === '' ||
    type.trim().toLowerCase() === 'text/css';
}

function relTokens(element) {
  return (element.getAttribute('rel') || '').toLowerCase()
    .split(/[\t\n\f\r ]+/).filter(Boolean);
}

function isStylesheetLink(element) {
  const rel = relTokens(element);
  return rel.includes('stylesheet') && !rel.includes('alternate') &&
    !!element.getAttribute('href') && isCssType(element);
}

// Notes text that may declare a transition or an animation.
function noteAnimationText(text) {
  if (!animationsDeclared && /transition|animation/i.test(text)) {
    animationsDeclared = true;
  }
}

function newSheet(text, element, href) {
  noteAnimationText(String(text));
  const sheet = cssom.parse(String(text));
  sheet._ownerNode = element;
  sheet._href = href ?? null;
  const media = element.getAttribute('media');
  if (media !== null) sheet.media.mediaText = media;
  return sheet;
}

const styleElementSheet = {
  get() {
    if (!isCssType(this)) return null;
    const text = this.textContent;
    if (!this[kSheet] || this[kSheetText] !== text) {
      this[kSheet] = newSheet(text, this, null);
      this[kSheetText] = text;
      bumpCssom();
    }
    return this[kSheet];
  },
  configurable: true,
};
Object.defineProperty(dom.HTMLStyleElement.prototype, 'sheet', styleElementSheet);
Object.defineProperty(dom.HTMLLinkElement.prototype, 'sheet', {
  get() { return this[kSheet] || null; },
  configurable: true,
});

// The document's sheets in tree order: its style elements' and the loaded
// sheets of its stylesheet links.
export function documentSheets(document) {
  const sheets = [];
  // A shadow tree's style and link elements are not the document's.
  for (const element of document.querySelectorAll('style, link')) {
    const sheet = element.localName === 'style'
      ? element.sheet
      : (isStylesheetLink(element) ? element[kSheet] : null);
    if (sheet) sheets.push(sheet);
  }
  return sheets;
}

// The sheets of shadow root `root`: its style and link elements', then
// its adopted ones.
export function treeSheets(root) {
  return [...documentSheets(root), ...adoptedSheetsOf(root)];
}

const kSheetList = Symbol('sheetList');
Object.defineProperty(Document.prototype, 'styleSheets', {
  get() {
    const sheets = documentSheets(this);
    const known = this[kSheetList];
    if (known && known.generation === generation) return known.list;
    const list = new cssom.StyleSheetList(sheets);
    this[kSheetList] = { generation, list };
    return list;
  },
  configurable: true,
});

// ---------------------------------------------------------------------------
// Inline style: a declaration block kept in step with the style attribute.

function inlineStyleOf(element) {
  let inline = element[kInline];
  if (!inline) {
    inline = element[kInline] = { text: null, writing: false, style: null };
    inline.style = new cssom.CSSStyleDeclaration(null, () => {
      if (inline.writing) return;
      inline.writing = true;
      try {
        const text = inline.style.cssText;
        inline.text = text;
        if (text === '' && !element.hasAttribute('style')) return;
        element.setAttribute('style', text);
      } finally {
        inline.writing = false;
      }
    });
    inlineDeclarations.add(inline.style);
  }
  const attribute = element.getAttribute('style');
  const text = attribute ?? '';
  if (inline.text !== text && !inline.writing) {
    inline.writing = true;
    quiet = true;
    try {
      inline.style.cssText = text;
    } finally {
      inline.writing = false;
      quiet = false;
    }
    inline.text = text;
  }
  return inline.style;
}

for (const Class of [dom.Element]) {
  Object.defineProperty(Class.prototype, 'style', {
    get() { return inlineStyleOf(this); },
    set(value) { inlineStyleOf(this).cssText = String(value); },
    configurable: true,
  });
}

// Layout values wait for layout: a box has no size or offset yet.
for (const name of ['offsetWidth', 'offsetHeight', 'offsetLeft', 'offsetTop',
  'clientWidth', 'clientHeight', 'clientLeft', 'clientTop']) {
  if (name in dom.HTMLElement.prototype) continue;
  Object.defineProperty(dom.HTMLElement.prototype, name, {
    get() { return 0; },
    configurable: true,
  });
}
if (!('offsetParent' in dom.HTMLElement.prototype)) {
  Object.defineProperty(dom.HTMLElement.prototype, 'offsetParent', {
    get() { return null; },
    configurable: true,
  });
}

// ---------------------------------------------------------------------------
// Selectors: each complex selector of a rule compiled once, with its
// specificity, its pseudo-element and the key its rightmost compound is
// found by.

const sampleDocument = new dom.DOMParser().parseFromString(
  '<html><body><div></div></body></html>', 'text/html');
const sampleElement = sampleDocument.querySelector('div');
const compiledSelectors = new Map();

function specificityOf(tokens) {
  let a = 0;
  let b = 0;
  let c = 0;
  for (const token of tokens) {
    switch (token.type) {
      case 'attribute':
        if (token.name === 'id' && token.action === 'equals') a++;
        else b++;
        break;
      case 'tag':
        c++;
        break;
      case 'pseudo-element':
        c++;
        break;
      case 'pseudo':
        if (token.name === 'where') break;
        if (['is', 'not', 'has', 'matches'].includes(token.name) &&
            Array.isArray(token.data)) {
          let best = [0, 0, 0];
          for (const inner of token.data) {
            const s = specificityOf(inner);
            if (compareSpecificity(s, best) > 0) best = s;
          }
          a += best[0];
          b += best[1];
          c += best[2];
        } else {
          b++;
        }
        break;
      default:
        break;
    }
  }
  return [a, b, c];
}

function compareSpecificity(x, y) {
  return x[0] - y[0] || x[1] - y[1] || x[2] - y[2];
}

const kPseudoElements = new Set(['before', 'after', 'marker', 'placeholder',
  'first-line', 'first-letter', 'selection', 'backdrop', 'file-selector-button']);

function keyOf(tokens) {
  let tag = null;
  let className = null;
  let id = null;
  for (let i = tokens.length - 1; i >= 0; i--) {
    const token = tokens[i];
    if (['child', 'descendant', 'sibling', 'adjacent', 'parent',
      'column-combinator'].includes(token.type)) {
      break;
    }
    if (token.type === 'attribute' && token.name === 'id' &&
        token.action === 'equals') {
      id = token.value;
    } else if (token.type === 'attribute' && token.name === 'class' &&
        token.action === 'element') {
      className = token.value;
    } else if (token.type === 'tag') {
      tag = token.name.toLowerCase();
    }
  }
  if (id !== null) return ['id', id];
  if (className !== null) return ['class', className];
  if (tag !== null) return ['tag', tag];
  return ['any', null];
}

// The complex selectors of `text`: [{ match, specificity, pseudo, key }].
// How far an element's change can restyle through a selector, beyond its
// own subtree: kSiblings its parent's subtree (siblings, structure),
// kForms its form's and fieldsets' (their validity, their default
// button), kAnywhere any element (a subject above the changed one).
const kSiblings = 1;
const kAnywhere = 2;
const kForms = 4;
const kStructuralPseudos = /^(nth-|first-|last-|only-|empty$)/;
const kFormPseudos = new Set(['valid', 'invalid', 'default', 'user-valid',
  'user-invalid']);
function reachOf(tokens, depth = 0) {
  let reach = 0;
  for (const token of tokens) {
    if (token.type === 'adjacent' || token.type === 'sibling') {
      reach |= kSiblings;
    } else if (token.type === 'pseudo') {
      if (token.name === 'has' || token.name === 'indeterminate' ||
          depth > 8) {
        return kAnywhere;
      }
      if (kStructuralPseudos.test(token.name)) reach |= kSiblings;
      if (kFormPseudos.has(token.name)) reach |= kForms;
      if (Array.isArray(token.data)) {
        for (const inner of token.data) reach |= reachOf(inner, depth + 1);
      }
    }
    if (reach & kAnywhere) return kAnywhere;
  }
  return reach;
}

function compileSelectorList(text) {
  let known = compiledSelectors.get(text);
  if (known) return known;
  known = [];
  let lists;
  try {
    lists = parseSelector(text);
  } catch {
    lists = [];
  }
  for (const whole of lists) {
    let tokens = whole;
    // `host::part(name):hover::before`: the states and the pseudo-element
    // after the part are the part element's, the rest its host's.
    const partAt = tokens.findIndex((token) =>
      token.type === 'pseudo-element' && token.name === 'part');
    let partState = null;
    let partPseudo = null;
    if (partAt >= 0 && partAt < tokens.length - 1) {
      const after = tokens.slice(partAt + 1);
      const end = after[after.length - 1];
      if (end.type === 'pseudo-element' ||
          (end.type === 'pseudo' &&
           (end.name === 'before' || end.name === 'after'))) {
        if (end.name !== 'before' && end.name !== 'after') continue;
        partPseudo = end.name;
        after.pop();
      }
      if (after.some((token) => token.type !== 'pseudo' ||
          kPseudoElements.has(token.name))) {
        continue;
      }
      try {
        partState = after.length
          ? prepareMatch(sampleElement,
            [[{ type: 'universal', namespace: null }, ...after]])
          : null;
      } catch {
        continue;
      }
      tokens = tokens.slice(0, partAt + 1).concat(after);
    }
    let pseudo = null;
    let body = tokens;
    const last = tokens[partState ? partAt : tokens.length - 1];
    if (last && (last.type === 'pseudo-element' ||
        (last.type === 'pseudo' && ['before', 'after', 'first-line',
          'first-letter'].includes(last.name)))) {
      pseudo = last.name;
      body = tokens.slice(0, partState ? partAt : -1);
    }
    if (body.some((token) => token.type === 'pseudo-element' ||
        (token.type === 'pseudo' && kPseudoElements.has(token.name) &&
         token.name !== 'before' && token.name !== 'after'))) {
      continue;
    }
    let match = null;
    try {
      match = body.length === 0
        ? () => true
        : prepareMatch(sampleElement, [body]);
    } catch {
      continue;  // A selector the matcher does not know never matches.
    }
    known.push({
      match,
      specificity: specificityOf(whole),
      pseudo,
      key: keyOf(body),
      reach: reachOf(tokens),
      // `::part(name)`: the name, its host matched by the rest.
      part: pseudo === 'part' ? String(last.data ?? '').trim() || null : null,
      partState,
      partPseudo,
    });
  }
  compiledSelectors.set(text, known);
  return known;
}

// ---------------------------------------------------------------------------
// The rule index of a document: every style rule that applies under the
// window's media, in cascade order, found by its selectors' keys.

// Origins: the user agent's sheet, then the page's.
const kUserAgent = 0;
const kAuthor = 1;

const kUserAgentSheet = `
html, address, blockquote, body, dd, div, dl, dt, fieldset, form, frame,
frameset, h1, h2, h3, h4, h5, h6, noframes, ol, p, ul, center, dir, hr, menu,
pre, header, footer, nav, section, article, aside, main, figure, figcaption,
hgroup, legend, details, search, address, optgroup { display: block }
head, script, style, link, meta, title, template, area, base, basefont,
datalist, noembed, noscript, param, rp, [hidden] { display: none }
dialog:not([open]) { display: none }
slot { display: contents }
dialog { display: block; position: absolute }
summary { display: block }
li { display: list-item }
table { display: table; border-collapse: separate; border-spacing: 2px;
  box-sizing: border-box; text-indent: 0 }
caption { display: table-caption; text-align: center }
colgroup { display: table-column-group }
col { display: table-column }
thead { display: table-header-group; vertical-align: middle }
tbody { display: table-row-group; vertical-align: middle }
tfoot { display: table-footer-group; vertical-align: middle }
tr { display: table-row; vertical-align: inherit }
td, th { display: table-cell; vertical-align: inherit; padding: 1px }
th { font-weight: bold; text-align: -internal-center }
body { margin: 8px }
p, dl, multicol { margin-top: 1em; margin-bottom: 1em }
blockquote, figure { margin: 1em 40px }
h1 { font-size: 2em; margin-top: 0.67em; margin-bottom: 0.67em; font-weight: bold }
h2 { font-size: 1.5em; margin-top: 0.83em; margin-bottom: 0.83em; font-weight: bold }
h3 { font-size: 1.17em; margin-top: 1em; margin-bottom: 1em; font-weight: bold }
h4 { margin-top: 1.33em; margin-bottom: 1.33em; font-weight: bold }
h5 { font-size: 0.83em; margin-top: 1.67em; margin-bottom: 1.67em; font-weight: bold }
h6 { font-size: 0.67em; margin-top: 2.33em; margin-bottom: 2.33em; font-weight: bold }
ol, ul, menu, dir { margin-top: 1em; margin-bottom: 1em; padding-inline-start: 40px }
ol { list-style-type: decimal }
ul ul, ol ul, ul ol, ol ol { margin-top: 0; margin-bottom: 0 }
dd { margin-inline-start: 40px }
b, strong { font-weight: bold }
i, cite, em, var, dfn, address { font-style: italic }
pre, code, kbd, samp, tt, xmp, plaintext, listing { font-family: monospace }
pre, xmp, plaintext, listing { white-space: pre; margin-top: 1em; margin-bottom: 1em }
small { font-size: smaller }
big { font-size: larger }
sub { vertical-align: sub; font-size: smaller }
sup { vertical-align: super; font-size: smaller }
u, ins { text-decoration: underline }
s, strike, del { text-decoration: line-through }
center { text-align: -internal-center }
hr { color: gray; border-style: inset; border-width: 1px; margin: 0.5em auto;
  overflow: hidden }
a:any-link { color: #0000ee; text-decoration: underline; cursor: pointer }
img, video, canvas, iframe, embed, object { display: inline }
iframe { border: 2px inset }
input, button, select, textarea, meter, progress { display: inline-block;
  appearance: auto }
input, button, select, textarea { color: black }
button { text-align: center; cursor: default }
textarea { white-space: pre-wrap }
mark { background-color: yellow; color: black }
ruby { display: ruby }
rt { display: ruby-text }
fieldset { margin-left: 2px; margin-right: 2px; border: 2px groove;
  padding: 0.35em 0.75em 0.625em }
`;

let userAgentRules = null;

function userAgentSheet() {
  if (!userAgentRules) {
    userAgentRules = cssom.parse(kUserAgentSheet);
  }
  return userAgentRules;
}

// The declarations of a rule's style block: [{ name, value, important }],
// their longhands as the library expands them.
const declarationLists = new WeakMap();

function declarationsOf(style) {
  const known = declarationLists.get(style);
  if (known && known.generation === cssomGeneration) return known.list;
  const list = [];
  for (let i = 0; i < style.length; i++) {
    const item = style.item(i);
    const value = style.getPropertyValue(item);
    const important = style.getPropertyPriority(item) === 'important';
    // The library reads `-webkit-line-clamp` as the standard shorthand,
    // which pages do not compute yet: its count is the property's value.
    const name = item === 'max-lines' ? '-webkit-line-clamp' : item;
    // The library keeps these shorthands whole: their longhands here.
    const animating = /^(transition|animation)/.test(name);
    if (animating) animationsDeclared = true;
    const longhands = animating && !value.includes('var(')
      ? expandAnimationDeclaration(name, value) : null;
    const physical = longhands || logicalLonghands(name, value);
    if (physical) {
      // The same longhands on a right-to-left element, in the same order.
      const rtl = longhands ? null : logicalLonghands(name, value, true);
      const sidesOf = (longhand, longValue) =>
        (/^border-(top|right|bottom|left)$/.test(longhand) &&
          !longValue.includes('var(') ? expandShorthand(longhand, longValue)
          : null) ?? [[longhand, longValue]];
      physical.forEach(([longhand, longValue], i) => {
        // A side's whole border, as its width, style and colour.
        const parts = sidesOf(longhand, longValue);
        const rtlParts = rtl && rtl[i][0] !== longhand
          ? sidesOf(rtl[i][0], longValue) : null;
        parts.forEach(([part, partValue], j) => {
          const declaration = { name: part, value: partValue, important };
          if (rtlParts && rtlParts[j]) {
            declaration.rtl = rtlParts[j][0];
            flowSidesDeclared = true;
          }
          list.push(declaration);
        });
      });
      continue;
    }
    if (name === 'direction' && /rtl/i.test(value)) rtlDeclared = true;
    if (mixesCurrentColor(value)) currentColorMixed = true;
    list.push({ name, value, important });
  }
  declarationLists.set(style, { generation: cssomGeneration, list });
  return list;
}

const kMaxImportDepth = 16;

// Where a rule stands while its sheet is read: the selector it nests in,
// its cascade layer's full name ('' unlayered) and the @container
// conditions around it.
function collectRules(rules, env, origin, entries, prefix, depth, scope) {
  // `plain`: a rule the layout's sheets write on its own, its
  // declarations one by one (not nested, not under a container query).
  const push = (selectorText, declarations, plain = false) => {
    entries.push({ selectors: (scope.compile || compileSelectorList)(selectorText),
      declarations, origin, order: entries.length, layer: scope.layer,
      containers: scope.containers,
      plain: plain && !scope.opaque && !scope.containers.length });
  };
  for (const rule of rules) {
    if (rule instanceof cssom.CSSStyleRule) {
      let selectorText = rule.selectorText;
      if (prefix !== null) {
        selectorText = selectorText.split(',').map((part) =>
          part.includes('&')
            ? part.replaceAll('&', `:is(${prefix})`)
            : `:is(${prefix}) ${part}`).join(', ');
      }
      const declarations = declarationsOf(rule.style);
      const nested = !!(rule.cssRules && rule.cssRules.length);
      if (declarations.length) {
        push(selectorText, declarations, prefix === null && !nested);
      }
      if (nested) {
        collectRules(rule.cssRules, env, origin, entries, selectorText, depth,
          scope);
      }
    } else if (rule instanceof cssom.CSSImportRule) {
      const sheet = rule._styleSheet;
      if (sheet && depth < kMaxImportDepth &&
          evaluateMedia(rule.media.mediaText, env)) {
        const layer = rule.layerName;
        const inner = layer === null || layer === undefined || !scope.layers
          ? scope
          : { ...scope, layer: scope.layers.declare(scope.layer, layer) };
        collectRules(sheet.cssRules, env, origin, entries, null, depth + 1,
          inner);
      }
    } else if (rule instanceof cssom.CSSMediaRule) {
      if (evaluateMedia(rule.media.mediaText, env)) {
        collectRules(rule.cssRules, env, origin, entries, prefix, depth, scope);
      }
    } else if (rule instanceof cssom.CSSSupportsRule) {
      if (supportsCondition(rule.conditionText)) {
        collectRules(rule.cssRules, env, origin, entries, prefix, depth, scope);
      }
    } else if (rule instanceof cssom.CSSLayerStatementRule) {
      if (scope.layers) {
        for (const name of rule.nameList) scope.layers.declare(scope.layer, name);
      }
    } else if (rule instanceof cssom.CSSLayerBlockRule) {
      const inner = scope.layers
        ? { ...scope, layer: scope.layers.declare(scope.layer, rule.name) }
        : scope;
      collectRules(rule.cssRules, env, origin, entries, prefix, depth, inner);
    } else if (rule instanceof cssom.CSSContainerRule) {
      const condition = { name: rule.containerName || '',
        query: rule.containerQuery || '' };
      collectRules(rule.cssRules, env, origin, entries, prefix, depth,
        { ...scope, containers: [...scope.containers, condition] });
    } else if (rule instanceof cssom.CSSPropertyRule) {
      // A registered custom property: its initial value stands wherever
      // none is set, and it inherits only when registered so. The first
      // registration of a name holds.
      if (scope.registered && !scope.registered.has(rule.name) &&
          rule.initialValue !== null && rule.initialValue !== undefined) {
        scope.registered.set(rule.name, { initial: String(rule.initialValue)
          .trim(), inherits: rule.inherits !== false });
      }
    } else if (rule instanceof cssom.CSSNestedDeclarations) {
      if (prefix !== null) {
        const declarations = declarationsOf(rule.style);
        if (declarations.length) push(prefix, declarations);
      }
    } else if (rule.cssRules &&
        !(rule instanceof cssom.CSSKeyframesRule)) {
      // @scope, @starting-style and the like: their rules apply.
      collectRules(rule.cssRules, env, origin, entries, prefix, depth,
        { ...scope, opaque: true });
    }
  }
}

const kIndex = Symbol('styleIndex');

function ruleIndex(document, env) {
  const known = document[kIndex];
  if (known && known.generation === rulesGeneration) {
    if (known.epoch !== animationEpoch) {
      known.epoch = animationEpoch;
      known.computed = new WeakMap();
    }
    return known;
  }
  const entries = [];
  // Scripts' registrations stand above the sheets' @property rules.
  const registered = new Map(document[kScriptRegistered] ?? []);
  const unlayered = { layer: '', layers: null, containers: [], registered };
  collectRules(userAgentSheet().cssRules, env, kUserAgent, entries, null, 0,
    unlayered);
  const layers = new LayerOrder();
  for (const sheet of [...documentSheets(document),
    ...adoptedSheetsOf(document)]) {
    if (sheet.disabled || !evaluateMedia(sheet.media.mediaText, env)) continue;
    collectRules(sheet.cssRules, env, kAuthor, entries, null, 0,
      { ...unlayered, layers });
  }
  // Unlayered rules stand above every layer.
  const ranks = layers.ranks();
  for (const entry of entries) {
    entry.layer = entry.layer ? ranks.get(entry.layer) : Infinity;
  }
  const newBuckets = () => ({ byId: new Map(), byClass: new Map(),
    byTag: new Map(), any: [] });
  const index = { generation: rulesGeneration, epoch: animationEpoch,
    ...newBuckets(),
    computed: new WeakMap(), animates: false, registered,
    // Registered properties that do not inherit, [name, initial value].
    uninherited: [...registered]
      .filter(([, r]) => !r.inherits && r.initial !== undefined)
      .map(([name, r]) => [name, r.initial]),
    // The rules that declare transitions or animations, alone.
    animating: newBuckets(), parts: [] };
  const put = (buckets, item) => {
    const [kind, key] = item.selector.key;
    const map = kind === 'id' ? buckets.byId
      : kind === 'class' ? buckets.byClass
        : kind === 'tag' ? buckets.byTag : null;
    if (!map) {
      buckets.any.push(item);
      return;
    }
    const bucket = map.get(key);
    if (bucket) bucket.push(item);
    else map.set(key, [item]);
  };
  for (const entry of entries) {
    const animating = entry.declarations.some(({ name }) =>
      /^(transition|animation)(-|$)/.test(name));
    if (animating) index.animates = true;
    if (entry.containers.length) index.global = true;
    for (const selector of entry.selectors) {
      if (selector.reach & kAnywhere) index.global = true;
      if (selector.reach & kSiblings) index.structural = true;
      if (selector.reach & kForms) index.forms = true;
      const item = { selector, entry };
      if (selector.part) {
        index.parts.push(item);
        if (selector.partPseudo) index.partPseudos = true;
        continue;
      }
      put(index, item);
      if (animating) put(index.animating, item);
    }
  }
  document[kIndex] = index;
  return index;
}

function candidatesOf(index, element) {
  // A tree's index stands on the user agent's rules.
  const found = index.base ? candidatesOf(index.base, element) : [];
  found.push(...index.any);
  const id = element.getAttribute('id');
  if (id !== null && index.byId.has(id)) found.push(...index.byId.get(id));
  const classes = element.getAttribute('class');
  if (classes) {
    for (const name of new Set(classes.split(/[\t\n\f\r ]+/))) {
      if (name && index.byClass.has(name)) found.push(...index.byClass.get(name));
    }
  }
  const tag = element.localName.toLowerCase();
  if (index.byTag.has(tag)) found.push(...index.byTag.get(tag));
  return found;
}

// ---------------------------------------------------------------------------
// Shadow trees: a tree's own sheets (its style and link elements, its
// adopted sheets) style it alone, and the document's do not reach into it;
// its `:host` rules style its host and its `::slotted()` rules the host's
// children its slots show, below the outer tree's normal declarations and
// above its important ones.

const isShadowRoot = (root) => !!root && root.nodeType === 11 &&
  !!root.host && shadowRootOf(root.host) === root;

// The shadow root `element` is in; null in the document.
export function treeRootOf(element) {
  if (!anyShadowRoots()) return null;
  const root = element.getRootNode();
  return isShadowRoot(root) ? root : null;
}

// The parent `element` inherits from in the flat tree: the slot that
// shows it, the host at the top of a shadow tree, else its parent.
export function flatParentOf(element) {
  const parent = element.parentNode;
  if (!parent || !anyShadowRoots()) return element.parentElement;
  if (parent.nodeType === 11) return isShadowRoot(parent) ? parent.host : null;
  if (parent.nodeType === 1 && shadowRootOf(parent)) {
    return slotOf(element) || parent;
  }
  return element.parentElement;
}

// The slot that shows a host's child, kept while nothing changes (every
// change that can move it moves the generation on).
const slotsOf = new WeakMap();
function slotOf(element) {
  const known = slotsOf.get(element);
  if (known && known.generation === generation) return known.slot;
  const slot = assignedSlotOf(element);
  slotsOf.set(element, { generation, slot });
  return slot;
}

// The index of `element`'s own tree, of the shadow tree it hosts and of
// the tree of the slot that shows it.
function treesOf(element, index, env) {
  const root = treeRootOf(element);
  const hosted = shadowRootOf(element);
  const parent = element.parentNode;
  const outer = parent && parent.nodeType === 1 ? shadowRootOf(parent) : null;
  const slot = outer ? slotOf(element) : null;
  return {
    own: root ? treeIndex(root, env, index) : index,
    host: hosted ? treeIndex(hosted, env, index) : null,
    slotted: slot ? treeIndex(outer, env, index) : null,
    slot,
    parts: root && element.hasAttribute('part')
      ? partLevelsOf(element, root, index, env) : [],
  };
}

const spaceSeparated = (text) => text.trim().split(/[\t\n\f\r ]+/)
  .filter(Boolean);

// The `::part()` rules that may reach `element` of tree `root`: those of
// its host's tree for the names of its `part` attribute, then, through
// each host forwarding them (`exportparts`), those of the trees further
// out for the names it gives them. Each level: { parts, host, names }.
function partLevelsOf(element, root, index, env) {
  const levels = [];
  let names = spaceSeparated(element.getAttribute('part'));
  while (root && names.length) {
    const host = root.host;
    const hostRoot = treeRootOf(host);
    const outerIndex = hostRoot ? treeIndex(hostRoot, env, index) : index;
    const parts = outerIndex.parts;
    if (parts.length) {
      levels.push({ parts, host, names, pseudos: !!outerIndex.partPseudos });
    }
    const forwards = hostRoot ? host.getAttribute('exportparts') : null;
    if (!forwards) break;
    const outerNames = [];
    for (const item of forwards.split(',')) {
      const [inner, outer = inner] = item.split(':').map((name) => name.trim());
      if (inner && outer && names.includes(inner)) outerNames.push(outer);
    }
    names = outerNames;
    root = hostRoot;
  }
  return levels;
}

// Whether rules of another tree than `element`'s may style it: its shadow
// tree's `:host` rules, its slot's tree's `::slotted()` rules or its
// host's tree's `::part()` rules; with `pseudos`, such rules for its
// ::before or ::after.
export function takesTreeRules(element, pseudos = false) {
  const document = element && element.ownerDocument;
  const view = document && document.defaultView;
  if (!anyShadowRoots() || !view || !element.isConnected) return false;
  const env = envOf(view);
  const trees = treesOf(element, ruleIndex(document, env), env);
  if (pseudos) {
    return !!((trees.host && trees.host.hostPseudos) ||
      (trees.slotted && trees.slotted.slottedPseudos) ||
      trees.parts.some((level) => level.pseudos));
  }
  return !!((trees.host && trees.host.hosts.length) ||
    (trees.slotted && trees.slotted.slotted.length) ||
    trees.parts.length > 0);
}

const addSpecificity = (...list) => list.reduce((sum, s) =>
  (s ? [sum[0] + s[0], sum[1] + s[1], sum[2] + s[2]] : sum), [0, 0, 0]);
const kTrailingPseudo = /::?(before|after)$/;

// `:host`, `:host(<compound>)` or `:host-context(<compound>)` at the start
// of `part`: { test(host), specificity, rest } or null.
function hostPrefix(part) {
  const found = /^:host(-context)?(?![\w-])/.exec(part);
  if (!found) return null;
  let at = found[0].length;
  let inner = null;
  if (part[at] === '(') {
    const end = closing(part, at);
    if (end < 0) return null;
    inner = compileSelectorList(part.slice(at + 1, end))[0];
    if (!inner) return null;
    at = end + 1;
  }
  const contextual = !!found[1];
  const test = (host) => {
    if (!inner) return !contextual;
    for (let at = host; at; at = contextual ? flatParentOf(at) : null) {
      if (inner.match(at)) return true;
    }
    return false;
  };
  return { test, specificity: addSpecificity([0, 1, 0],
    inner && inner.specificity), rest: part.slice(at) };
}

// The complex selectors of a shadow tree's rule: those of its tree
// ('tree'), of its host ('host') and of the nodes its slots show
// ('slotted', matched with the slot).
const compiledShadowSelectors = new Map();
function compileShadowSelectorList(text) {
  let known = compiledShadowSelectors.get(text);
  if (known) return known;
  known = [];
  for (const part of selectorParts(text)) {
    const slotted = part.lastIndexOf('::slotted(');
    if (slotted >= 0) {
      const end = closing(part, slotted + 9);
      const own = compileSelectorList(part.slice(slotted + 10, end))[0];
      let before = part.slice(0, slotted);
      const host = hostPrefix(before.trim());
      if (host) before = host.rest;
      // `div ::slotted(p)`: the slot is any element under a div.
      if (/[\s>+~]$/.test(before)) before += '*';
      const slot = before.trim() ? compileSelectorList(before.trim())[0] : null;
      // `::slotted(p)::before`: the slotted node's pseudo-element.
      const after = kTrailingPseudo.exec(part.slice(end + 1));
      if (!own || (end !== part.length - 1 && (!after || after.index !== 0)) ||
          own.pseudo || (before.trim() && !slot)) {
        continue;
      }
      known.push({ kind: 'slotted', pseudo: after ? after[1] : null,
        key: ['any', null],
        reach: own.reach,
        specificity: addSpecificity([0, 0, 1], own.specificity,
          slot && slot.specificity, host && host.specificity),
        match: (element, at) => !!at && own.match(element) &&
          (!slot || slot.match(at)) &&
          (!host || host.test(treeRootOf(at).host)) });
      continue;
    }
    const host = hostPrefix(part);
    if (!host) {
      if (/:host(?![\w-])/.test(part)) continue;
      known.push(...compileSelectorList(part));
      continue;
    }
    const rest = host.rest.trim();
    const pseudo = kTrailingPseudo.exec(rest);
    if (!rest || (pseudo && pseudo.index === 0)) {
      known.push({ kind: 'host', pseudo: pseudo ? pseudo[1] : null,
        key: ['any', null], reach: 0, specificity: host.specificity,
        match: (element) => host.test(element) });
      continue;
    }
    // `:host(.x) .y`: an element of the tree under a matching host; with
    // `>`, a child of the root when the rest is one compound.
    const child = /^>/.test(rest);
    const tail = rest.replace(/^[>~+]/, '').trim();
    if (/^[~+]/.test(rest)) continue;
    const oneCompound = !/[\s>+~]/.test(tail.replace(/\([^)]*\)|\[[^\]]*\]/g, ''));
    for (const inner of compileSelectorList(tail)) {
      known.push({ ...inner,
        specificity: addSpecificity(inner.specificity, host.specificity),
        match: (element) => inner.match(element) &&
          (!child || !oneCompound || element.parentNode === treeRootOf(element)) &&
          host.test(treeRootOf(element).host) });
    }
  }
  compiledShadowSelectors.set(text, known);
  return known;
}

const kTreeIndex = Symbol('treeIndex');

// A number of each sheet's content, for the trees that share their
// sheets: a component's instances adopting the same ones, or each holding
// a <style> of the same text. Kept while no rule changes.
const sheetNumbers = new WeakMap();
const contentNumbers = new Map();
const kContentNumbers = 4096;
let sheetsNumbered = 0;
export function sheetNumber(sheet) {
  const known = sheetNumbers.get(sheet);
  if (known && known.generation === rulesGeneration) return known.number;
  const key = known && known.generation === -1 ? null : sheetContent(sheet);
  // A sheet numbered by its content before keeps none of that number.
  let number = key !== null ? contentNumbers.get(key)
    : known && known.generation === -1 ? known.number : undefined;
  if (number === undefined) {
    number = ++sheetsNumbered;
    if (contentNumbers.size >= kContentNumbers) contentNumbers.clear();
    if (key !== null) contentNumbers.set(key, number);
  }
  sheetNumbers.set(sheet, { generation: key === null ? -1 : rulesGeneration,
    number });
  return number;
}

// A number of each document, so that only trees of one document share:
// another's viewport, media, base address and imports are its own.
const documentNumbers = new WeakMap();
let documentsNumbered = 0;

// What a <style> element's sheet holds, its document, media and state with
// it; null for another sheet (a link's resolves against its own address;
// an adopted one is shared by itself) and for one importing a sheet, whose
// rules its text does not hold.
function sheetContent(sheet) {
  const owner = sheet.ownerNode;
  const document = owner && owner.ownerDocument;
  if (!document || owner.localName !== 'style') return null;
  let number = documentNumbers.get(document);
  if (number === undefined) {
    documentNumbers.set(document, number = ++documentsNumbered);
  }
  let text = `${number}\n${sheet.media.mediaText}\n${sheet.disabled}`;
  try {
    for (const rule of sheet.cssRules) {
      if (rule instanceof cssom.CSSImportRule) return null;
      text += '\n' + rule.cssText;
    }
  } catch {
    return null;
  }
  return text;
}

// The user agent's rules, which every tree's index stands on, and the
// indexes of trees by their sheets, of this generation of the rules.
let baseIndex = null;
const treeIndexes = new Map();

function newTreeIndex() {
  return { generation: rulesGeneration, byId: new Map(), byClass: new Map(),
    byTag: new Map(), any: [], hosts: [], slotted: [], parts: [],
    base: null };
}

function indexEntries(index, entries, ranks, documentIndex) {
  for (const entry of entries) {
    entry.layer = entry.layer ? ranks.get(entry.layer) : Infinity;
    for (const selector of entry.selectors) {
      // The document's changes restyle as far as the tree's rules reach.
      if (selector.reach & kAnywhere) documentIndex.global = true;
      if (selector.reach & kSiblings) documentIndex.structural = true;
      if (selector.reach & kForms) documentIndex.forms = true;
      const item = { selector, entry };
      if ((selector.kind === 'host' || selector.kind === 'slotted') &&
          selector.pseudo) {
        index[selector.kind === 'host' ? 'hostPseudos' : 'slottedPseudos'] =
          true;
      }
      if (selector.part && selector.partPseudo) index.partPseudos = true;
      if (selector.kind === 'host') index.hosts.push(item);
      else if (selector.kind === 'slotted') index.slotted.push(item);
      else if (selector.part) index.parts.push(item);
      else {
        const [kind, key] = selector.key;
        const map = kind === 'id' ? index.byId : kind === 'class'
          ? index.byClass : kind === 'tag' ? index.byTag : null;
        if (!map) index.any.push(item);
        else if (map.has(key)) map.get(key).push(item);
        else map.set(key, [item]);
      }
    }
  }
}

// The rule index of shadow root `root`: the user agent's rules and the
// tree's own, those of its host and of its slotted nodes apart.
function treeIndex(root, env, documentIndex) {
  const known = root[kTreeIndex];
  if (known && known.generation === rulesGeneration) return known;
  if (!baseIndex || baseIndex.generation !== rulesGeneration) {
    treeIndexes.clear();
    baseIndex = newTreeIndex();
    const entries = [];
    collectRules(userAgentSheet().cssRules, env, kUserAgent, entries, null, 0,
      { layer: '', layers: null, containers: [],
        registered: documentIndex.registered });
    indexEntries(baseIndex, entries, new Map(), documentIndex);
  }
  const sheets = treeSheets(root);
  const signature = sheets.map(sheetNumber).join(' ');
  let index = treeIndexes.get(signature);
  if (!index) {
    index = newTreeIndex();
    index.base = baseIndex;
    const entries = [];
    const layers = new LayerOrder();
    for (const sheet of sheets) {
      if (sheet.disabled || !evaluateMedia(sheet.media.mediaText, env)) continue;
      collectRules(sheet.cssRules, env, kAuthor, entries, null, 0,
        { layer: '', layers, containers: [],
          registered: documentIndex.registered,
          compile: compileShadowSelectorList });
    }
    indexEntries(index, entries, layers.ranks(), documentIndex);
    treeIndexes.set(signature, index);
  }
  root[kTreeIndex] = index;
  return index;
}

// ---------------------------------------------------------------------------
// The cascade and computed values.

const kInherited = new Set(['border-collapse', 'border-spacing',
  'caption-side', 'color', 'color-scheme', 'cursor', 'direction',
  'empty-cells', 'font-family', 'font-feature-settings', 'font-kerning',
  'font-size', 'font-size-adjust', 'font-stretch', 'font-style',
  'font-variant', 'font-variant-caps', 'font-variant-east-asian',
  'font-variant-ligatures', 'font-variant-numeric', 'font-weight',
  'hyphens', 'letter-spacing', 'line-break', 'line-height', 'list-style-image',
  'list-style-position', 'list-style-type', 'orphans', 'overflow-wrap',
  'paint-order', 'pointer-events', 'quotes', 'tab-size', 'text-align',
  'text-align-last', 'text-indent', 'text-justify', 'text-rendering',
  'text-shadow', 'text-transform', 'text-underline-position',
  'visibility', 'white-space', 'white-space-collapse', 'text-wrap',
  'widows', 'word-break', 'word-spacing', 'word-wrap', 'writing-mode',
  'caret-color', 'accent-color', 'fill', 'fill-opacity', 'fill-rule',
  'stroke', 'stroke-width', 'stroke-opacity', 'stroke-linecap',
  'stroke-linejoin', 'stroke-dasharray', 'image-rendering',
  '-webkit-text-fill-color', '-webkit-text-stroke-color',
  '-webkit-text-stroke-width', 'user-select', '-webkit-user-select']);

// Initial values, as computed values.
const kInitial = {
  'accent-color': 'auto',
  'align-content': 'normal',
  'align-items': 'normal',
  'align-self': 'auto',
  'animation-delay': '0s',
  'animation-direction': 'normal',
  'animation-duration': '0s',
  'animation-fill-mode': 'none',
  'animation-iteration-count': '1',
  'animation-name': 'none',
  'animation-play-state': 'running',
  'animation-timing-function': 'ease',
  'appearance': 'none',
  'aspect-ratio': 'auto',
  'backdrop-filter': 'none',
  'backface-visibility': 'visible',
  'background-attachment': 'scroll',
  'background-blend-mode': 'normal',
  'background-clip': 'border-box',
  'background-color': 'rgba(0, 0, 0, 0)',
  'background-image': 'none',
  'background-origin': 'padding-box',
  'background-position': '0% 0%',
  'background-repeat': 'repeat',
  'background-size': 'auto',
  'border-bottom-color': 'currentcolor',
  'border-bottom-left-radius': '0px',
  'border-bottom-right-radius': '0px',
  'border-bottom-style': 'none',
  'border-bottom-width': 'medium',
  'border-collapse': 'separate',
  'border-image-outset': '0',
  'border-image-repeat': 'stretch',
  'border-image-slice': '100%',
  'border-image-source': 'none',
  'border-image-width': '1',
  'border-left-color': 'currentcolor',
  'border-left-style': 'none',
  'border-left-width': 'medium',
  'border-right-color': 'currentcolor',
  'border-right-style': 'none',
  'border-right-width': 'medium',
  'border-spacing': '0px 0px',
  'border-top-color': 'currentcolor',
  'border-top-left-radius': '0px',
  'border-top-right-radius': '0px',
  'border-top-style': 'none',
  'border-top-width': 'medium',
  'bottom': 'auto',
  'box-shadow': 'none',
  'box-sizing': 'content-box',
  'break-after': 'auto',
  'break-before': 'auto',
  'break-inside': 'auto',
  'caption-side': 'top',
  'caret-color': 'currentcolor',
  'clear': 'none',
  'clip-path': 'none',
  'color': 'rgb(0, 0, 0)',
  'color-scheme': 'normal',
  'column-count': 'auto',
  'column-fill': 'balance',
  'column-gap': 'normal',
  'column-rule-color': 'currentcolor',
  'column-rule-style': 'none',
  'column-span': 'none',
  'column-width': 'auto',
  'contain': 'none',
  'container-name': 'none',
  'container-type': 'normal',
  'content': 'normal',
  'content-visibility': 'visible',
  'counter-increment': 'none',
  'counter-reset': 'none',
  'cursor': 'auto',
  'direction': 'ltr',
  'display': 'inline',
  'empty-cells': 'show',
  'filter': 'none',
  'flex-basis': 'auto',
  'flex-direction': 'row',
  'flex-grow': '0',
  'flex-shrink': '1',
  'flex-wrap': 'nowrap',
  'float': 'none',
  'font-family': '"Times New Roman"',
  'font-feature-settings': 'normal',
  'font-kerning': 'auto',
  'font-optical-sizing': 'auto',
  'font-size': '16px',
  'font-stretch': '100%',
  'font-style': 'normal',
  'font-variant': 'normal',
  'font-variant-caps': 'normal',
  'font-variant-east-asian': 'normal',
  'font-variant-ligatures': 'normal',
  'font-variant-numeric': 'normal',
  'font-variation-settings': 'normal',
  'font-weight': '400',
  'forced-color-adjust': 'auto',
  'gap': 'normal',
  'grid-auto-columns': 'auto',
  'grid-auto-flow': 'row',
  'grid-auto-rows': 'auto',
  'grid-column-end': 'auto',
  'grid-column-start': 'auto',
  'grid-row-end': 'auto',
  'grid-row-start': 'auto',
  'grid-template-areas': 'none',
  'grid-template-columns': 'none',
  'grid-template-rows': 'none',
  'height': 'auto',
  'hyphens': 'manual',
  'image-rendering': 'auto',
  'isolation': 'auto',
  'justify-content': 'normal',
  'justify-items': 'normal',
  'justify-self': 'auto',
  'left': 'auto',
  'letter-spacing': 'normal',
  'line-break': 'auto',
  'line-height': 'normal',
  'list-style-image': 'none',
  'list-style-position': 'outside',
  'list-style-type': 'disc',
  'margin-bottom': '0px',
  'margin-left': '0px',
  'margin-right': '0px',
  'margin-top': '0px',
  'mask-image': 'none',
  'max-height': 'none',
  'max-width': 'none',
  'min-height': 'auto',
  'min-width': 'auto',
  'mix-blend-mode': 'normal',
  'object-fit': 'fill',
  'object-position': '50% 50%',
  'opacity': '1',
  'order': '0',
  'outline-color': 'currentcolor',
  'outline-offset': '0px',
  'outline-style': 'none',
  'outline-width': 'medium',
  'overflow-anchor': 'auto',
  'overflow-wrap': 'normal',
  'overflow-x': 'visible',
  'overflow-y': 'visible',
  'overscroll-behavior-x': 'auto',
  'overscroll-behavior-y': 'auto',
  'padding-bottom': '0px',
  'padding-left': '0px',
  'padding-right': '0px',
  'padding-top': '0px',
  'perspective': 'none',
  'pointer-events': 'auto',
  'position': 'static',
  'print-color-adjust': 'economy',
  'quotes': 'auto',
  'resize': 'none',
  'right': 'auto',
  'rotate': 'none',
  'row-gap': 'normal',
  'scale': 'none',
  'scroll-behavior': 'auto',
  'scrollbar-color': 'auto',
  'scrollbar-gutter': 'auto',
  'scrollbar-width': 'auto',
  'tab-size': '8',
  'table-layout': 'auto',
  'text-align': 'start',
  'text-align-last': 'auto',
  'text-decoration-color': 'currentcolor',
  'text-decoration-line': 'none',
  'text-decoration-style': 'solid',
  'text-decoration-thickness': 'auto',
  'text-indent': '0px',
  'text-overflow': 'clip',
  'text-rendering': 'auto',
  'text-shadow': 'none',
  'text-transform': 'none',
  'text-underline-offset': 'auto',
  'text-underline-position': 'auto',
  'text-wrap': 'wrap',
  'top': 'auto',
  'touch-action': 'auto',
  'transform': 'none',
  'transform-box': 'view-box',
  'transform-origin': '50% 50% 0px',
  'transform-style': 'flat',
  'transition-delay': '0s',
  'transition-duration': '0s',
  'transition-property': 'all',
  'transition-timing-function': 'ease',
  'translate': 'none',
  'unicode-bidi': 'normal',
  'user-select': 'auto',
  'vertical-align': 'baseline',
  'visibility': 'visible',
  'white-space': 'normal',
  'width': 'auto',
  'will-change': 'auto',
  'word-break': 'normal',
  'word-spacing': '0px',
  'writing-mode': 'horizontal-tb',
  'z-index': 'auto',
  'zoom': '1',
  '-webkit-box-orient': 'horizontal',
  '-webkit-line-clamp': 'none',
};
const kInitialNames = Object.keys(kInitial);

const kFontSizes = {
  'xx-small': 9, 'x-small': 10, 'small': 13, 'medium': 16, 'large': 18,
  'x-large': 24, 'xx-large': 32, 'xxx-large': 48,
};
const kBorderWidths = { thin: 1, medium: 3, thick: 5 };
const kAbsoluteUnits = {
  px: 1, cm: 96 / 2.54, mm: 96 / 25.4, q: 96 / 101.6, in: 96, pt: 96 / 72,
  pc: 16,
};

function formatNumber(value) {
  const rounded = Math.round(value * 1000) / 1000;
  return String(Object.is(rounded, -0) ? 0 : rounded);
}

// The lengths of `value` in px, where they are absolute or relative to a
// font or the viewport; percentages and the rest as written.
function absolutize(value, context) {
  return value.replace(
    /(^|[\s(,/*+-])(-?(?:\d+\.?\d*|\.\d+)(?:e[+-]?\d+)?)(em|rem|ex|ch|px|cm|mm|q|in|pt|pc|vw|vh|vmin|vmax)(?![\w-])/gi,
    (all, before, number, unit) => {
      const n = Number(number);
      const lower = unit.toLowerCase();
      let px;
      if (lower in kAbsoluteUnits) px = n * kAbsoluteUnits[lower];
      else if (lower === 'em') px = n * context.fontSize;
      else if (lower === 'rem') px = n * context.rootFontSize;
      else if (lower === 'ex' || lower === 'ch') px = n * context.fontSize * 0.5;
      else if (lower === 'vw') px = (n * context.env.width) / 100;
      else if (lower === 'vh') px = (n * context.env.height) / 100;
      else if (lower === 'vmin') {
        px = (n * Math.min(context.env.width, context.env.height)) / 100;
      } else {
        px = (n * Math.max(context.env.width, context.env.height)) / 100;
      }
      return `${before}${formatNumber(px)}px`;
    });
}

function hexColor(hex) {
  let digits = hex.slice(1);
  if (digits.length === 3 || digits.length === 4) {
    digits = [...digits].map((d) => d + d).join('');
  }
  if (digits.length !== 6 && digits.length !== 8) return null;
  const channels = [];
  for (let i = 0; i < digits.length; i += 2) {
    channels.push(parseInt(digits.slice(i, i + 2), 16));
  }
  if (channels.some(Number.isNaN)) return null;
  return channels;
}

function rgbText([r, g, b, a]) {
  if (a === undefined || a >= 1) return `rgb(${r}, ${g}, ${b})`;
  return `rgba(${r}, ${g}, ${b}, ${formatNumber(a)})`;
}

// A colour as a computed colour: `rgb()` or `rgba()` for the sRGB forms,
// `currentcolor` resolved, the other spaces and color-mix() in their own
// computed forms; the rest as written.
function computeColor(value, currentColor) {
  const text = value.trim();
  const lower = text.toLowerCase();
  if (lower === 'currentcolor') return currentColor;
  if (lower === 'transparent') return 'rgba(0, 0, 0, 0)';
  if (lower === 'canvastext') return 'rgb(0, 0, 0)';
  if (lower === 'canvas') return 'rgb(255, 255, 255)';
  if (lower === 'linktext') return 'rgb(0, 0, 238)';
  if (colorNames[lower]) return rgbText(colorNames[lower]);
  if (lower.startsWith('#')) {
    const channels = hexColor(lower);
    if (!channels) return text;
    if (channels.length === 4) channels[3] = Math.round((channels[3] / 255) * 1000) / 1000;
    return rgbText(channels);
  }
  // Mixes and relative colours read `currentcolor` as the element's.
  const channelsOf = (inner) => anyColor(inner, currentColor);
  if (/^[a-z]+\(\s*from\s/.test(lower)) {
    return computedSpaceColor(lower, channelsOf) ?? text;
  }
  const channels = colorChannels(lower);
  if (channels) return rgbText(channels);
  const match = /^rgba?\((.*)\)$/.exec(lower);
  if (match) {
    const parts = match[1].split(/[\s,/]+/).filter(Boolean);
    if (parts.length < 3) return text;
    const channel = (part) => (part.endsWith('%')
      ? Math.round((parseFloat(part) * 255) / 100)
      : Math.round(Number(part)));
    const rgb = parts.slice(0, 3).map(channel);
    if (rgb.some(Number.isNaN)) return text;
    let alpha;
    if (parts[3] !== undefined) {
      alpha = parts[3].endsWith('%') ? parseFloat(parts[3]) / 100 : Number(parts[3]);
    }
    return rgbText([...rgb.map((v) => Math.min(255, Math.max(0, v))), alpha]);
  }
  return computedSpaceColor(lower, channelsOf) ?? text;
}

const kColorProperties = new Set(['color', 'background-color',
  'border-top-color', 'border-right-color', 'border-bottom-color',
  'border-left-color', 'outline-color', 'text-decoration-color',
  'caret-color', 'column-rule-color', 'fill', 'stroke', 'accent-color',
  '-webkit-text-fill-color', 'text-emphasis-color']);

// The custom properties of the root: registered ones' initial values.
function registeredInitials(index) {
  if (!index || !index.registered || !index.registered.size) return new Map();
  if (!index.initials) {
    index.initials = new Map([...index.registered]
      .filter(([, r]) => r.initial !== undefined)
      .map(([name, r]) => [name, r.initial]));
  }
  return index.initials;
}

export function resolveVariables(value, lookup, depth = 0) {
  if (!value.includes('var(')) return value;
  if (depth > 32) return null;
  let out = '';
  let i = 0;
  while (i < value.length) {
    const start = value.indexOf('var(', i);
    if (start < 0) {
      out += value.slice(i);
      break;
    }
    out += value.slice(i, start);
    let depthOfParens = 1;
    let j = start + 4;
    for (; j < value.length && depthOfParens > 0; j++) {
      if (value[j] === '(') depthOfParens++;
      else if (value[j] === ')') depthOfParens--;
    }
    if (depthOfParens !== 0) return null;
    const inside = value.slice(start + 4, j - 1);
    const comma = inside.indexOf(',');
    const name = (comma < 0 ? inside : inside.slice(0, comma)).trim();
    const fallback = comma < 0 ? null : inside.slice(comma + 1).trim();
    let replacement = lookup(name);
    if (replacement === undefined || replacement === null) {
      if (fallback === null) return null;
      replacement = resolveVariables(fallback, lookup, depth + 1);
      if (replacement === null) return null;
    }
    out += replacement;
    i = j;
  }
  return out;
}

// Weights of the cascade: the higher wins. Important declarations turn
// the origins round; inline style stands above the page's rules.
function levelOf(origin, inline, important) {
  if (important) return origin === kUserAgent ? 5 : (inline ? 4 : 3);
  return origin === kUserAgent ? 0 : (inline ? 2 : 1);
}

function wins(candidate, current) {
  if (!current) return true;
  const layers = candidate.layer === current.layer ? 0
    : (candidate.layer > current.layer ? 1 : -1);
  // Important declarations turn the layers round too.
  // Across trees the outer one's normal declarations win, the inner one's
  // important ones.
  const context = (candidate.context - current.context) *
    (candidate.level >= 3 ? 1 : -1);
  return candidate.level - current.level || context ||
    (candidate.level === 3 ? -layers : layers) ||
    compareSpecificity(candidate.specificity, current.specificity) ||
    candidate.order - current.order;
}

const kInlineSpecificity = [0, 0, 0];

const kSvgNamespace = 'http://www.w3.org/2000/svg';
const kPresentationAttributes = new Set(['alignment-baseline',
  'baseline-shift', 'clip-path', 'clip-rule', 'color', 'direction', 'display',
  'dominant-baseline', 'fill', 'fill-opacity', 'fill-rule', 'filter',
  'flood-color', 'flood-opacity', 'font-family', 'font-size', 'font-stretch',
  'font-style', 'font-variant', 'font-weight', 'letter-spacing',
  'lighting-color', 'marker-end', 'marker-mid', 'marker-start', 'mask',
  'opacity', 'overflow', 'paint-order', 'pointer-events', 'shape-rendering',
  'stop-color', 'stop-opacity', 'stroke', 'stroke-dasharray',
  'stroke-dashoffset', 'stroke-linecap', 'stroke-linejoin',
  'stroke-miterlimit', 'stroke-opacity', 'stroke-width', 'text-anchor',
  'text-decoration', 'text-rendering', 'vector-effect', 'visibility',
  'word-spacing', 'writing-mode']);

function presentationOf(element) {
  const out = [];
  for (const attribute of element.attributes) {
    const name = attribute.name.toLowerCase();
    const value = String(attribute.value).trim();
    if (kPresentationAttributes.has(name) && value) {
      out.push({ name, value, important: false });
    }
  }
  return out;
}

// Whether every @container condition around a rule holds for `element`:
// each against the content box of the nearest size container above it
// (of the condition's name), through the layout's used sizes. Without
// such a container, or before layout, a condition does not hold.
let measuringContainers = false;
// Whether a container condition went unmeasured since this was cleared.
let unmeasuredContainers = false;
function containersHold(element, conditions, index, env) {
  // The layout that measures a container styles the page again: there,
  // as before any layout, no condition holds.
  if (measuringContainers) {
    unmeasuredContainers = true;
    return false;
  }
  measuringContainers = true;
  // What that layout computes holds only there.
  const kept = index.computed;
  index.computed = new WeakMap();
  try {
    return containersHoldNow(element, conditions, index, env);
  } finally {
    index.computed = kept;
    measuringContainers = false;
  }
}

function containersHoldNow(element, conditions, index, env) {
  for (const { name, query } of conditions) {
    let container = null;
    let record = null;
    for (let node = element.parentElement; node; node = node.parentElement) {
      const style = computeStyle(node, index, env, null);
      if (isContainerType(style.get('container-type')) &&
          namesContainer(style.get('container-name'), name)) {
        container = node;
        record = style;
        break;
      }
    }
    if (!container || !hooks.usedValue) return false;
    const read = (n) => record.get(n);
    const size = (axis) => {
      const used = parseFloat(hooks.usedValue(container, axis, read));
      if (!Number.isFinite(used)) return NaN;
      if (read('box-sizing') !== 'border-box') return used;
      const sides = axis === 'width' ? ['left', 'right'] : ['top', 'bottom'];
      let inner = used;
      for (const side of sides) {
        inner -= parseFloat(hooks.usedValue(container, `padding-${side}`,
          read) ?? read(`padding-${side}`)) || 0;
        inner -= parseFloat(read(`border-${side}-width`)) || 0;
      }
      return Math.max(0, inner);
    };
    const width = size('width');
    if (!Number.isFinite(width)) {
      unmeasuredContainers = true;
      return false;
    }
    const height = String(record.get('container-type')).trim() === 'size'
      ? size('height') : null;
    if (!evaluateContainer(query, width, Number.isFinite(height) ? height : null)) {
      return false;
    }
  }
  return true;
}

// With `rtl`, flow-relative declarations set the sides of a right-to-left
// element, each name so set added to `swapped`.
function cascade(element, index, pseudo, env, rtl = false, swapped = null) {
  const winners = new Map();
  const apply = (declarations, origin, inline, specificity, order,
    layer = Infinity, plain = false, context = 0) => {
    for (let i = 0; i < declarations.length; i++) {
      const { value, important } = declarations[i];
      let { name } = declarations[i];
      if (rtl && declarations[i].rtl) {
        name = declarations[i].rtl;
        swapped.add(name).add(declarations[i].name);
      }
      const candidate = { value, level: levelOf(origin, inline, important),
        layer, specificity, order: order + i / 10000, plain, context };
      const current = winners.get(name);
      if (!current || wins(candidate, current) > 0) winners.set(name, candidate);
    }
  };
  // A drawing's presentation attributes come before every author rule.
  if (!pseudo && element.namespaceURI === kSvgNamespace) {
    apply(presentationOf(element), kAuthor, false, kInlineSpecificity, -1e9);
  }
  const trees = anyShadowRoots() ? treesOf(element, index, env) : null;
  for (const { selector, entry } of candidatesOf(trees ? trees.own : index,
    element)) {
    if (selector.pseudo !== pseudo) continue;
    if (!selector.match(element)) continue;
    if (entry.containers.length &&
        !containersHold(element, entry.containers, index, env)) {
      continue;
    }
    apply(entry.declarations, entry.origin, false, selector.specificity,
      entry.order, entry.layer, entry.plain && entry.origin === kAuthor);
  }
  // The `::part()` rules of the trees around this one, each further out
  // standing above the one inside it.
  for (const [level, { parts, host, names }] of (trees ? trees.parts : [])
    .entries()) {
    for (const { selector, entry } of parts) {
      if ((selector.partPseudo ?? null) !== pseudo ||
          !names.includes(selector.part) || !selector.match(host) ||
          (selector.partState && !selector.partState(element))) {
        continue;
      }
      apply(entry.declarations, entry.origin, false, selector.specificity,
        entry.order, entry.layer, false, -1 - level);
    }
  }
  // The host's rules of its shadow tree, and a slotted node's of its
  // slot's tree.
  for (const [inner, list, slot] of trees ? [[trees.host, 'hosts', null],
    [trees.slotted, 'slotted', trees.slot]] : []) {
    for (const { selector, entry } of inner ? inner[list] : []) {
      if (selector.pseudo !== pseudo || !selector.match(element, slot)) continue;
      apply(entry.declarations, entry.origin, false, selector.specificity,
        entry.order, entry.layer, false, 1);
    }
  }
  if (!pseudo && element.hasAttribute('style')) {
    apply(declarationsOf(inlineStyleOf(element)), kAuthor, true,
      kInlineSpecificity, 1e9);
  }
  return winners;
}

let scratch = null;

// The longhands a shorthand with var() stands for, once its value is
// known; null when the value does not parse.
const expandedShorthands = new Map();
function expandShorthand(name, value) {
  const key = `${name}\n${value}`;
  if (expandedShorthands.has(key)) return expandedShorthands.get(key);
  if (!scratch) {
    scratch = new cssom.CSSStyleDeclaration();
    scratchDeclarations.add(scratch);
  }
  scratch.cssText = '';
  scratch.setProperty(name, value);
  let out = null;
  if (scratch.length > 0) {
    out = [];
    for (let i = 0; i < scratch.length; i++) {
      const longhand = scratch.item(i);
      out.push([longhand, scratch.getPropertyValue(longhand)]);
    }
  }
  if (expandedShorthands.size > 4096) expandedShorthands.clear();
  expandedShorthands.set(key, out);
  return out;
}

// The computed values of `element` (or of its pseudo-element): a map of
// property names to their values.
function computeStyle(element, index, env, pseudo) {
  if (!pseudo) {
    const known = index.computed.get(element);
    if (known && !staleRecord(element, known)) return known;
  }
  const outer = unmeasuredContainers;
  unmeasuredContainers = false;
  try {
    const record = computeStyleNow(element, index, env, pseudo);
    // A record whose container conditions could not be measured (a
    // layout was under way), or whose parent's could not, holds only for
    // now.
    if (!pseudo && !unmeasuredContainers) index.computed.set(element, record);
    return record;
  } finally {
    unmeasuredContainers = outer || unmeasuredContainers;
  }
}

function computeStyleNow(element, index, env, pseudo) {
  const stamp = changeClock;
  const parentElement = pseudo ? element : flatParentOf(element);
  const parent = parentElement
    ? computeStyle(parentElement, index, env, null)
    : null;
  const root = element.ownerDocument.documentElement;
  const rootStyle = root && root !== element && !pseudo
    ? computeStyle(root, index, env, null)
    : parent;
  let winners = cascade(element, index, pseudo, env);
  // The properties a shadow tree's rules for its host or slotted nodes
  // gave, which the layout's sheets do not carry.
  let inner = null;
  for (const [name, winner] of winners) {
    if (winner.context) (inner ??= new Set()).add(name);
  }
  // The direction the element's sides are laid out in: declared, else by
  // its `dir`, else its parent's.
  const declaredDirection = winners.get('direction')?.value.trim().toLowerCase();
  let dir = !pseudo && element.getAttribute('dir')?.trim().toLowerCase();
  if (dir === 'auto') dir = autoDirection(element);
  const direction = declaredDirection === 'rtl' || declaredDirection === 'ltr'
    ? declaredDirection : (dir === 'rtl' || dir === 'ltr') && !declaredDirection
      ? dir : parent ? parent.get('direction') : 'ltr';
  let swapped = null;
  if (direction === 'rtl' && flowSidesDeclared) {
    swapped = new Set();
    winners = cascade(element, index, pseudo, env, true, swapped);
  }

  // Custom properties first: inherited, their var() resolved among them.
  const declaredCustom = [];
  for (const entry of winners) {
    if (entry[0].startsWith('--')) declaredCustom.push(entry);
  }
  let inheritedCustom = parent ? parent.custom : registeredInitials(index);
  // A registered property that does not inherit starts from its initial
  // value on each element.
  if (parent && index.uninherited && index.uninherited.length) {
    let own = null;
    for (const [name, initial] of index.uninherited) {
      if (inheritedCustom.get(name) === initial) continue;
      own = own || new Map(inheritedCustom);
      own.set(name, initial);
    }
    if (own) inheritedCustom = own;
  }
  const custom = declaredCustom.length ? new Map(inheritedCustom) : inheritedCustom;
  const resolving = new Set();
  const resolved = new Map();
  const customValue = (name) => {
    if (resolved.has(name)) return resolved.get(name);
    const declared = winners.get(name);
    if (!declared) return custom.get(name);
    if (resolving.has(name)) return null;
    resolving.add(name);
    let value = declared.value.trim();
    const keyword = value.toLowerCase();
    if (['inherit', 'unset', 'revert', 'revert-layer'].includes(keyword)) {
      value = parent ? parent.get(name) ?? null : null;
    } else if (keyword === 'initial') {
      value = index.registered?.get(name)?.initial ?? null;
    } else {
      value = resolveVariables(value, customValue);
    }
    resolving.delete(name);
    resolved.set(name, value);
    return value;
  };
  for (const [name] of declaredCustom) {
    const value = customValue(name);
    if (value === null || value === undefined) custom.delete(name);
    else custom.set(name, value);
  }

  // Then every other property: declared ones resolved, the rest
  // inherited or initial.
  const specified = new Map();
  // The properties whose values came through var(): the layout engine
  // knows no custom properties, so the layout takes them as computed.
  let substitutedNames = null;
  // Each one's declared value and whether a plain rule declared it.
  let substitutedFrom = null;
  // Longhands a winning shorthand with var() set: their own weaker
  // declarations, met later, do not take them back.
  let fromShorthands = null;
  for (const [name, winner] of winners) {
    if (name.startsWith('--')) continue;
    if (fromShorthands && fromShorthands.has(name)) continue;
    let value = winner.value;
    if (value.includes('var(')) {
      substitutedNames ??= new Set();
      const substituted = resolveVariables(value, (n) => custom.get(n));
      const animating = substituted !== null &&
        /^(transition|animation)/.test(name);
      if (substituted !== null && cssom.CSSStyleDeclaration &&
          (animating || expandShorthandNeeded(name))) {
        const longhands = animating
          ? expandAnimationDeclaration(name, substituted)
          : expandShorthand(name, substituted);
        if (longhands) {
          for (const [longhand, longValue] of longhands) {
            const current = winners.get(longhand);
            if (!current || wins(winner, current) > 0) {
              specified.set(longhand, longValue);
              substitutedNames.add(longhand);
              (substitutedFrom ??= new Map()).set(longhand, winner);
              (fromShorthands ??= new Set()).add(longhand);
            }
          }
          continue;
        }
      }
      // Nothing left (`--x: ;`) is invalid at computed-value time.
      value = substituted === null || !substituted.trim() ? 'unset'
        : substituted;
      substitutedNames.add(name);
      (substitutedFrom ??= new Map()).set(name, winner);
    }
    if (currentColorMixed && mixesCurrentColor(value) &&
        !substitutedNames?.has(name)) {
      (substitutedNames ??= new Set()).add(name);
      (substitutedFrom ??= new Map()).set(name, { value, plain: false });
    }
    specified.set(name, value);
  }
  if ((dir === 'rtl' || dir === 'ltr') && !declaredDirection) {
    specified.set('direction', dir);
  }
  const parentValue = (name) =>
    (parent ? parent.get(name) : undefined);
  // The specified value, its keywords resolved: undefined to take the
  // inherited or initial value.
  const cascaded = (name) => {
    const value = specified.get(name);
    if (value === undefined) return undefined;
    const keyword = value.trim().toLowerCase();
    if (keyword === 'inherit') return parentValue(name) ?? kInitial[name];
    if (keyword === 'initial') return kInitial[name] ?? '';
    if (['unset', 'revert', 'revert-layer'].includes(keyword)) return undefined;
    return value.trim();
  };

  // The font size first: em lengths stand on it.
  const parentFontSize = parent ? parseFloat(parent.get('font-size')) : 16;
  const rootFontSize = rootStyle ? parseFloat(rootStyle.get('font-size')) : 16;
  let fontSize = parentFontSize;
  {
    const value = cascaded('font-size');
    if (value !== undefined) {
      const lower = value.toLowerCase();
      if (lower in kFontSizes) fontSize = kFontSizes[lower];
      else if (lower === 'smaller') fontSize = parentFontSize / 1.2;
      else if (lower === 'larger') fontSize = parentFontSize * 1.2;
      else if (lower.endsWith('%')) fontSize = (parentFontSize * parseFloat(lower)) / 100;
      else {
        const px = parseFloat(absolutize(resolveMath(lower, {
          fontSize: parentFontSize, rootFontSize,
          width: env.width, height: env.height }), { fontSize: parentFontSize,
          rootFontSize: element === root ? 16 : rootFontSize, env }));
        if (Number.isFinite(px)) fontSize = px;
      }
    }
  }
  const context = { fontSize,
    rootFontSize: element === root ? fontSize : rootFontSize, env };
  const own = new Map();
  if (specified.has('font-size')) own.set('font-size', `${formatNumber(fontSize)}px`);

  const parentColor = parent ? parent.get('color') : 'rgb(0, 0, 0)';
  const colorValue = cascaded('color');
  const color = colorValue === undefined
    ? parentColor
    : computeColor(colorValue, parentColor);
  if (colorValue !== undefined) own.set('color', color);

  for (const name of specified.keys()) {
    if (name === 'font-size' || name === 'color') continue;
    const value = cascaded(name);
    if (value === undefined) continue;
    own.set(name, memoComputeValue(name, value, context, color));
  }
  blockify(own, parent, element === root);
  pairOverflow(own);
  const record = new StyleRecord(parent, own, custom, color);
  record.stamp = stamp;
  if (direction === 'rtl' && !pseudo) {
    // The layout's sheets give flow-relative sides and `start` as left to
    // right: the element carries its own.
    substitutedNames ??= new Set();
    substitutedFrom ??= new Map();
    for (const name of [...(swapped ?? []), 'text-align', 'direction']) {
      if (substitutedFrom.has(name)) continue;
      substitutedNames.add(name);
      substitutedFrom.set(name, { value: '', plain: false });
    }
  }
  record.substituted = substitutedNames;
  record.substitutedFrom = substitutedFrom;
  record.inner = inner;
  // Running animations over the element's own values.
  const animated = !pseudo && hooks.animatedValues
    ? hooks.animatedValues(element, (name) => record.get(name),
      (name, given) => {
        const value = given.includes('var(')
          ? resolveVariables(given, (n) => custom.get(n)) ?? given : given;
        return kColorProperties.has(name) || name === 'color'
          ? computeColor(value, color)
          : memoComputeValue(name, value, context, color);
      })
    : null;
  if (animated) {
    record.base = new Map();
    for (const [name, value] of animated) {
      record.base.set(name, own.get(name));
      own.set(name, value);
    }
    if (animated.has('color')) record.color = animated.get('color');
  }
  return record;
}

// Floated and absolutely positioned boxes, the root and the items of flex
// and grid containers are block-level: their display computes to its
// block form.
const kBlockified = {
  'inline': 'block', 'inline-block': 'block', 'inline-flex': 'flex',
  'inline-grid': 'grid', 'inline-table': 'table', 'run-in': 'block',
  'contents': 'contents',
};
// An overflow axis that is `visible` or `clip` beside one that hides or
// scrolls computes to `auto` or `hidden`.
const kScrollingOverflow = new Set(['hidden', 'auto', 'scroll', 'overlay']);
function pairOverflow(own) {
  if (!own.has('overflow-x') && !own.has('overflow-y')) return;
  const x = own.get('overflow-x') ?? 'visible';
  const y = own.get('overflow-y') ?? 'visible';
  if (kScrollingOverflow.has(x) === kScrollingOverflow.has(y)) return;
  const paired = (value) => (value === 'visible' ? 'auto'
    : value === 'clip' ? 'hidden' : value);
  own.set('overflow-x', paired(x));
  own.set('overflow-y', paired(y));
}

function blockify(own, parent, isRoot) {
  const display = own.get('display') ?? 'inline';
  if (!(display in kBlockified) || display === 'contents') return;
  const position = own.get('position');
  const parentDisplay = parent ? parent.get('display') : '';
  if (isRoot || (own.get('float') ?? 'none') !== 'none' ||
      position === 'absolute' || position === 'fixed' ||
      /^(inline-)?(flex|grid)$/.test(parentDisplay ?? '')) {
    own.set('display', kBlockified[display]);
  }
}

// The initial value of `name` as a computed value for `record`.
function initialValue(name, record) {
  const value = kInitial[name];
  if (value === 'currentcolor') return record.color;
  if (value === 'medium' && /-width$/.test(name)) return '3px';
  return value;
}

// An element's computed values: its own (declared) ones over its
// parent's inherited ones and the initial ones.
class StyleRecord {
  constructor(parent, own, custom, color) {
    this.parent = parent;
    this.own = own;
    this.custom = custom;
    this.color = color;
    this.list = null;
    // The values animations replaced, by name (undefined for none).
    this.base = null;
  }

  // The value without the element's own animations.
  baseValue(name) {
    if (!this.base || !this.base.has(name)) {
      const own = this.own.get(name);
      return own !== undefined || name.startsWith('--') ? own ?? this.get(name)
        : kInherited.has(name) && this.parent ? this.parent.get(name)
          : initialValue(name, this);
    }
    const value = this.base.get(name);
    if (value !== undefined) return value;
    return kInherited.has(name) && this.parent ? this.parent.get(name)
      : initialValue(name, this);
  }

  get(name) {
    if (name.startsWith('--')) return this.custom.get(name);
    // Inherited, but its initial `auto` is each element's own colour.
    if (name === 'caret-color') {
      for (let record = this; record; record = record.parent) {
        if (record.own.has(name)) return record.own.get(name);
      }
      return this.color;
    }
    let value = this.own.get(name);
    if (value === undefined) {
      value = kInherited.has(name) && this.parent
        ? this.parent.get(name)
        : initialValue(name, this);
    }
    if (value === undefined) return undefined;
    // Border and outline widths are 0 without a style to draw.
    const side = /^(border-(?:top|right|bottom|left)|outline)-width$/.exec(name);
    if (side) {
      const style = this.get(`${side[1]}-style`);
      if (style === 'none' || style === 'hidden') return '0px';
    }
    // Used sizes wait for layout: an auto box of a rendered element is 0.
    if ((name === 'width' || name === 'height') && value === 'auto' &&
        this.get('display') !== 'none') {
      return '0px';
    }
    return value;
  }

  has(name) {
    return this.get(name) !== undefined;
  }

  // Every property with a value, in order, custom properties last.
  names() {
    if (this.list) return this.list;
    const names = new Set(kInitialNames);
    for (let record = this; record; record = record.parent) {
      for (const name of record.own.keys()) {
        if (record === this || kInherited.has(name)) names.add(name);
      }
    }
    const sorted = [...names].sort();
    this.list = sorted.concat([...this.custom.keys()].sort());
    return this.list;
  }
}

function expandShorthandNeeded(name) {
  return !(name in kInitial) && !kInherited.has(name);
}

// Most elements share their declarations: their computed forms are kept,
// by what they depend on.
const computedValues = new Map();
const kMaxComputedValues = 20000;

function memoComputeValue(name, value, context, currentColor) {
  const key = `${name}\n${value}\n${context.fontSize}\n${context.rootFontSize}` +
    `\n${context.env.width}\n${context.env.height}\n${currentColor}`;
  let computed = computedValues.get(key);
  if (computed === undefined) {
    if (computedValues.size >= kMaxComputedValues) computedValues.clear();
    computed = computeValue(name, value, context, currentColor);
    computedValues.set(key, computed);
  }
  return computed;
}

const kWeights = { normal: '400', bold: '700' };

function computeValue(name, value, context, currentColor) {
  if (kColorProperties.has(name)) return computeColor(value, currentColor);
  const lower = value.toLowerCase();
  if (name === 'font-weight') {
    if (lower in kWeights) return kWeights[lower];
    if (lower === 'bolder') return '700';
    if (lower === 'lighter') return '100';
    return value;
  }
  if (/-width$/.test(name) && lower in kBorderWidths) {
    return `${kBorderWidths[lower]}px`;
  }
  if (name === 'line-height' && lower.endsWith('%')) {
    return `${formatNumber((context.fontSize * parseFloat(lower)) / 100)}px`;
  }
  if (name === 'text-align' && lower === '-internal-center') return 'center';
  if (!/\d/.test(value)) return value;
  const absolute = absolutize(hasMath(value) ? resolveMath(value, {
    fontSize: context.fontSize, rootFontSize: context.rootFontSize,
    width: context.env.width, height: context.env.height }) : value, context);
  // A bare zero of a length is a length of 0px.
  return kLengthProperty.test(name)
    ? absolute.replace(/(^|\s)0(?=\s|$)/g, '$10px')
    : absolute;
}

const kLengthProperty = /^(margin|padding|inset)-|-width$|(?<!line)-height$|^(width|height|top|left|right|bottom|text-indent|letter-spacing|word-spacing|column-gap|row-gap|gap|border-spacing|flex-basis)$|-radius$/;

// ---------------------------------------------------------------------------
// The computed style object: a read-only declaration block.

const kValues = Symbol('values');
const kElement = Symbol('element');

function readOnly() {
  throw new (globalThis.DOMException)(
    "Failed to execute 'setProperty' on 'CSSStyleDeclaration': These " +
    'styles are computed, and therefore read-only.',
    'NoModificationAllowedError');
}

function ComputedStyle(record, element = null) {
  this[kValues] = record;
  this[kElement] = element;
  // Properties by name, `fontSize` and `font-size` alike, and by index.
  return new Proxy(this, computedStyleTraps);
}

function propertyNameOf(key) {
  if (key === 'cssFloat') return 'float';
  if (key.includes('-')) return key.toLowerCase();
  if (!/^[a-zA-Z]+$/.test(key)) return null;
  const dashed = key.replace(/[A-Z]/g, (c) => '-' + c.toLowerCase());
  return /^(webkit|moz)-/.test(dashed) ? '-' + dashed : dashed;
}

const computedStyleTraps = {
  get(target, key, receiver) {
    if (typeof key !== 'string' || key in target) {
      return Reflect.get(target, key, receiver);
    }
    if (/^\d+$/.test(key)) return target[kValues].names()[Number(key)];
    if (key.startsWith('--')) return target.getPropertyValue(key);
    const name = propertyNameOf(key);
    if (name && (target[kValues].has(name) || name in kBoxShorthands ||
        name in kJoinedShorthands || name in kListShorthands ||
        name === 'overflow')) {
      return target.getPropertyValue(name);
    }
    return undefined;
  },
  set(target, key, value) {
    if (typeof key === 'string' && !(key in target) &&
        propertyNameOf(key) && target[kValues].has(propertyNameOf(key))) {
      readOnly();
    }
    return Reflect.set(target, key, value, target);
  },
};
ComputedStyle.prototype = Object.create(cssom.CSSStyleDeclaration.prototype, {
  constructor: { value: ComputedStyle, configurable: true, writable: true },
  length: { get() { return this[kValues].names().length; }, configurable: true },
  item: {
    value(index) { return this[kValues].names()[index] ?? ''; },
    configurable: true,
  },
  getPropertyValue: {
    value(property) {
      const name = String(property);
      const values = this[kValues];
      const key = name.startsWith('--') ? name : name.toLowerCase();
      // A laid-out box answers some values as used (layout's pixels).
      const element = this[kElement];
      if (element && hooks.usedValue) {
        const used = hooks.usedValue(element, key, (n) => values.get(n));
        if (used !== null) return used;
      }
      if (key in kBoxShorthands && element) {
        return shorthandValue({ get: (n) => this.getPropertyValue(n) }, key);
      }
      return values.get(key) ?? shorthandValue(values, key);
    },
    configurable: true,
  },
  getPropertyPriority: { value() { return ''; }, configurable: true },
  setProperty: { value: readOnly, configurable: true },
  removeProperty: { value: readOnly, configurable: true },
  cssText: { get() { return ''; }, set: readOnly, configurable: true },
  parentRule: { get() { return null; }, configurable: true },
  cssFloat: { get() { return this.getPropertyValue('float'); }, configurable: true },
});

const kBoxShorthands = {
  margin: 'margin-%', padding: 'padding-%', inset: '%',
  'border-width': 'border-%-width',
  'border-style': 'border-%-style', 'border-color': 'border-%-color',
};

// Shorthands whose value is their longhands' values in order.
const kJoinedShorthands = {
  flex: ['flex-grow', 'flex-shrink', 'flex-basis'],
  outline: ['outline-color', 'outline-style', 'outline-width'],
  'text-decoration': ['text-decoration-line', 'text-decoration-style',
    'text-decoration-color'],
  'overscroll-behavior': ['overscroll-behavior-x', 'overscroll-behavior-y'],
};

// Shorthands of comma-separated lists, item by item.
const kListShorthands = {
  transition: ['transition-property', 'transition-duration',
    'transition-timing-function', 'transition-delay'],
  animation: ['animation-duration', 'animation-timing-function',
    'animation-delay', 'animation-iteration-count', 'animation-direction',
    'animation-fill-mode', 'animation-play-state', 'animation-name'],
};

function shorthandValue(values, name) {
  const pattern = kBoxShorthands[name];
  if (pattern) {
    const [top, right, bottom, left] = ['top', 'right', 'bottom', 'left']
      .map((side) => values.get(pattern.replace('%', side)) ?? '');
    if (left === right) {
      if (top === bottom) return top === right ? top : `${top} ${right}`;
      return `${top} ${right} ${bottom}`;
    }
    return `${top} ${right} ${bottom} ${left}`;
  }
  if (name === 'overflow') {
    const x = values.get('overflow-x');
    const y = values.get('overflow-y');
    return x === y ? x ?? '' : `${x} ${y}`;
  }
  const lists = kListShorthands[name];
  if (lists) {
    // One item per transition or animation, each its longhands' values.
    const split = lists.map((part) => String(values.get(part) ?? '').split(/,\s*(?![^(]*\))/));
    const count = Math.max(...split.map((list) => list.length));
    return Array.from({ length: count }, (_, i) =>
      split.map((list) => list[i % list.length]).join(' ')).join(', ');
  }
  const parts = kJoinedShorthands[name];
  if (parts) {
    const longhands = parts.map((part) => values.get(part));
    if (longhands.some((value) => value === undefined)) return '';
    // Two axes alike read as one.
    if (name === 'overscroll-behavior' && longhands[0] === longhands[1]) {
      return longhands[0];
    }
    return longhands.join(' ');
  }
  return '';
}

// ---------------------------------------------------------------------------
// The window's side: its media environment, getComputedStyle, matchMedia.

const kEnv = Symbol('mediaEnvironment');
const kQueryLists = Symbol('mediaQueryLists');

function envOf(window) {
  return window[kEnv] ||
    (window[kEnv] = { width: 800, height: 600, colorScheme: 'light',
      resolution: 1 });
}

export class MediaQueryListEvent extends Event {
  constructor(type, init = {}) {
    super(type, init);
    this.media = String(init.media ?? '');
    this.matches = !!init.matches;
  }
}

const kMedia = Symbol('media');
const kOwner = Symbol('owner');
const kListeners = Symbol('legacyListeners');

export class MediaQueryList extends EventTarget {
  get media() { return this[kMedia]; }
  get matches() { return evaluateMedia(this[kMedia], envOf(this[kOwner])); }
  addListener(listener) {
    if (typeof listener !== 'function') return;
    this.addEventListener('change', listener);
  }
  removeListener(listener) {
    if (typeof listener !== 'function') return;
    this.removeEventListener('change', listener);
  }
  get onchange() { return this[kListeners] || null; }
  set onchange(value) {
    if (this[kListeners]) this.removeEventListener('change', this[kListeners]);
    this[kListeners] = typeof value === 'function' ? value : null;
    if (this[kListeners]) this.addEventListener('change', this[kListeners]);
  }
}

function newMediaQueryList(window, query) {
  const list = new MediaQueryList();
  list[kMedia] = serializeMedia(query);
  list[kOwner] = window;
  const lists = window[kQueryLists] || (window[kQueryLists] = new Set());
  list.last = list.matches;
  lists.add(new WeakRef(list));
  return list;
}

// ---------------------------------------------------------------------------
// CSS.registerProperty: a custom property registered by script, as an
// @property rule registers one.

const kScriptRegistered = Symbol('scriptRegistered');

// Whether `text` is a value of syntax component `type` (`<length>`, an
// identifier ...), computationally independent (no em, no percentage of
// anything but itself, no currentcolor).
const kNumber = '[-+]?(?:\\d+\\.?\\d*|\\.\\d+)(?:e[-+]?\\d+)?';
const kDimension = (units) => new RegExp(`^${kNumber}(?:${units})$`, 'i');
const kAbsoluteLength = kDimension('px|cm|mm|q|in|pt|pc');
const kWideKeywords = /^(initial|inherit|unset|revert|revert-layer|default)$/i;
const kSyntaxTypes = {
  length: (v) => kAbsoluteLength.test(v) || /^[-+]?0*\.?0+$/.test(v),
  number: (v) => new RegExp(`^${kNumber}$`, 'i').test(v),
  integer: (v) => /^[-+]?\d+$/.test(v),
  percentage: (v) => kDimension('%').test(v),
  'length-percentage': (v) => kSyntaxTypes.length(v) ||
    kSyntaxTypes.percentage(v),
  angle: (v) => kDimension('deg|rad|grad|turn').test(v) || /^0$/.test(v),
  time: (v) => kDimension('s|ms').test(v),
  resolution: (v) => kDimension('dpi|dpcm|dppx|x').test(v),
  color: (v) => !/currentcolor/i.test(v) && !!anyColor(v),
  url: (v) => /^url\(.*\)$/i.test(v),
  image: (v) => /^(url|(repeating-)?(linear|radial|conic)-gradient)\(.*\)$/i
    .test(v),
  'custom-ident': (v) => /^-?[a-z_][\w-]*$/i.test(v) && !kWideKeywords.test(v),
  string: (v) => /^("[^"]*"|'[^']*')$/.test(v),
  'transform-function': (v) => /^[a-z0-9]+\([^()]*\)$/i.test(v),
  'transform-list': (v) => /^([a-z0-9]+\([^()]*\)\s*)+$/i.test(v),
};

// The components of a registration's syntax: [{ type or ident, multiplier }],
// null where it does not read; '*' for the universal one.
function syntaxComponents(text) {
  const syntax = text.trim();
  if (syntax === '*') return '*';
  const parts = syntax.split('|').map((part) => part.trim());
  const out = [];
  for (const part of parts) {
    const match = /^(?:<([a-z-]+)>|([a-z_-][\w-]*))([+#]?)$/i.exec(part);
    if (!match) return null;
    const [, type, ident, multiplier] = match;
    if (type && !kSyntaxTypes[type]) return null;
    if (type === 'transform-list' && multiplier) return null;
    if (ident && kWideKeywords.test(ident)) return null;
    out.push({ type, ident, multiplier });
  }
  return out.length ? out : null;
}

function matchesSyntax(value, components) {
  if (components === '*') return true;
  const whole = value.trim();
  return components.some(({ type, ident, multiplier }) => {
    const one = (v) => (type ? kSyntaxTypes[type](v) : v === ident);
    if (!multiplier) return one(whole);
    const items = multiplier === '#' ? argumentsOf(whole) : splitValues(whole);
    return items.length > 0 && items.every((item) => one(item.trim()));
  });
}

// Registers `definition` ({ name, syntax, inherits, initialValue }) in
// `document`, throwing as browsers do: TypeError for a missing member,
// SyntaxError for a bad name, syntax or initial value,
// InvalidModificationError for a name registered before.
function registerProperty(document, definition, DOMException) {
  const fail = (message) => `Failed to execute 'registerProperty' on 'CSS': ${message}`;
  if (definition === undefined || definition === null ||
      (typeof definition !== 'object' && typeof definition !== 'function')) {
    throw new TypeError(fail(definition === undefined
      ? '1 argument required, but only 0 present.'
      : "The provided value is not of type 'PropertyDefinition'."));
  }
  for (const member of ['name', 'inherits']) {
    if (definition[member] === undefined) {
      throw new TypeError(fail(`Failed to read the '${member}' property ` +
        "from 'PropertyDefinition': Required member is undefined."));
    }
  }
  const name = String(definition.name);
  const syntax = definition.syntax === undefined ? '*' : String(definition.syntax);
  const inherits = !!definition.inherits;
  const initial = definition.initialValue === undefined ? undefined
    : String(definition.initialValue).trim();
  if (!/^--./.test(name)) {
    throw new DOMException(fail("Custom property names must start with '--'."),
      'SyntaxError');
  }
  const components = syntaxComponents(syntax);
  if (!components) {
    throw new DOMException(fail('The syntax provided is not a valid custom ' +
      'property syntax.'), 'SyntaxError');
  }
  if (initial === undefined && components !== '*') {
    throw new DOMException(fail('An initial value must be provided if the ' +
      "syntax is not '*'"), 'SyntaxError');
  }
  if (initial !== undefined && (!matchesSyntax(initial, components) ||
      (components === '*' && /var\(/i.test(initial)))) {
    throw new DOMException(fail('The initial value provided does not parse ' +
      'for the given syntax.'), 'SyntaxError');
  }
  const registered = document[kScriptRegistered] ??= new Map();
  if (registered.has(name)) {
    throw new DOMException(fail('The name provided has already been ' +
      'registered.'), 'InvalidModificationError');
  }
  registered.set(name, { initial, inherits });
  bump();
  noteStyleChange();
}

const kCssWindow = Symbol('cssWindow');
const kCss = Symbol('css');
let domException = Error;

// The window's CSS namespace: each world holds its wrapper as `CSS`, with
// the world's own escape() and supports() (page_globals.cc).
export class CSSNamespace {
  registerProperty(definition) {
    registerProperty(this[kCssWindow].document,
      arguments.length === 0 ? undefined : definition ?? null, domException);
  }
}

export function installWindowStyle(Window, { DOMException }) {
  domException = DOMException;
  Object.defineProperty(Window.prototype, 'CSS', {
    get() {
      if (!this[kCss]) {
        this[kCss] = new CSSNamespace();
        this[kCss][kCssWindow] = this;
      }
      return this[kCss];
    },
    configurable: true,
  });
  Object.defineProperties(Window.prototype, {
    getComputedStyle: {
      value(element, pseudo) {
        if (!element || element.nodeType !== 1) {
          throw new TypeError("Failed to execute 'getComputedStyle' on " +
            "'Window': parameter 1 is not of type 'Element'.");
        }
        let pseudoName = null;
        if (pseudo !== undefined && pseudo !== null && String(pseudo) !== '') {
          pseudoName = String(pseudo).replace(/^::?/, '').toLowerCase();
        }
        const document = element.ownerDocument;
        if (!element.isConnected || !document) {
          return new ComputedStyle(new StyleRecord(null, new Map(), new Map(),
            'rgb(0, 0, 0)'));
        }
        if (hooks.styleUpdate) hooks.styleUpdate(document, element);
        const env = envOf(document.defaultView || this);
        const index = ruleIndex(document, env);
        return new ComputedStyle(computeStyle(element, index, env, pseudoName),
          pseudoName ? null : element);
      },
      configurable: true,
      writable: true,
    },
    // The viewport in CSS pixels (the outer size is screen.js's).
    innerWidth: { get() { return envOf(this).width; }, configurable: true },
    innerHeight: { get() { return envOf(this).height; }, configurable: true },
    // View pixels per CSS pixel: the page's zoom factor here.
    devicePixelRatio: {
      get() { return envOf(this).resolution; },
      configurable: true,
    },
    matchMedia: {
      value(query) {
        if (arguments.length === 0) {
          throw new TypeError("Failed to execute 'matchMedia' on 'Window': " +
            '1 argument required, but only 0 present.');
        }
        return newMediaQueryList(this, String(query));
      },
      configurable: true,
      writable: true,
    },
  });
}

// The window's viewport and colour scheme changed: media queries are
// evaluated again, and each query list whose answer changed hears of it.
export function setViewport(window, width, height, colorScheme, ratio,
                            mobile) {
  const env = envOf(window);
  const before = [env.width, env.height];
  env.width = Math.max(0, Number(width) || 0);
  env.height = Math.max(0, Number(height) || 0);
  if (Number(ratio) > 0) env.resolution = Number(ratio);
  // A phone's screen: a coarse pointer that cannot hover.
  env.mobile = mobile === true;
  // A window whose size changed hears `resize` (not its first size).
  const resized = env.sized && (before[0] !== env.width ||
    before[1] !== env.height);
  env.sized = true;
  if (colorScheme === 'dark' || colorScheme === 'light') {
    env.colorScheme = colorScheme;
  }
  // The window hears `resize`, then its query lists their changes, at the
  // next resize step (see screen.js): one is due.
  if (resized) env.resizePending = true;
  mediaChanged(window);
  return true;
}

// The window's media environment (see `envOf`).
export { envOf as mediaEnvironment };

// Something the page's media queries read changed: styles read it at
// once, query lists hear of their changes at the next resize step.
export function mediaChanged(window) {
  bump();
  noteStyleChange();
  envOf(window).mediaPending = true;
}

// Each query list of `window` whose answer changed hears of it.
export function reportMediaChanges(window) {
  const env = envOf(window);
  if (!env.mediaPending) return;
  env.mediaPending = false;
  const lists = window[kQueryLists];
  if (!lists) return;
  for (const ref of [...lists]) {
    const list = ref.deref();
    if (!list) {
      lists.delete(ref);
      continue;
    }
    const matches = list.matches;
    if (matches === list.last) continue;
    list.last = matches;
    list.dispatchEvent(new MediaQueryListEvent('change',
      { media: list.media, matches }));
  }
}

// ---------------------------------------------------------------------------
// What the host loads for the document: its stylesheet links, the
// @import rules of its sheets and its images.

function importsOf(sheet) {
  const found = [];
  for (const rule of sheet.cssRules) {
    if (rule instanceof cssom.CSSImportRule) {
      found.push({ target: rule, kind: 'import', href: rule.href });
    }
  }
  return found;
}

// The href (or src) each element's load was asked for with.
const kRequested = Symbol('requested');

function resourcesOf(elements) {
  const found = [];
  for (const element of elements) {
    if (element.localName === 'style') {
      const sheet = element.sheet;
      if (sheet && element[kRequested] !== sheet) {
        element[kRequested] = sheet;
        found.push(...importsOf(sheet));
      }
      continue;
    }
    const link = element.localName === 'link';
    const href = element.getAttribute(link ? 'href' : 'src');
    if ((link && !isStylesheetLink(element)) || !href ||
        element[kRequested] === href) {
      continue;
    }
    element[kRequested] = href;
    found.push({ target: element, kind: link ? 'stylesheet' : 'image', href,
      integrity: element.getAttribute('integrity') || '',
      referrerPolicy: (element.getAttribute('referrerpolicy') || '').trim(),
      crossOrigin: element.getAttribute('crossorigin') });
  }
  return found;
}

// The resources of the parsed document, in document order: [{ target,
// kind, href }], each href as written.
export function styleResources(document) {
  return resourcesOf(document.querySelectorAll('style, link, img'));
}

// Hands `sink` the resources of the elements that join `document` from
// now on, or get a new href or src once connected, one array per change.
const resourceSinks = new WeakMap();

export function watchResources(document, sink) {
  resourceSinks.set(document, sink);
}

function reportResources(element) {
  const sink = resourceSinks.get(element.ownerDocument);
  // An image loads out of the tree too (`new Image()` for a canvas).
  if (!sink || element.nodeType !== 1 ||
      (!element.isConnected && element.localName !== 'img')) {
    return;
  }
  const elements = [...element.querySelectorAll('link, img, style')];
  if (element.matches('link, img, style')) elements.unshift(element);
  const found = resourcesOf(elements);
  if (found.length) sink(found);
}

// A stylesheet (of a link, or of an @import rule) arrived from `url`:
// it becomes the target's sheet. Answers its @import rules to load.
export function setStyleSheet(target, text, url) {
  bumpCssom();
  if (target instanceof cssom.CSSImportRule) {
    noteAnimationText(String(text));
    const sheet = cssom.parse(String(text));
    sheet._initImportedSheet(target, target.parentStyleSheet, String(url));
    target._styleSheet = sheet;
    return importsOf(sheet);
  }
  const sheet = newSheet(text, target, String(url));
  target[kSheet] = sheet;
  return importsOf(sheet);
}

// Fires a resource's `load` or `error` at its element.
export function fireResourceEvent(element, type) {
  // An image's box takes its size now.
  noteDocumentChanged();
  if (!element || typeof element.dispatchEvent !== 'function') return;
  element.dispatchEvent(new Event(type));
}

export const styleInterfaces = [
  ['CSS', CSSNamespace, 0],
  ['StyleSheet', cssom.StyleSheet, 0],
  ['CSSStyleSheet', cssom.CSSStyleSheet, 1],
  ['StyleSheetList', cssom.StyleSheetList, 2],
  ['MediaList', cssom.MediaList, 2],
  ['CSSRuleList', cssom.CSSRuleList, 2],
  ['CSSRule', cssom.CSSRule, 0],
  ['CSSGroupingRule', cssom.CSSGroupingRule, 0],
  ['CSSStyleRule', cssom.CSSStyleRule, 0],
  ['CSSConditionRule', cssom.CSSConditionRule, 0],
  ['CSSMediaRule', cssom.CSSMediaRule, 0],
  ['CSSSupportsRule', cssom.CSSSupportsRule, 0],
  ['CSSImportRule', cssom.CSSImportRule, 0],
  ['CSSFontFaceRule', cssom.CSSFontFaceRule, 0],
  ['CSSKeyframesRule', cssom.CSSKeyframesRule, 0],
  ['CSSKeyframeRule', cssom.CSSKeyframeRule, 0],
  ['CSSNamespaceRule', cssom.CSSNamespaceRule, 0],
  ['CSSPageRule', cssom.CSSPageRule, 0],
  ['CSSLayerBlockRule', cssom.CSSLayerBlockRule, 0],
  ['CSSLayerStatementRule', cssom.CSSLayerStatementRule, 0],
  ['CSSNestedDeclarations', cssom.CSSNestedDeclarations, 0],
  // A computed style: a read-only declaration block.
  ['CSSStyleProperties', ComputedStyle, 2],
  ['MediaQueryList', MediaQueryList, 0],
  ['MediaQueryListEvent', MediaQueryListEvent, 1],
];

// The direction of a `dir="auto"` element: its first strong character's
// (left to right without one), past its descendants with a direction of
// their own and what scripts and styles hold; a text control's value.
const kStrong = /\p{L}/u;
const kRightToLeft = /[\p{Script=Hebrew}\p{Script=Arabic}\p{Script=Syriac}\p{Script=Thaana}\p{Script=Nko}\p{Script=Samaritan}\p{Script=Mandaic}\p{Script=Adlam}]/u;
const strongDirection = (text) => {
  const found = kStrong.exec(text);
  return found ? (kRightToLeft.test(found[0]) ? 'rtl' : 'ltr') : null;
};
// Whether any `dir="auto"` element was styled: text changes then restyle
// the one they are under.
let autoDirections = false;
{
  const before = hooks.mutated;
  hooks.mutated = (node, parent) => {
    if (before) before(node, parent);
    if (!autoDirections) return;
    for (let at = parent || node.parentNode; at && at.nodeType === 1;
      at = at.parentNode) {
      if (/^auto$/i.test(at.getAttribute('dir') ?? '')) {
        markChanged(at, 'dir');
        break;
      }
    }
  };
}
function autoDirection(element) {
  autoDirections = true;
  if (element.localName === 'textarea' || element.localName === 'input') {
    return strongDirection(String(element.value ?? '')) ?? 'ltr';
  }
  const visit = (node) => {
    for (let child = node.firstChild; child; child = child.nextSibling) {
      if (child.nodeType === 3) {
        const found = strongDirection(child.data);
        if (found) return found;
      } else if (child.nodeType === 1 && !child.hasAttribute('dir') &&
          !/^(script|style|textarea|bdi)$/.test(child.localName)) {
        const found = visit(child);
        if (found) return found;
      }
    }
    return null;
  };
  return visit(element) ?? 'ltr';
}

// The computed values `element`'s own declarations give it (its rules,
// inline style and a drawing's presentation attributes); null for an
// element outside a document with a window.
// [property, computed value, declared value, from a plain rule] of each of
// the element's properties whose value came through var(); null when none
// did.
export function substitutedStyleOf(element) {
  const document = element && element.ownerDocument;
  const view = document && document.defaultView;
  if (!element.isConnected || !view) return null;
  const env = envOf(view);
  const record = computeStyle(element, ruleIndex(document, env), env, null);
  if (!record.substituted) return null;
  // The same list while the style stands (callers keep what they make of
  // it by the list).
  record.substitutedList ??= [...record.substituted].map((name) => {
    const from = record.substitutedFrom.get(name);
    let value = record.get(name);
    // An automatic size is read as 0 until laid out; the layout takes it
    // as automatic (a var() naming nothing leaves a height of auto).
    if ((name === 'width' || name === 'height') &&
        (record.own.get(name) ?? 'auto') === 'auto') {
      value = 'auto';
    }
    if (name === 'text-align' && /^(start|end)$/.test(value)) {
      const rtl = record.get('direction') === 'rtl';
      value = (value === 'start') === rtl ? 'right' : 'left';
    }
    // The element's colour in mixes the computed value keeps (a shadow's).
    if (value && /currentcolor/i.test(value)) value = plainMixes(value, record.color);
    return [name, value, from.value, from.plain];
  });
  return record.substitutedList;
}

// Whether elements of `document` may be right to left, and carry their
// own sides and alignment.
export const flowSidesUnderRtl = (document) =>
  rtlDeclared || !!document.querySelector('[dir="rtl" i], [dir="auto" i]');

// Whether elements carry colours that mix `currentcolor`.
export const currentColorsMixed = () => currentColorMixed;

export function declaredStyleOf(element) {
  const document = element && element.ownerDocument;
  const view = document && document.defaultView;
  if (!element.isConnected || !view) return null;
  const env = envOf(view);
  return computeStyle(element, ruleIndex(document, env), env, null).own;
}

// ---------------------------------------------------------------------------
// What animations.js reads.

// The generation of the document's rules and attributes (see above).
export const styleGeneration = () => generation;

// Whether any rule or inline style read so far declared a transition or
// an animation: until then no change can start one.
export const anyAnimationDeclared = () => animationsDeclared;

// A parsed document's style attributes may declare some.
export function noteDocumentAnimations(document) {
  if (!animationsDeclared && document.querySelector(
    '[style*="transition"], [style*="animation"]')) {
    animationsDeclared = true;
  }
}

// Animated values moved on: computed styles are made again.
export function restyleAnimated() {
  animationEpoch++;
  noteStyleChange();
}

// Where the styles of `document` stand: with `restyledSince`, whether an
// element's style may have changed since.
export function styleMark(document) {
  return { index: document ? document[kIndex] : null, time: changeClock };
}

// Whether `element`'s style may have changed since `mark`: its document's
// rules changed, or it or an ancestor did.
export function restyledSince(element, mark) {
  const document = element.ownerDocument;
  return !mark || !mark.index || !document || document[kIndex] !== mark.index ||
    mark.index.generation !== rulesGeneration ||
    changedAfter(element, mark.time);
}

// The style record of `element` (its computed values, with `baseValue`
// for the values under its animations); null outside a document with a
// window.
export function styleRecordOf(element, pseudo = null) {
  const document = element && element.ownerDocument;
  const view = document && document.defaultView;
  if (!element.isConnected || !view) return null;
  const env = envOf(view);
  return computeStyle(element, ruleIndex(document, env), env, pseudo);
}

// Whether `document`'s rules or inline styles declare transitions or
// animations.
export function documentMayAnimate(document) {
  const view = document && document.defaultView;
  if (!view) return false;
  const index = ruleIndex(document, envOf(view));
  if (index.animates) return true;
  // Inline styles are looked through once any declared an animation.
  if (!animationsDeclared) return false;
  if (index.inlineAnimatesAt !== generation) {
    index.inlineAnimatesAt = generation;
    index.inlineAnimates = !!document.querySelector(
      '[style*="transition"], [style*="animation"]');
  }
  return index.inlineAnimates;
}

function findKeyframes(rules, name, env, depth) {
  let found = null;
  for (const rule of rules) {
    if (rule instanceof cssom.CSSKeyframesRule) {
      if (rule.name === name) found = rule;
    } else if (rule instanceof cssom.CSSImportRule) {
      if (rule._styleSheet && depth < kMaxImportDepth &&
          evaluateMedia(rule.media.mediaText, env)) {
        found = findKeyframes(rule._styleSheet.cssRules, name, env, depth + 1) ?? found;
      }
    } else if (rule instanceof cssom.CSSMediaRule) {
      if (evaluateMedia(rule.media.mediaText, env)) {
        found = findKeyframes(rule.cssRules, name, env, depth) ?? found;
      }
    } else if (rule instanceof cssom.CSSSupportsRule) {
      if (supportsCondition(rule.conditionText)) {
        found = findKeyframes(rule.cssRules, name, env, depth) ?? found;
      }
    } else if (rule instanceof cssom.CSSLayerBlockRule) {
      found = findKeyframes(rule.cssRules, name, env, depth) ?? found;
    }
  }
  return found;
}

// Whether a rule of `element`'s document that declares a transition or an
// animation matches it, or its inline style names one (its computed style
// can have one only then).
export function mayDeclareAnimation(element) {
  const inline = element.getAttribute('style');
  if (inline && /transition|animation/i.test(inline)) return true;
  const view = element.ownerDocument && element.ownerDocument.defaultView;
  if (!view) return false;
  const index = ruleIndex(element.ownerDocument, envOf(view));
  if (!index.animates) return false;
  for (const { selector } of candidatesOf(index.animating, element)) {
    if (selector.match(element)) return true;
  }
  return false;
}

// The last @keyframes rule of `name` in `document`'s sheets; null.
export function documentKeyframes(document, name) {
  const view = document.defaultView;
  if (!view) return null;
  const env = envOf(view);
  let found = null;
  for (const sheet of [...documentSheets(document), ...adoptedSheetsOf(document)]) {
    if (sheet.disabled || !evaluateMedia(sheet.media.mediaText, env)) continue;
    found = findKeyframes(sheet.cssRules, name, env, 0) ?? found;
  }
  return found;
}
