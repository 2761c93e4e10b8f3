// The page document of a renderer: parses a page's HTML into a DOM and
// answers what the browser asks of a loaded document. Runs in the document
// realm, a bare V8 context of its own (no Node.js, no timers, no URL class)
// that no page script runs in; URLs are resolved by the host, so
// attributes are handed back as written.
import './atob.js';
import { implyOnParse } from './implied-tree.js';
import colorNames from 'color-name';
import { DOMParser } from 'linkedom';
import { dispatchAt } from './events.js';
import { hooks } from './hooks.js';
import { noteDocumentChanged, watchChanges } from './changes.js';
import { titleOf, watchTitle } from './title.js';
import { setVisibility } from './visibility.js';
import { blurFrameElement, setWindowFocus } from './window-focus.js';
import { setCookieHost } from './cookie.js';
import { setDocumentFacts } from './document-facts.js';
import { namedProperty } from './named-access.js';
import { formNamedItem, listedOf } from './forms.js';
import { formAssociatedEntries } from './internals.js';
import { frameElements, watchFrames } from './frames.js';
import { watchScripts } from './script-elements.js';
import './url-attributes.js';
import { metaReferrerPolicy, watchReferrerMeta } from './referrer-policy.js';
import './reflected-attributes.js';
import './iframe-sandbox.js';
import './dataset.js';
import {
  askBeforeUnload, historyUpdated, navigateDocument, sameDocumentCommitted,
  setNavigationHost, unloadDocument,
} from './navigation.js';
import {
  construct, constructCustom, fireError, fireLifecycle, interfaceKey,
  interfaces, makeWindow, performanceOrigin, prepareCustomElement,
  setCurrentScript, setHandlerCompiler, setNavigator, setReadyState,
} from './window.js';
import {
  fireResourceEvent, setStyleSheet, setViewport, styleResources,
  watchResources,
} from './style.js';
import {
  boxOf, documentNamesUrls, documentSize, imageArrived, laidOutElement,
  layoutMarkup, scrollOffset, setDrawingHit, watchLayout,
} from './layout.js';
import { connectSvgLayout } from './svg.js';
import {
  canvasWebFont, watchFontLoads, watchFontRegistry,
} from './font-faces.js';
import './element-geometry.js';
import './legacy-dom.js';
import './element-names.js';
import { watchTextLayout } from './text-geometry.js';
import { watchEditingCommands } from './exec-command.js';
import { watchPluginLookups } from './plugin-elements.js';
import { dispatchInput } from './input.js';
import { runResizeSteps, setScreen } from './screen.js';
import { setDocumentFullscreen } from './orientation-lock.js';
import { frameBoxes, frameContentSize } from './frame-boxes.js';
import { cursorAt } from './cursor.js';
import { imageAt } from './image-at.js';
import { runAnimationFrame, watchAnimationFrames } from './animations.js';
import { advanceFocus, focusEdge } from './focus_traversal.js';
import { accessibilityTree } from './accessibility-tree.js';
import {
  focusedFrameIndex, focusFrameElement, hasSelection, watchFocus,
} from './frame_focus.js';
import { droppedFilesOf } from './file-drop.js';
import {
  addFrameTiming, addResourceTiming, setNavigationTiming, watchPerformance,
} from './performance.js';
import {
  chosenFilesOf, fileChooserAnswered, setChosenFiles, setFileChooserHost,
} from './file_input.js';
import {
  formFieldState, setFocusedFieldValue, setFormFieldHost,
} from './suggestions.js';
import {
  contextMenuSelection, openContextMenu, replaceSpellingRange,
  selectSpellingRange, spellingField, watchSpelling,
} from './spelling.js';
import {
  engineMarkedWords, keepEngineMarks, showSpellingMarks,
} from './spelling-marks.js';

// Drawings measure with the layout's boxes.
connectSvgLayout({ boxOf, scrollOffset, setDrawingHit });

// Icon kinds by their engine values.
const kFavicon = 1;
const kTouchIcon = 2;
const kTouchPrecomposedIcon = 4;

function iconKind(rel) {
  const tokens = rel.toLowerCase().split(/[\t\n\f\r ]+/).filter(Boolean);
  if (tokens.includes('icon')) return kFavicon;
  if (tokens.includes('apple-touch-icon')) return kTouchIcon;
  if (tokens.includes('apple-touch-icon-precomposed')) {
    return kTouchPrecomposedIcon;
  }
  return 0;
}

