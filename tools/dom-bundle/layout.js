// The document as the layout engine reads it: markup with each element's
// index (its place among the document's elements in tree order) under an
// attribute of ours, and every stylesheet (a link's loaded sheet, a style
// element's, their @import rules' sheets first) as a style element, so the
// engine needs no loads of its own. Image sources stay as written (the
// host resolves them).
import * as dom from 'linkedom';
import { Window } from './window.js';
import {
  kStateAttribute, markStateSelectors, stateMarksOf,
} from './state-pseudos.js';
import { adoptedSheetsOf } from './adopted-sheets.js';
import {
  editingMarkup, kFieldTextAttribute, kPlaceholderAttribute,
  kSpellingAttribute,
} from './spelling-marks.js';
import {
  controlAttributes, controlRules, kControlAttribute,
} from './control-marks.js';
import { syncRuleFaces, webFontTable } from './font-faces.js';
import { drawingOf } from './svg-paint.js';
import { pluginLayout } from './plugin-elements.js';
import {
  SheetFlattener, documentScope, kNumbers, sizeContainers, treeScope,
} from './layout-sheets.js';
import {
  anyShadowRoots, shadowRootOf, shadowRootsIn, slotContent,
} from './slots.js';
import { hasMath, resolveMath } from './css-math.js';
import { retarget } from './events.js';
import {
  apply, boxTransform, invert, kTransformDeclaration, mayTransform, multiply,
} from './transforms.js';
import {
  currentColorsMixed, declaredStyleOf, documentSheets, flatParentOf,
  flowSidesUnderRtl, mediaEnvironment, sheetNumber, styleRecordOf,
  substitutedStyleOf, takesTreeRules, treeSheets,
} from './style.js';
import { plainColors } from './css-colors.js';
import { engineClassList } from './engine-classes.js';
import { engineLonghands } from './layout-longhands.js';
import { hooks } from './hooks.js';
import {
  documentChangeCount, noteDocumentChanged, unseenChangeCount,
} from './changes.js';
import { resolveInDocument } from './navigation.js';
import { namesUrls } from './css-urls.js';
import { sheetVariables, sheetsGive } from './layout-variables.js';
import { topLayerKind } from './dialogs.js';
import { stickyShift } from './sticky.js';
import { domRect } from './dom-rect.js';
export const kLayoutIndexAttribute = 'vireo-node';
const kDrawingAttribute = 'vireo-drawing';
// The number of the shadow tree an element is in, and of the tree a host
// holds (see layout-sheets.js).
const kScopeAttribute = 'vireo-scope';
const kHostAttribute = 'vireo-host';
const kScrollAttribute = 'vireo-scroll';
// Must match the host's sheet (page_layout_sheet.h): an element of the top
// layer, and its backdrop's box right after it.
const kTopLayerAttribute = 'vireo-top-layer';
const kBackdropAttribute = 'vireo-backdrop';
// Must match the host's web font table (page_web_fonts.cc).
const kWebFontsPrefix = '<!--vireo-web-fonts\n';

// The elements of the last serialisation of each document, by index.
const laidOut = new WeakMap();
// Whether the last serialisation of each document left @container rules
// out for want of a layout.
const pendingContainers = new WeakMap();
// The sticky elements of the last serialisation of each document.
const laidOutSticky = new WeakMap();

const kVoid = new Set(['area', 'base', 'br', 'col', 'embed', 'hr', 'img',
  'input', 'link', 'meta', 'source', 'track', 'wbr']);
// Elements whose content is no markup (or never shows).
const kNoContent = new Set(['script', 'template', 'noscript', 'iframe',
  'canvas', 'svg', 'progress', 'meter']);

// The size a drawing's width and height attributes give it (300x150
// without them), as a rule that the page's own rules of a class or an id
// override; drawings are inline-block boxes unless a rule says otherwise.
const kDrawingDefault = 'svg{display:inline-block}';
function drawingHint(svg, index) {
  const size = (name, fallback) => {
    const value = String(svg.getAttribute(name) ?? '').trim();
    if (/^\d*\.?\d+$/.test(value)) return value + 'px';
    return /^\d*\.?\d+(px|%|em)$/.test(value) ? value : fallback;
  };
  return `[${kLayoutIndexAttribute}="${index}"]{width:${size('width', '300px')};` +
    `height:${size('height', '150px')}}`;
}

const escapeText = (text) => String(text).replace(/&/g, '&amp;')
  .replace(/</g, '&lt;').replace(/>/g, '&gt;');
