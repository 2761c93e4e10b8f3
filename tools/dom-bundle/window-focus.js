// Whether a page's window has the input focus, as the browser tells it:
// the window of the page's focused frame hears focus and blur (its focused
// element too, as the window's focus comes and goes), and
// document.hasFocus() answers for the frame the focus is in or above.
import { FocusEvent } from './window.js';
import { focusedElementOf } from './navigation.js';
import { hooks } from './hooks.js';

const kFocus = Symbol('windowFocus');

// Until the browser tells, a document of a window counts as focused.
hooks.hasFocus = (document) => {
  const window = document.defaultView;
  if (!window) return false;
  const state = window[kFocus];
  return state ? state.within : true;
};

// Sets whether `window` is the focused window (`focused`) and whether the
// focus is in its frame or one below (`within`); with `notify`, a change
// of the first fires blur at the focused element and then the window, or
// focus at the window and then the element.
export function setWindowFocus(window, focused, within, notify) {
  focused = !!focused;
  const before = window[kFocus];
  window[kFocus] = { focused, within: !!within, blurred: null };
  if (!notify || !before || before.focused === focused) return;
  const document = window.document;
  // An iframe's focus is its frame's window's, which hears of it itself.
  let element = document && focusedElementOf(document);
  if (element && element.localName === 'iframe') element = null;
  if (!focused) {
    if (element) {
      window[kFocus].blurred = element;
      element.dispatchEvent(new FocusEvent('blur'));
      element.dispatchEvent(new FocusEvent('focusout', { bubbles: true }));
    }
    window.dispatchEvent(new FocusEvent('blur'));
    return;
  }
  window.dispatchEvent(new FocusEvent('focus'));
  // Only the element the window's blur took it from hears it again: one
  // focused meanwhile heard its own focus.
  if (element && element === before.blurred) {
    element.dispatchEvent(new FocusEvent('focus'));
    element.dispatchEvent(new FocusEvent('focusin', { bubbles: true }));
  }
}

// The top document's focus leaves the iframe it was on, as its window
// takes the focus back from the frame; false when it was on none.
export function blurFrameElement(document) {
  const element = focusedElementOf(document);
  if (!element || element.localName !== 'iframe') return false;
  element.blur();
  return true;
}