// The network hints of `links`, in their order: preconnect links (an
// anonymous crossorigin state, which every value but "use-credentials"
// gives, connects without credentials) and dns-prefetch links, each href
// as written.
function linkHints(links) {
  const hints = [];
  for (const link of links) {
    const tokens = attribute(link, 'rel').toLowerCase()
      .split(/[\t\n\f\r ]+/).filter(Boolean);
    const href = attribute(link, 'href');
    if (tokens.includes('preconnect')) {
      const crossOrigin = link.getAttribute('crossorigin');
      const anonymous = crossOrigin !== null &&
        crossOrigin.toLowerCase() !== 'use-credentials';
      hints.push({ kind: 'preconnect', href, credentials: !anonymous });
    }
    if (tokens.includes('dns-prefetch')) {
      hints.push({ kind: 'dns-prefetch', href, credentials: false });
    }
  }
  return hints;
}

// Hands `sink` the network hints of the links that join `document` from
// now on (a page script's), one array per insertion, and of a connected
// link whose rel or href changes. Every document of the realm has its own
// sink.
const hintSinks = new WeakMap();

function watchHints(document, sink) {
  hintSinks.set(document, (links) => {
    const hints = linkHints(links);
    if (hints.length) sink(hints);
  });
}

const sinkOf = (element) =>
  element.isConnected ? hintSinks.get(element.ownerDocument) : undefined;

const connectedBefore = hooks.connected;
hooks.connected = (element) => {
  if (connectedBefore) connectedBefore(element);
  const report = sinkOf(element);
  if (!report) return;
  const links = [...element.querySelectorAll('link[rel][href]')];
  if (element.matches('link[rel][href]')) links.unshift(element);
  report(links);
};
const attributeChangedBefore = hooks.attributeChanged;
hooks.attributeChanged = (element, name) => {
  if (attributeChangedBefore) attributeChangedBefore(element, name);
  if (name !== 'rel' && name !== 'href') return;
  const report = sinkOf(element);
  if (report && element.matches('link[rel][href]')) report([element]);
};

function attribute(element, name) {
  const value = element.getAttribute(name);
  return value === null ? '' : value;
}

// A theme-colour meta element: its name "theme-color" in any case, and a
// content attribute.
const isThemeMeta = (element) =>
  element.hasAttribute('content') &&
  attribute(element, 'name').toLowerCase() === 'theme-color';

// The element after `element` in document order, a template's contents
// left out (they are no part of the document's tree); null after the last.
function nextElement(element) {
  if (element.localName !== 'template') {
    const child = element.firstElementChild;
    if (child) return child;
  }
  for (let at = element; at; at = at.parentElement) {
    const sibling = at.nextElementSibling;
    if (sibling) return sibling;
  }
  return null;
}

// What the browser reads of a parsed document, in document order, gathered
// in one walk of its elements.
function describe(document) {
  let base = null;
  let theme = null;
  let title = null;
  const iframes = [];
  const links = [];
  const scripts = [];
  const referrerPolicies = [];
  for (let element = document.firstElementChild; element;
    element = nextElement(element)) {
    switch (element.localName) {
      case 'title':
        title ??= element;
        break;
      case 'base':
        if (!base && element.hasAttribute('href')) base = element;
        break;
      case 'meta':
        if (!theme && isThemeMeta(element)) theme = element;
        if (attribute(element, 'name').toLowerCase() === 'referrer') {
          referrerPolicies.push(metaReferrerPolicy(element));
        }
        break;
      case 'iframe':
        iframes.push(element);
        break;
      case 'link':
        if (element.hasAttribute('rel') && element.hasAttribute('href')) {
          links.push(element);
        }
        break;
      case 'script':
        scripts.push(element);
        break;
    }
  }
  return {
    referrerPolicies,
    hasTitle: title !== null,
    // The first title element's text, its ASCII whitespace stripped and
    // collapsed, as a document's title is.
    title: title
      ? title.textContent.replace(/[\t\n\f\r ]+/g, ' ').trim()
      : '',
    baseHref: base ? attribute(base, 'href') : '',
    themeColor: theme ? attribute(theme, 'content').trim() : '',
    // A named colour's channels; the host reads the numeric forms itself.
    themeColorNamed: theme
      ? colorNames[attribute(theme, 'content').trim().toLowerCase()] || null
      : null,
    iframes: iframes.map((frame) => ({
      name: attribute(frame, 'name'),
      src: attribute(frame, 'src'),
      srcdoc: frame.hasAttribute('srcdoc') ? attribute(frame, 'srcdoc') : null,
      sandbox: frame.hasAttribute('sandbox') ? attribute(frame, 'sandbox') : null,
    })),
    icons: links
      .map((link) => ({
        kind: iconKind(attribute(link, 'rel')),
        href: attribute(link, 'href'),
        sizes: attribute(link, 'sizes'),
      }))
      .filter((icon) => icon.kind !== 0),
    hints: linkHints(links),
    scripts: scripts.map((script) => ({
      src: attribute(script, 'src'),
      text: script.getAttribute('src') === null ? script.textContent : '',
    })),
  };
}

