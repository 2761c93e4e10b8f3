// Moving the focus with Tab through a page's focusable elements: those
// with a positive `tabindex` first, in its order, then the others in tree
// order; a negative `tabindex` leaves an element out.

import { shadowRootOf } from './slots.js';
import { activeElementOf } from './navigation.js';
import { hooks } from './hooks.js';

const kCandidates = 'a[href], area[href], button, input, select, textarea, ' +
  'iframe, [tabindex], [contenteditable]';

function tabIndexOf(element) {
  const value = element.getAttribute('tabindex');
  if (value === null) return 0;
  const number = Number.parseInt(value, 10);
  return Number.isNaN(number) ? 0 : number;
}

function takesFocus(element) {
  return element.matches(kCandidates) && !element.hasAttribute('disabled') &&
    !(element.localName === 'input' &&
      String(element.getAttribute('type')).toLowerCase() === 'hidden') &&
    !(element.hasAttribute('contenteditable') &&
      String(element.getAttribute('contenteditable')).toLowerCase() ===
        'false' && !element.hasAttribute('tabindex')) &&
    tabIndexOf(element) >= 0 && !(hooks.inert && hooks.inert(element));
}

// The order of one scope (the document or a shadow root): its elements by
// tabindex as above, a shadow host's own tree following the host (and
// taking its place when the host itself takes no focus). A negative
// tabindex on a host leaves its tree out too.
function sequence(scope) {
  const all = Array.from(scope.querySelectorAll('*')).filter((element) =>
    tabIndexOf(element) >= 0 && (takesFocus(element) || shadowRootOf(element)));
  const positive = all.filter((element) => tabIndexOf(element) > 0)
    .sort((a, b) => tabIndexOf(a) - tabIndexOf(b));
  const order = [];
  for (const element of positive.concat(
    all.filter((element) => tabIndexOf(element) === 0))) {
    if (takesFocus(element)) order.push(element);
    const root = shadowRootOf(element);
    if (root) order.push(...sequence(root));
  }
  return order;
}

// Focuses the next (or, `reverse`, the previous) element after the
// focused one; false when the focus leaves the page's last (or first)
// one, which then loses it.
export function advanceFocus(document, reverse) {
  const order = sequence(document);
  const focused = activeElementOf(document);
  const at = order.indexOf(focused);
  const next = at < 0 ? (reverse ? order.length - 1 : 0)
    : at + (reverse ? -1 : 1);
  if (next < 0 || next >= order.length) {
    if (focused && typeof focused.blur === 'function') focused.blur();
    return false;
  }
  order[next].focus();
  return true;
}

// Focuses the page's first (or, `reverse`, last) element, as the focus
// comes back into the page; false when it has none.
export function focusEdge(document, reverse) {
  const order = sequence(document);
  if (!order.length) return false;
  order[reverse ? order.length - 1 : 0].focus();
  return true;
}
