// Embed and object elements: the browser says which plugin, if any, shows
// an element's content (by its URL, resolved, and its type attribute).
// One a plugin shows is a replaced box (300x150 unless its width and
// height say otherwise) whose children are never laid out; otherwise an
// embed shows nothing and an object shows its children, its fallback.
// An element a plugin shows holds the plugin's frame, loaded with its URL.
import { addFrameElement } from './frames.js';
import { hooks } from './hooks.js';
import { resolveInDocument } from './navigation.js';

// Each document's host: (url, type) => the plugin's MIME type, or null.
const hosts = new WeakMap();
export function watchPluginLookups(document, host) {
  hosts.set(document, host);
  for (const element of document.querySelectorAll('embed, object')) {
    framePlugin(element);
  }
}

function framePlugin(element) {
  if (!element.isConnected) return;
  // Inside an element a plugin shows, a fallback is never shown.
  for (let above = element.parentElement?.closest('embed, object'); above;
       above = above.parentElement?.closest('embed, object')) {
    if (pluginTypeOf(above) !== null) return;
  }
  if (pluginTypeOf(element) === null) return;
  addFrameElement(element, pluginUrlOf(element));
}

const previousConnected = hooks.connected;
hooks.connected = (element) => {
  if (previousConnected) previousConnected(element);
  if (!element.isConnected || !hosts.has(element.ownerDocument) ||
      !element.querySelectorAll) {
    return;
  }
  const owners = element.firstElementChild
    ? [...element.querySelectorAll('embed, object')] : [];
  if (element.localName === 'embed' || element.localName === 'object') {
    owners.unshift(element);
  }
  for (const owner of owners) framePlugin(owner);
};

function pluginUrlOf(element) {
  const written = element.getAttribute(
    element.localName === 'embed' ? 'src' : 'data');
  if (written === null || written.trim() === '') return null;
  return resolveInDocument(element.ownerDocument, written.trim()) || null;
}

// Each element's last question and its answer: layouts ask again only
// when the element's URL or type changed.
const answers = new WeakMap();

function pluginTypeOf(element) {
  const url = pluginUrlOf(element);
  if (!url) return null;
  const type = String(element.getAttribute('type') ?? '').trim()
    .toLowerCase();
  const key = `${url}\n${type}`;
  const known = answers.get(element);
  if (known && known.key === key) return known.answer;
  const host = hosts.get(element.ownerDocument);
  let answer = null;
  try {
    answer = host ? host(url, type) : null;
  } catch {
    answer = null;
  }
  answers.set(element, { key, answer });
  return answer;
}

const sizeOf = (element, name, fallback) => {
  const value = String(element.getAttribute(name) ?? '').trim();
  if (/^\d*\.?\d+$/.test(value)) return value + 'px';
  return /^\d*\.?\d+(px|%|em)$/.test(value) ? value : fallback;
};

// How the layout treats an embed or object matched by `selector`: a rule
// for its box (null for none) and whether its children are laid out; null
// for other elements.
export function pluginLayout(element, selector) {
  const name = element.localName;
  if (name !== 'embed' && name !== 'object') return null;
  if (pluginTypeOf(element) === null) {
    return name === 'embed'
      ? { rule: `${selector}{display:none}`, children: false }
      : { rule: null, children: true };
  }
  return {
    rule: `${selector}{display:inline-block;` +
      `width:${sizeOf(element, 'width', '300px')};` +
      `height:${sizeOf(element, 'height', '150px')}}`,
    children: false,
  };
}