// The link a click on the first element `selector` matches would follow:
// its href as written and its target; null without such a link.
function linkOf(document, selector) {
  const element = document.querySelector(selector);
  const link = element && element.closest('a[href], area[href]');
  if (!link) return null;
  return { href: attribute(link, 'href'), target: attribute(link, 'target') };
}

// Fires a document event (DOMContentLoaded at the document, load and
// pageshow at its window), as the engine does once parsing ends and once
// the page has loaded.
function dispatch(document, type) {
  fireLifecycle(document, type);
}

function parse(html) {
  // The implied html, head and body come with the parse.
  const document = new DOMParser().parseFromString(String(html), 'text/html');
  const window = makeWindow(document);
  return { document, window, facts: describe(document) };
}

implyOnParse();

// The one name the host reads from the context's global object.
globalThis.vireoPageDocument = Object.freeze({
  parse,
  describe,
  watchHints,
  watchReferrerMeta,
  watchTitle,
  watchFrames,
  watchScripts,
  frameElements,
  titleOf,
  linkOf,
  dispatch,
  setReadyState,
  setCurrentScript,
  setHandlerCompiler,
  fireError,
  interfaces,
  interfaceKey,
  construct,
  constructCustom,
  prepareCustomElement,
  dispatchAt,
  performanceOrigin,
  setNavigationTiming: (window, url, facts) =>
    setNavigationTiming(window.performance, url, facts),
  addResourceTiming: (window, url, initiatorType, facts) =>
    void addResourceTiming(window.performance, url, initiatorType, facts),
  addFrameTiming: (window, element, url, facts) =>
    addFrameTiming(window.performance, element, url, facts),
  watchPerformance: (window, watcher) =>
    watchPerformance(window.performance, watcher),
  setNavigator,
  setVisibility,
  setWindowFocus,
  blurFrameElement,
  setNavigationHost,
  setCookieHost,
  setDocumentFacts,
  namedProperty,
  formNamedItem,
  formAssociatedEntries: (form) => (form && form.localName === 'form'
    ? formAssociatedEntries(form, listedOf(form)) : []),
  sameDocumentCommitted,
  historyUpdated,
  askBeforeUnload,
  unloadDocument,
  navigateDocument,
  styleResources,
  setStyleSheet,
  fireResourceEvent,
  setViewport,
  setScreen,
  runResizeSteps,
  runAnimationFrame,
  watchAnimationFrames,
  watchResources,
  watchChanges,
  noteDocumentChanged,
  layoutMarkup,
  laidOutElement,
  watchLayout,
  imageArrived,
  documentNamesUrls,
  // The markup with only the rules that can show or hide a background.
  backgroundMarkup: (document) => layoutMarkup(document, false, null,
    (text) => /url\(|background|display/i.test(text)),
  watchTextLayout,
  watchFontLoads,
  watchFontRegistry,
  canvasWebFont,
  watchEditingCommands,
  watchPluginLookups,
  dispatchInput,
  cursorAt,
  imageAt,
  advanceFocus,
  focusEdge,
  watchFocus,
  hasSelection,
  focusedFrameIndex,
  focusFrameElement,
  documentSize,
  scrollOffset,
  setFileChooserHost,
  fileChooserAnswered,
  chosenFilesOf,
  setChosenFiles,
  droppedFilesOf,
  setFormFieldHost,
  formFieldState,
  setFocusedFieldValue,
  spellingField,
  watchSpelling,
  replaceSpellingRange,
  openContextMenu,
  selectSpellingRange,
  contextMenuSelection,
  showSpellingMarks,
  engineMarkedWords,
  keepEngineMarks,
  accessibilityTree,
  setDocumentFullscreen,
  frameBoxes,
  frameContentSize,
});