const escapeAttribute = (text) => String(text).replace(/&/g, '&amp;')
  .replace(/"/g, '&quot;');

function isStylesheetLink(element) {
  const rel = (element.getAttribute('rel') || '').toLowerCase()
    .split(/[\t\n\f\r ]+/);
  return rel.includes('stylesheet') && !rel.includes('alternate');
}

function styleElement(text, media) {
  text = text.replace(/<\/style/gi, '<\\/style');
  const attribute = media !== null ? ` media="${escapeAttribute(media)}"` : '';
  return `<style${attribute}>${text}</style>`;
}

export const kCanvasSourcePrefix = 'vireo-canvas:';
function canvasAttributes(canvas, index) {
  const size = (name, fallback) => {
    const n = parseInt(canvas.getAttribute(name), 10);
    return n >= 0 ? n : fallback;
  };
  let out = ` src="${kCanvasSourcePrefix}${index}"`;
  if (!canvas.hasAttribute('width')) out += ` width="${size('width', 300)}"`;
  if (!canvas.hasAttribute('height')) out += ` height="${size('height', 150)}"`;
  return out;
}

function paintAttributes(element, name) {
  let out = '';
  if (name === 'svg') {
    out += ` ${kDrawingAttribute}="${escapeAttribute(drawingOf(element))}"`;
  }
  const scroll = elementScrolls.get(element);
  if (scroll) out += ` ${kScrollAttribute}="${scroll[0] | 0},${scroll[1] | 0}"`;
  return out;
}

// The computed style of `element`, null outside a window.
function styleOf(element) {
  const view = element.ownerDocument && element.ownerDocument.defaultView;
  return view && typeof view.getComputedStyle === 'function'
    ? view.getComputedStyle(element) : null;
}

// What the sheets' text is resolved against: the viewport and font sizes
// for math in lengths, and the size containers of `laidOutAs` (a layout
// of this document) for @container rules; none before a layout.
function sheetContext(document, containers, keep = null, variables = null) {
  let math = null;
  return {
    math: () => {
      if (math) return math;
      const view = document.defaultView;
      const root = document.documentElement;
      const style = root && styleOf(root);
      const env = view ? mediaEnvironment(view) : null;
      math = { rootFontSize: style ? parseFloat(style.fontSize) || 16 : 16,
        width: env ? env.width : NaN, height: env ? env.height : NaN };
      return math;
    },
    media: () => (document.defaultView
      ? mediaEnvironment(document.defaultView) : null),
    containers,
    // A sheet's url() references against its own URL.
    resolve: (value, base) => resolveInDocument(document, value, base),
    keep,
    // What the sheets' var() read; null to leave them to the elements.
    variables,
  };
}

// Whether any sheet or style attribute of `document` uses var(), whose
// values the layout then takes from computed style.
function documentUsesVariables(document) {
  for (const sheet of pageSheets(document)) {
    if (sheetUsesVariables(sheet)) return true;
  }
  return !!document.querySelector('[style*="var("]');
}

// Whether any sheet or style attribute of `document` may make a box
// sticky, whose offsets then wait for a scroll.
function documentUsesSticky(document) {
  for (const sheet of pageSheets(document)) {
    if (sheetMentions(sheet, 'sticky', kStickySheets)) return true;
  }
  return !!document.querySelector('[style*="sticky"]');
}

// The document's sheets and its adopted ones, then its shadow trees'.
const pageSheets = (document) =>
  [...documentSheets(document), ...adoptedSheetsOf(document),
    ...shadowRootsIn(document).flatMap(treeSheets)];

// Whether `element` is a host, a part or a host's child: one other
// trees' rules may reach.
function mayTakeTreeRules(element) {
  const parent = element.parentNode;
  return !!(shadowRootOf(element) || element.hasAttribute('part') ||
    (parent && parent.nodeType === 1 && shadowRootOf(parent)));
}

// The declarations a shadow tree's rules give a host or a slotted node,
// and `::part()` rules a tree's element (see style.js), which the
// layout's sheets leave out, as its own.
function treeDeclarations(element) {
  if (!mayTakeTreeRules(element) || !takesTreeRules(element)) return '';
  return innerDeclarations(styleRecordOf(element));
}

function innerDeclarations(record) {
  if (!record || !record.inner) return '';
  // Custom properties reach the layout through the values that read them.
  return engineLonghands([...record.inner].filter((name) =>
    !name.startsWith('--')).map((name) =>
    `${name}:${plainColors(record.get(name))} !important`).join(';'));
}

// The rules for the ::before and ::after of `element` (laid out with
// `index`) that a shadow tree's rules or `::part()` rules give it.
function treePseudoRules(element, index) {
  if (!mayTakeTreeRules(element) || !takesTreeRules(element, true)) return '';
  let text = '';
  for (const pseudo of ['before', 'after']) {
    const declarations = innerDeclarations(styleRecordOf(element, pseudo));
    if (declarations) {
      text += `[${kLayoutIndexAttribute}="${index}"]::${pseudo}{${
        declarations}}`;
    }
  }
  return text;
}

// A sheet's rules; null where they cannot be read.
function rulesOf(sheet) {
  try {
    return sheet.cssRules || null;
  } catch {
    return null;
  }
}

const kVariableSheets = new WeakMap();
const kStickySheets = new WeakMap();
const sheetUsesVariables = (sheet) =>
  sheetMentions(sheet, 'var(', kVariableSheets);
function sheetMentions(sheet, word, known, depth = 0) {
  const rules = rulesOf(sheet);
  if (!rules) return false;
  // Kept per sheet while its rule count stays (rules a script edits in
  // place keep their count: rare enough to lay out once more for).
  const kept = known.get(sheet);
  if (kept && kept.count === rules.length) return kept.uses;
  let uses = false;
  try {
    for (const rule of rules) {
      if (rule.styleSheet && depth < 16) {
        uses = sheetMentions(rule.styleSheet, word, known, depth + 1);
      } else {
        uses = String(rule.cssText).includes(word);
      }
      if (uses) break;
    }
  } catch {
    uses = false;
  }
  known.set(sheet, { count: rules.length, uses });
  return uses;
}

// The engine gives tables no minimum width. One of the whole room is the
// width an automatic table takes anyway (its columns' preferred widths
// never take it past the room), so it stands as the width.
function tableMinimum(table) {
  const declared = declaredStyleOf(table);
  if (!declared || String(declared.get('min-width') ?? '').trim() !== '100%') {
    return '';
  }
  const width = String(declared.get('width') ?? 'auto').trim();
  return /^(auto|initial|unset)$/i.test(width) ? 'width:100% !important' : '';
}

// A sticky box is laid out where the flow puts it (its boxes are moved
// as the page scrolls); painted, it is moved by `shift`.
const kUnscrolledSticky = ['top', 'right', 'bottom', 'left']
  .map((side) => `${side}:auto !important`).join(';');
const scrolledSticky = (shift) => `left:${shift[0]}px !important;` +
  `top:${shift[1]}px !important;right:auto !important;bottom:auto !important`;

// Kept by the list, which stands while the element's style does, for the
// sheets' `variables`.
const substitutedTexts = new WeakMap();
function substitutedText(entries, variables) {
  const known = substitutedTexts.get(entries);
  if (known && known.variables === variables) return known.text;
  const text = engineLonghands(
    entries.filter((entry) => entry[1] !== undefined && entry[1] !== null &&
      entry[1] !== '' && !sheetsGive(variables, entry)).map(([name, value]) =>
      `${name}:${plainColors(value)} !important`).join(';'));
  substitutedTexts.set(entries, { variables, text });
  return text;
}

// Answers the markup to lay `document` out with; to `paint` it, with each
// drawing's document and each scrolled container's offsets too. The
// sheets' @container rules are resolved against `laidOutAs` (a layout of
// the document), the current layout when painting, else dropped. With
// `keep`, only the sheets' rules whose text it keeps are written.
export function layoutMarkup(document, paint = false, laidOutAs = null,
  keep = null) {
  // Styles first: a layout sees the transitions its changes start.
  if (hooks.styleUpdate) hooks.styleUpdate(document);
  const usesVariables = documentUsesVariables(document);
  const usesSticky = documentUsesSticky(document);
  // Painted, sticky boxes are moved where the layout of the flow and the
  // scroll offsets put them.
  const stickyLayout = usesSticky && paint && !laidOutAs && !keep
    ? layoutOf(document) : null;
  const stickies = [];
  const variables = usesVariables ? sheetVariables(document) : null;
  const ownStyles = usesVariables || flowSidesUnderRtl(document) ||
    currentColorsMixed();
  const elements = [];
  const out = [];
  let readContainers = false;
  const flattener = new SheetFlattener(sheetContext(document, () => {
    readContainers = true;
    const layout = laidOutAs || (paint ? layoutOf(document) : null);
    return layout ? sizeContainers(layout, styleOf, kLayoutIndexAttribute) : null;
  }, keep, variables));
  const marksOf = stateMarksOf(document);
  const hints = [];
  const editing = editingMarkup(document);
  let controls = false;
  // Shadow trees are laid out in their hosts' place of their children, a
  // slot showing its nodes; each tree numbered, its rules scoped to it.
  // Trees of the same sheets (a component's instances) share a number and
  // one copy of their rules, written with the first of them.
  const shadows = shadowRootsIn(document).length > 0;
  const scopes = shadows ? [documentScope(kScopeAttribute)] : [null];
  const treeNumbers = new Map();
  const firstTrees = [null];
  let scope = 0;
  // The scopes around the trees being visited, innermost last.
  const outers = [];
  // Rules for the pseudo-elements other trees' rules style.
  const treePseudos = [];
  const sheetOf = (sheet, media) => {
    flattener.scope = scopes[scope];
    return styleElement(flattener.sheet(sheet, media), flattener.media);
  };
  // What a slot shows: its fallback content of its own tree, else its
  // assigned nodes, of the tree around the host.
  const visitSlotted = (slot) => {
    const inner = scope;
    for (const child of slotContent(slot)) {
      if (child.parentNode === slot) {
        visit(child);
      } else {
        const outer = outers.pop();
        scope = outer;
        visit(child);
        outers.push(outer);
        scope = inner;
      }
    }
  };
  const visit = (node) => {
    if (node.nodeType === 3) {
      out.push(escapeText(node.data));
      return;
    }
    if (node.nodeType !== 1) return;
    const name = node.localName;
    // A slot boxes what it shows only where its style gives it a box.
    if (scope && name === 'slot' &&
        styleRecordOf(node)?.get('display') === 'contents') {
      visitSlotted(node);
      return;
    }
    const index = elements.length;
    elements.push(node);
    if (name === 'style' || (name === 'link' && isStylesheetLink(node))) {
      if (node.sheet && !node.sheet.disabled &&
          (!scope || node.getRootNode() === firstTrees[scope])) {
        out.push(sheetOf(node.sheet, node.getAttribute('media')));
      }
      return;
    }
    out.push(`<${name} ${kLayoutIndexAttribute}="${index}"`);
    if (scope) out.push(` ${kScopeAttribute}="${scope}"`);
    const root = shadows && !kVoid.has(name) && !kNoContent.has(name)
      ? shadowRootOf(node) : null;
    let tree = 0;
    let firstTree = false;
    if (root) {
      const sheets = treeSheets(root);
      const signature = sheets.map(sheetNumber).join(' ');
      tree = treeNumbers.get(signature) ?? 0;
      if (!tree) {
        tree = scopes.length;
        treeNumbers.set(signature, tree);
        scopes.push(treeScope(kScopeAttribute, kHostAttribute, tree));
        firstTrees.push(root);
        firstTree = true;
      }
      out.push(` ${kHostAttribute}="${tree}"`);
    }
    const marks = marksOf(node);
    if (marks) out.push(` ${kStateAttribute}="${marks}"`);
    if (shadows) treePseudos.push(treePseudoRules(node, index));
    if (name === 'svg') hints.push(drawingHint(node, index));
    const plugin = pluginLayout(node, `[${kLayoutIndexAttribute}="${index}"]`);
    if (plugin && plugin.rule) hints.push(plugin.rule);
    const canvas = name === 'canvas';
    const substituted = ownStyles ? substitutedStyleOf(node) : null;
    // Animated values over the element's own declarations.
    const animated = hooks.animatedDeclarations
      ? plainColors(hooks.animatedDeclarations(node)) : '';
    let sticky = '';
    if (usesSticky && /sticky/.test(styleOf(node)?.position)) {
      stickies.push(node);
      const shift = stickyLayout ? stickyShiftOf(stickyLayout, node, true)
        : null;
      sticky = shift ? scrolledSticky(shift) : kUnscrolledSticky;
    }
    const added = [substituted ? substitutedText(substituted, variables) : '',
      shadows ? treeDeclarations(node) : '',
      animated, sticky, name === 'table' ? tableMinimum(node) : '']
      .filter(Boolean).join(';');
    let styled = false;
    for (const attribute of node.attributes) {
      if (attribute.name === kLayoutIndexAttribute ||
          attribute.name === kStateAttribute ||
          attribute.name === kFieldTextAttribute ||
          attribute.name === kPlaceholderAttribute ||
          attribute.name === kSpellingAttribute ||
          attribute.name === kControlAttribute ||
          attribute.name === kDrawingAttribute ||
          attribute.name === kScrollAttribute) {
        continue;
      }
      if (canvas && attribute.name === 'src') continue;
      let value = attribute.value;
      if (attribute.name === 'style' && hasMath(value)) {
        const style = styleOf(node);
        value = resolveMath(value, { ...flattener.context.math(),
          fontSize: style ? parseFloat(style.fontSize) : NaN });
      }
      if (attribute.name === 'style') value = engineLonghands(plainColors(value));
      if (attribute.name === 'class') value = engineClassList(value);
      if (attribute.name === 'style' && added) {
        value += ';' + added;
        styled = true;
      }
      out.push(` ${attribute.name}="${escapeAttribute(value)}"`);
    }
    if (added && !styled) out.push(` style="${escapeAttribute(added)}"`);
    for (const [attribute, value] of editing.attributes(node)) {
      out.push(` ${attribute}="${escapeAttribute(value)}"`);
    }
    for (const [attribute, value] of controlAttributes(node)) {
      controls = true;
      out.push(` ${attribute}="${escapeAttribute(value)}"`);
    }
    // A canvas is laid out as a replaced box showing its bitmap, which the
    // host finds by the element's index.
    if (canvas) out.push(canvasAttributes(node, index));
    if (paint) out.push(paintAttributes(node, name));
    const topLayer = topLayerKind(node);
    if (topLayer) out.push(` ${kTopLayerAttribute}="${topLayer}"`);
    out.push('>');
    if (kVoid.has(name)) return;
    if (plugin && !plugin.children) {
      out.push(`</${name}>`);
      return;
    }
    const shown = editing.textAreaText(node);
    if (root) {
      outers.push(scope);
      scope = tree;
      for (const sheet of firstTree ? adoptedSheetsOf(root) : []) {
        if (!sheet.disabled) out.push(sheetOf(sheet, sheet.media.mediaText || null));
      }
      for (const child of root.childNodes) visit(child);
      scope = outers.pop();
    } else if (scope && name === 'slot') {
      visitSlotted(node);
    } else if (shown !== null) {
      out.push(escapeText(shown));
    } else if (!kNoContent.has(name)) {
      for (const child of node.childNodes) visit(child);
    }
    out.push(`</${name}>`);
    if (topLayer) out.push(`<div ${kBackdropAttribute}="${topLayer}"></div>`);
  };
  if (document.documentElement) visit(document.documentElement);
  scope = 0;
  for (const sheet of adoptedSheetsOf(document)) {
    if (sheet.disabled) continue;
    out.push(sheetOf(sheet, sheet.media.mediaText || null));
  }
  laidOut.set(document, elements);
  laidOutSticky.set(document, stickies);
  pendingContainers.set(document, flattener.pendingContainers);
  // Every layer's rules before the first unlayered rule.
  const layered = flattener.layeredText();
  if (layered) out.unshift(styleElement(layered, null));
  const important = flattener.importantText();
  if (important) out.push(styleElement(important, null));
  const pseudos = treePseudos.join('');
  if (pseudos) out.push(styleElement(pseudos, null));
  // Before every sheet of the page, which overrides the hints.
  if (hints.length) out.unshift(`<style>${kDrawingDefault}${hints.join('')}</style>`);
  if (editing.rules || controls) {
    out.unshift(`<style>${editing.rules}${controls ? controlRules : ''}</style>`);
  }
  // The page's loaded font faces, first of all, for the host to map the
  // sheets' family names to.
  syncRuleFaces(document);
  const fonts = webFontTable(document);
  if (fonts) out.unshift(`${kWebFontsPrefix}${fonts}-->`);
  const markup = out.join('');
  // Moved sticky boxes are not the layout's.
  if (paint && !laidOutAs && !keep && !readContainers && !stickies.length) {
    paintedMarkups.set(document, { markup, elements,
      changes: documentChangeCount(), unseen: unseenChangeCount(),
      viewport: viewportOf(document) });
  }
  return markup;
}

// The last painted markup of each document, with the counts it was made
// at: a layout query with no change since lays that markup out instead of
// writing the document out again (the paint's own attributes move no
// box). Not the other way round: what a paint shows also takes field
// values, which move no count.
const paintedMarkups = new WeakMap();

function viewportOf(document) {
  const view = document.defaultView;
  // The colour scheme too: the sheets' media are read against it.
  return view ? `${view.innerWidth}x${view.innerHeight} ${
    mediaEnvironment(view).colorScheme}` : '';
}

// The element of `document`'s last serialisation with `index`; null
// without one.
export function laidOutElement(document, index) {
  const elements = laidOut.get(document);
  return (elements && elements[index]) || null;
}

// The index of `element` in its document's last serialisation; -1 when it
// was not laid out.
export function layoutIndexOf(element) {
  const elements = element && laidOut.get(element.ownerDocument);
  return elements ? elements.indexOf(element) : -1;
}

// ---------------------------------------------------------------------------
// Layout queries: the boxes of the layout the paint uses, laid out again
// when the document changed since the last query.

// The host's layout of each document: (markup) => Int32Array of nine
// numbers for the view's width and height and the document's (then
// zeros), then nine per element index (border box x, y, width, height,
// then the border widths left, top, right, bottom; a width of -1 for no
// box; then 1 for a box placed on the viewport, as a fixed one is, which
// the document's scroll does not move).
const layoutHosts = new WeakMap();
const layouts = new WeakMap();

export function watchLayout(document, host) {
  layoutHosts.set(document, host);
  layouts.delete(document);
}

// A layout held while one hit test looks into a drawing: its many box
// queries change nothing, so the markup is not made again for each.
let pinned = null;

export function layoutOf(document) {
  if (pinned && pinned.document === document) return pinned.layout;
  const host = document && layoutHosts.get(document);
  if (!host) return null;
  // A zoom or a resize changes the viewport the boxes were laid out in.
  const viewport = viewportOf(document);
  const known = layouts.get(document);
  // Nothing changed since the last layout: its boxes stand.
  if (known && known.changes === documentChangeCount() &&
      known.viewport === viewport) {
    laidOut.set(document, known.elements);
    return known;
  }
  const painted = paintedMarkups.get(document);
  let markup;
  if (painted && painted.changes === documentChangeCount() &&
      painted.unseen === unseenChangeCount() &&
      painted.viewport === viewport) {
    markup = painted.markup;
    laidOut.set(document, painted.elements);
  } else {
    markup = layoutMarkup(document);
  }
  // What the markup's own style update changed is in the markup.
  const changes = documentChangeCount();
  const unseen = unseenChangeCount();
  if (known && known.markup === markup && known.viewport === viewport &&
      known.unseen === unseen) {
    laidOut.set(document, known.elements);
    known.changes = changes;
    return known;
  }
  const made = { markup, viewport, changes, unseen,
    elements: laidOut.get(document),
    stickies: laidOutSticky.get(document) || [],
    boxes: null, view: [0, 0], size: [0, 0] };
  const take = (all) => {
    if (all && all.length >= kNumbers) {
      made.view = [all[0], all[1]];
      made.size = [all[2], all[3]];
      made.boxes = all.subarray(kNumbers);
    }
  };
  take(host(markup));
  layouts.set(document, made);
  // Container rules wait for their containers' boxes: laid out again with
  // them (queries meanwhile answer from the first pass).
  if (pendingContainers.get(document) && made.boxes) {
    const first = { elements: made.elements, boxes: made.boxes };
    take(host(layoutMarkup(document, false, first)));
    laidOut.set(document, made.elements);
  }
  return made;
}

// Whether `document`'s styles name any url() (see css-urls.js).
export function documentNamesUrls(document) {
  return namesUrls(document, pageSheets(document));
}

// An image of `document` arrived: what it sizes and shows changes though
// the markup does not, so queries lay out again and watchers hear.
export function imageArrived(document) {
  layouts.delete(document);
  noteDocumentChanged();
}

// [x, y, width, height, left, top, right, bottom] of `element`; null
// without a box.
export function boxOf(element) {
  const layout = element && element.isConnected &&
    layoutOf(element.ownerDocument);
  const box = layout && layoutBoxOf(layout, element);
  if (!box) return null;
  const shift = layout.stickies.length ? stickyShiftOf(layout, element) : null;
  if (shift) {
    box[0] += shift[0];
    box[1] += shift[1];
  }
  return box;
}

// The box of `element` as `layout` laid it out (sticky boxes where the
// flow put them); null without one.
function layoutBoxOf(layout, element) {
  if (!layout.boxes) return null;
  // Element to index, made once per layout (hit tests ask for many).
  if (!layout.indexes) {
    layout.indexes = new Map(layout.elements.map((node, i) => [node, i]));
  }
  const index = layout.indexes.has(element) ? layout.indexes.get(element) : -1;
  const at = index * kNumbers;
  if (index < 0 || at + kNumbers > layout.boxes.length ||
      layout.boxes[at + 2] < 0) {
    return null;
  }
  return Array.from(layout.boxes.subarray(at, at + kNumbers));
}

// [dx, dy] the sticky boxes of `layout` around `element` (itself
// included; only itself, `own`) move it by at the current scroll
// offsets; null for none. The styles it reads answer their used values
// from boxes as laid out.
let shiftingSticky = false;
function stickyShiftOf(layout, element, own = false) {
  if (shiftingSticky) return null;
  let shift = null;
  shiftingSticky = true;
  try {
    for (const sticky of own ? [element] : layout.stickies) {
      if (sticky !== element && !sticky.contains(element)) continue;
      const [dx, dy] = ownStickyShift(layout, sticky);
      shift = shift ? [shift[0] + dx, shift[1] + dy] : [dx, dy];
    }
  } finally {
    shiftingSticky = false;
  }
  return shift;
}

function ownStickyShift(layout, sticky) {
  const document = sticky.ownerDocument;
  const [x, y] = scrollOffset(document);
  return stickyShift(sticky, {
    box: (element) => layoutBoxOf(layout, element),
    styleOf,
    scrollOf: (element) => elementScrolls.get(element),
    reach: (element) => descendantBoxes(element).reduce(
      (far, inner) => [Math.max(far[0], inner[0] + inner[2]),
        Math.max(far[1], inner[1] + inner[3])], [-Infinity, -Infinity]),
    view: [x, y, layout.view[0], layout.view[1]],
  });
}

// Scroll offsets of the scroll containers among the elements (the
// document's own scroll is the view's); element-geometry.js sets them.
const elementScrolls = new WeakMap();
let scrolledElements = 0;

export function elementScroll(element) {
  return elementScrolls.get(element) || null;
}

export function setElementScroll(element, offset) {
  const had = elementScrolls.has(element);
  if (offset && (offset[0] || offset[1])) {
    elementScrolls.set(element, offset);
    if (!had) scrolledElements++;
  } else if (had) {
    elementScrolls.delete(element);
    scrolledElements--;
  }
}

// [x, y] the scrolled containers around `element` move it by.
function ancestorScroll(element) {
  let x = 0;
  let y = 0;
  if (scrolledElements > 0) {
    for (let node = flatParentOf(element); node; node = flatParentOf(node)) {
      const offset = elementScrolls.get(node);
      if (offset) {
        x += offset[0];
        y += offset[1];
      }
    }
  }
  return [x, y];
}

// Whether a scrolled container around `element` hides document point
// (x, y): outside its padding box, where its content is scrolled away.
function clippedByScroll(element, x, y) {
  if (scrolledElements === 0) return false;
  for (let node = flatParentOf(element); node; node = flatParentOf(node)) {
    if (!elementScrolls.has(node)) continue;
    const box = boxOf(node);
    if (!box) continue;
    const [dx, dy] = ancestorScroll(node);
    const left = box[0] - dx + box[4];
    const top = box[1] - dy + box[5];
    if (x < left || y < top || x >= left + box[2] - box[4] - box[6] ||
        y >= top + box[3] - box[5] - box[7]) {
      return true;
    }
  }
  return false;
}

// The boxes of the laid-out descendants of `element`, in tree order.
export function descendantBoxes(element) {
  const layout = element && element.isConnected &&
    layoutOf(element.ownerDocument);
  if (!layout || !layout.boxes) return [];
  const elements = layout.elements;
  const out = [];
  // In the flat tree: a host's shadow tree and the nodes its slots show.
  const within = anyShadowRoots() ? (node) => {
    for (let at = node; at; at = flatParentOf(at)) if (at === element) return true;
    return false;
  } : (node) => element.contains(node);
  for (let index = elements.indexOf(element) + 1;
    index > 0 && index < elements.length && within(elements[index]);
    index++) {
    const at = index * kNumbers;
    if (at + kNumbers > layout.boxes.length) break;
    if (layout.boxes[at + 2] >= 0) {
      out.push(layout.boxes.subarray(at, at + kNumbers));
    }
  }
  return out;
}

function rect(x, y, width, height) {
  return {
    x, y, width, height, left: x, top: y, right: x + width,
    bottom: y + height,
    toJSON() {
      return { x, y, width, height, top: y, right: x + width,
        bottom: y + height, left: x };
    },
  };
}

// The shape under a client point within a drawing the layout hit (the
// layout gives a drawing's shapes no boxes); svg.js sets it.
let drawingHit = null;
export function setDrawingHit(hit) {
  drawingHit = hit;
}

// The matrix the transforms of `element` and its ancestors move its box
// by in the document (their boxes as laid out); null for none. `memo`
// keeps the answers of one query.
function screenMatrix(element, memo = new Map(),
  layout = element && layoutOf(element.ownerDocument)) {
  if (!element || element.nodeType !== 1) return null;
  if (memo.has(element)) return memo.get(element);
  let m = null;
  if (layout && layout.boxes && layoutMayTransform(layout)) {
    const outer = screenMatrix(flatParentOf(element), memo, layout);
    // Only a box a transform may reach has its style asked.
    let own = null;
    if (transformCandidates(element.ownerDocument, layout).has(element)) {
      const view = element.ownerDocument.defaultView;
      const style = view ? view.getComputedStyle(element) : null;
      const box = style && style.display !== 'inline' ? boxOf(element) : null;
      own = box ? boxTransform(style, box[0], box[1], box[2], box[3]) : null;
    }
    m = outer && own ? multiply(outer, own) : (outer || own);
  }
  memo.set(element, m);
  return m;
}

// Whether a transform may move a box of `layout`, once per layout (its
// markup is the whole document).
function layoutMayTransform(layout) {
  layout.mayTransform ??= mayTransform(layout.markup);
  return layout.mayTransform;
}

// The elements a transform may move, once per layout: those a rule with a
// transform matches, those whose style attribute names one, and those
// animations run on.
function transformCandidates(document, layout) {
  if (layout.transformCandidates) return layout.transformCandidates;
  const found = new Set();
  const selectors = [];
  const visit = (rules, depth) => {
    if (!rules || depth > 16) return;
    for (const rule of rules) {
      if (rule.styleSheet) visit(rulesOf(rule.styleSheet), depth + 1);
      if (rule.selectorText !== undefined && rule.style &&
          kTransformDeclaration.test(rule.style.cssText)) {
        selectors.push(rule.selectorText);
      }
      if (rule.cssRules) visit(rule.cssRules, depth + 1);
    }
  };
  for (const sheet of pageSheets(document)) visit(rulesOf(sheet), 0);
  for (const selector of selectors) {
    try {
      for (const element of document.querySelectorAll(selector)) {
        found.add(element);
      }
    } catch {
      // A selector the document library cannot match (a pseudo-element's):
      // the rule moves no element box.
    }
  }
  for (const element of document.querySelectorAll('[style]')) {
    if (kTransformDeclaration.test(element.getAttribute('style'))) {
      found.add(element);
    }
  }
  if (typeof document.getAnimations === 'function') {
    for (const animation of document.getAnimations()) {
      const target = animation.effect && animation.effect.target;
      if (target) found.add(target);
    }
  }
  layout.transformCandidates = found;
  return found;
}

// The client rect of `element`'s border box: the bounding rect of its
// transformed corners when transforms move it.
function clientRectOf(element, box) {
  const [x, y] = box[8] ? [0, 0] : scrollOffset(element.ownerDocument);
  const [dx, dy] = ancestorScroll(element);
  const m = screenMatrix(element);
  if (!m) return rect(box[0] - x - dx, box[1] - y - dy, box[2], box[3]);
  const corners = [[box[0], box[1]], [box[0] + box[2], box[1]],
    [box[0], box[1] + box[3]], [box[0] + box[2], box[1] + box[3]]]
    .map(([cx, cy]) => apply(m, cx, cy));
  const xs = corners.map((c) => c[0]);
  const ys = corners.map((c) => c[1]);
  const left = Math.min(...xs);
  const top = Math.min(...ys);
  return rect(left - x - dx, top - y - dy, Math.max(...xs) - left,
    Math.max(...ys) - top);
}

// The element the last layout of `document` has under (x, y): the one
// painted on top there — positioned boxes (by z-index) over the flow, then
// the last in tree order — skipping boxes that take no pointer events or
// are hidden; null without one.
export function elementAtPoint(document, x, y) {
  const layout = layoutOf(document);
  if (!layout || !layout.boxes) return null;
  const [clientX, clientY] = [Number(x), Number(y)];
  const [left, top] = scrollOffset(document);
  x = Number(x) + left;
  y = Number(y) + top;
  const b = layout.boxes;
  const view = document.defaultView;
  const styleOf = (element) => (view ? view.getComputedStyle(element) : null);
  let best = null;
  let bestLayer = null;
  const memo = layoutMayTransform(layout) ? new Map() : null;
  for (let index = layout.elements.length - 1; index >= 0; index--) {
    const at = index * kNumbers;
    if (at + kNumbers > b.length || b[at + 2] < 0) continue;
    const element = layout.elements[index];
    let [dx, dy] = ancestorScroll(element);
    const shift = layout.stickies.length
      ? stickyShiftOf(layout, element) : null;
    if (shift) {
      dx -= shift[0];
      dy -= shift[1];
    }
    // A transformed box is hit where the inverse of its transforms takes
    // the point into its laid-out box.
    // A box on the viewport is hit at the point's place in the view.
    const [ox, oy] = b[at + 8] ? [clientX, clientY] : [x, y];
    let [px, py] = [ox, oy];
    const m = memo && screenMatrix(element, memo, layout);
    if (m) {
      const inverse = invert(m);
      if (!inverse) continue;
      [px, py] = apply(inverse, ox + dx, oy + dy);
      px -= dx;
      py -= dy;
    }
    if (!(px >= b[at] - dx && py >= b[at + 1] - dy &&
        px < b[at] - dx + b[at + 2] && py < b[at + 1] - dy + b[at + 3]) ||
        clippedByScroll(element, ox, oy)) {
      continue;
    }
    const style = styleOf(element);
    if (style && (style.pointerEvents === 'none' ||
        style.visibility === 'hidden')) {
      continue;
    }
    const layer = paintLayerOf(element, styleOf);
    // Walking back in tree order, a later box wins its layer already.
    if (!best || compareLayers(layer, bestLayer) > 0) {
      best = element;
      bestLayer = layer;
    }
  }
  if (!best || !drawingHit) return best;
  pinned = { document, layout };
  try {
    return drawingHit(best, clientX, clientY);
  } finally {
    pinned = null;
  }
}

// [z-index, positioned] of the nearest positioned box around `element`
// (itself included); [0, 0] in the flow.
function paintLayerOf(element, styleOf) {
  for (let node = element; node && node.nodeType === 1;
    node = flatParentOf(node)) {
    const style = styleOf(node);
    if (style && style.position && style.position !== 'static') {
      const z = parseInt(style.zIndex, 10);
      return [Number.isFinite(z) ? z : 0, 1];
    }
  }
  return [0, 0];
}

const compareLayers = (a, b) => (a[0] - b[0]) || (a[1] - b[1]);

{
  const { Element, HTMLElement, Document } = dom;
  Object.defineProperty(Element.prototype, 'getBoundingClientRect', {
    value: function getBoundingClientRect() {
      const box = boxOf(this);
      return domRect(box ? clientRectOf(this, box) : rect(0, 0, 0, 0));
    },
    writable: true,
    configurable: true,
  });
  Object.defineProperty(Element.prototype, 'getClientRects', {
    value: function getClientRects() {
      const box = boxOf(this);
      return box ? [domRect(clientRectOf(this, box))] : [];
    },
    writable: true,
    configurable: true,
  });
  const sizes = {
    offsetWidth: (b) => b[2],
    offsetHeight: (b) => b[3],
    clientWidth: (b) => Math.max(0, b[2] - b[4] - b[6]),
    clientHeight: (b) => Math.max(0, b[3] - b[5] - b[7]),
    clientLeft: (b) => b[4],
    clientTop: (b) => b[5],
  };
  // The root's client size is the viewport's (the body's instead in
  // quirks mode), not the document's: scripts read it as the view's size.
  const viewportSized = (element) => {
    const document = element.ownerDocument;
    if (!document || !element.isConnected) return false;
    return element === (document.compatMode === 'BackCompat'
      ? document.body : document.documentElement);
  };
  for (const [name, read] of Object.entries(sizes)) {
    const axis = name === 'clientWidth' ? 'innerWidth'
      : name === 'clientHeight' ? 'innerHeight' : null;
    Object.defineProperty(HTMLElement.prototype, name, {
      get() {
        const view = axis && viewportSized(this) &&
          this.ownerDocument.defaultView;
        if (view) return view[axis];
        const box = boxOf(this);
        return box ? read(box) : 0;
      },
      configurable: true,
    });
  }
  Object.defineProperty(Document.prototype, 'elementFromPoint', {
    value: function elementFromPoint(x, y) {
      return retarget(elementAtPoint(this, x, y), this);
    },
    writable: true,
    configurable: true,
  });
  // A shadow root's answers the element as its tree sees it.
  Object.defineProperty(dom.ShadowRoot.prototype, 'elementFromPoint', {
    value: function elementFromPoint(x, y) {
      return retarget(elementAtPoint(this.ownerDocument, x, y), this);
    },
    writable: true,
    configurable: true,
  });
}

// ---------------------------------------------------------------------------
// Scrolling: the document's scroll offsets, within what its layout leaves
// past the view; a change fires "scroll" at the document.

const kScroll = Symbol('scroll');

// [width, height] of the whole document as laid out; null without a
// layout.
export function documentSize(document) {
  const layout = layoutOf(document);
  return layout && layout.boxes ? [layout.size[0], layout.size[1]] : null;
}

// [x, y] of `document`'s view.
export function scrollOffset(document) {
  return (document && document[kScroll]) || [0, 0];
}

export function scrollDocumentTo(document, x, y) {
  if (!document) return;
  const layout = layoutOf(document);
  const limit = (value, most) => {
    const number = Number(value);
    return Number.isFinite(number)
      ? Math.max(0, Math.min(Math.round(number), Math.max(0, most))) : 0;
  };
  const [oldX, oldY] = scrollOffset(document);
  const next = layout
    ? [limit(x, layout.size[0] - layout.view[0]),
        limit(y, layout.size[1] - layout.view[1])]
    : [0, 0];
  if (next[0] === oldX && next[1] === oldY) return;
  document[kScroll] = next;
  document.dispatchEvent(new dom.Event('scroll', { bubbles: true }));
}

// scrollTo(x, y), scrollTo({ left, top }); scrollBy the same, relative.
function scrollTarget(current, args) {
  if (args.length >= 2) return [Number(args[0]), Number(args[1])];
  const options = args[0];
  if (options && typeof options === 'object') {
    return [options.left === undefined ? current[0] : Number(options.left),
      options.top === undefined ? current[1] : Number(options.top)];
  }
  return current;
}

{
  const scrollTo = function (...args) {
    const document = this.document;
    scrollDocumentTo(document, ...scrollTarget(scrollOffset(document), args));
  };
  Object.defineProperties(Window.prototype, {
    scrollTo: { value: scrollTo, writable: true, configurable: true },
    scroll: { value: scrollTo, writable: true, configurable: true },
    scrollBy: {
      value(...args) {
        const document = this.document;
        const [x, y] = scrollOffset(document);
        const [dx, dy] = scrollTarget([0, 0], args);
        scrollDocumentTo(document, x + (dx || 0), y + (dy || 0));
      },
      writable: true,
      configurable: true,
    },
    scrollX: { get() { return scrollOffset(this.document)[0]; },
      configurable: true },
    scrollY: { get() { return scrollOffset(this.document)[1]; },
      configurable: true },
    pageXOffset: { get() { return scrollOffset(this.document)[0]; },
      configurable: true },
    pageYOffset: { get() { return scrollOffset(this.document)[1]; },
      configurable: true },
  });
}
